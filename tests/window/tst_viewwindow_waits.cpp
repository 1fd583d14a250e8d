#include "comm/RequestWorker.h"
#include "comm/TableFileWriter.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <atomic>
#include <memory>

namespace {

// A click the user makes, handled when the program next looks at its events.
void postClick(QPushButton *button) { QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection); }

bool postTreeClick(ViewWindow *window, const char *treeName, const QString &page)
{
    auto *tree = window->findChild<QTreeView *>(QString::fromLatin1(treeName));
    if (!tree || !tree->model())
        return false;
    const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, page, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return false;
    const QModelIndex index = hits.first();
    QMetaObject::invokeMethod(
        tree, [tree, index] { emit tree->clicked(index); }, Qt::QueuedConnection);
    return true;
}

// The question the window asks now, once it takes an answer.
ViewMsgBox *questionShown(const QString &text)
{
    auto *box = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->takesInput() && boxText(box) == text ? box : nullptr;
}

// Counts the timer events the window gets: a periodic read's tick among them.
struct TimerEventCount : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

// A CSV save on a slow disk: it ends once the test lets it, or after a minute.
struct HeldSave
{
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);

    void install() const
    {
        TableFileWriter writer;
        writer.create = [] { return nullptr; };
        writer.generate = [released = released, running = running](QObject *, const QString &, const QStringList &,
                                                                   const QVector<QStringList> &) {
            running->store(true);
            QElapsedTimer held;
            held.start();
            while (!released->load() && held.elapsed() < 60000)
                QThread::msleep(5);
            running->store(false);
            return 0;
        };
        RequestWorker::setTableFileWriter(writer);
    }
};

// A meter window's act that must end: a wait that cannot end fails the whole program.
struct Deadline
{
    QTimer timer;
    explicit Deadline(const char *what, int ms = 90000)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [what]() { qFatal("%s", what); });
        timer.start(ms);
    }
};

// The clock a Set Device Clock write carries: weekday, then year to second, a word each.
QDateTime writtenClock(const QString &hex)
{
    QVector<int> words;
    for (int i = 0; i + 4 <= hex.size(); i += 4)
        words << hex.mid(i, 4).toInt(nullptr, 16);
    if (words.size() < 7)
        return QDateTime();
    return QDateTime(QDate(words[1], words[2], words[3]), QTime(words[4], words[5], words[6]));
}

// A window standing for the main window: it counts the closes that reach it, and stays.
struct CloseCounter : QWidget
{
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->ignore();
    }
};

} // namespace

// The meter window's waits follow what its meter is doing: a slow save, a slow or failing
// meter and a dropped request end every wait; a question stands over a page that is not
// read, and a request the user made goes out after at most the read in flight.
class TestViewWindowWaits : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> folder;

private slots:
    void initTestCase();
    void everyWaitEndsAfterASlowSave_data();
    void everyWaitEndsAfterASlowSave();
    void noReadUnderAQuestion_data();
    void noReadUnderAQuestion();
    void saveGoesOutAfterTheReadInFlight();
    void longWaitCanBeCancelled();
    void initialPagesReadOneAfterAnother();
};

void TestViewWindowWaits::initTestCase()
{
    folder = std::make_unique<TestWorkFolder>();
    QVERIFY(folder->activate());
}

void TestViewWindowWaits::everyWaitEndsAfterASlowSave_data()
{
    // act: what the user does while the save runs, on page; then: the page shown after.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("act");
    QTest::newRow("clear") << QStringLiteral("Max/Min") << QStringLiteral("clear");
    QTest::newRow("set time") << QStringLiteral("System Status") << QStringLiteral("set time");
    QTest::newRow("tree click") << QStringLiteral("Max/Min") << QStringLiteral("tree click");
}

// A save that takes seconds, a tick of the periodic read during it, then Clear, Set Device
// Clock or a tree click: once the save has ended, the question comes (or the page opens)
// and the page is read again.
void TestViewWindowWaits::everyWaitEndsAfterASlowSave()
{
    QFETCH(QString, page);
    QFETCH(QString, act);
    MeterWindowFixture::Options o;
    o.scanRateMs = 300;
    MeterWindowFixture meter(*folder, o);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    QVERIFY2(meter.openPage(page, true), qPrintable(meter.errorText()));
    HeldSave save;
    save.install();
    TimerEventCount timers;
    window->installEventFilter(&timers);

    const QString question = act == QLatin1String("clear") ? QStringLiteral("Are you sure you want to clear?")
                                                           : QStringLiteral("Are you sure you want to set time?");
    const QString next = QStringLiteral("Real-Time Metering");
    emit window->tableFileSaveSig(meter.key(), folder->filePath(QStringLiteral("held.csv")), {QStringLiteral("A")}, {});
    int ticksAtSave = -1;
    bool acted = false, asked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        if (ticksAtSave < 0 && save.running->load())
            ticksAtSave = timers.count;
        // A tick has come while the save runs: the user acts, and the save ends soon after.
        if (!acted && ticksAtSave >= 0 && timers.count > ticksAtSave + 1) {
            acted = true;
            if (act == QLatin1String("clear"))
                postClick(itemButton(window, QStringLiteral("MAXMIN_CLEAR"), QStringLiteral("clearButton")));
            else if (act == QLatin1String("set time"))
                postClick(itemButton(window, QString(), QStringLiteral("setTimeButton")));
            else
                QVERIFY(postTreeClick(window, "reading_tree", next));
            QTimer::singleShot(300, [&save]() { save.released->store(true); });
        }
        if (ViewMsgBox *box = questionShown(question)) {
            asked = true;
            box->reject();
        }
    });
    user.start(20);
    Deadline limit("a wait of the meter window did not end after the save");
    QVERIFY(waitUntil([&]() { return acted && save.released->load() && !save.running->load(); }, 30000));
    if (act == QLatin1String("tree click")) {
        QVERIFY(waitUntil([&]() { return window->currentPageName() == next; }, 20000));
        QCOMPARE(window->currentPageName(), next);
    } else {
        QVERIFY(waitUntil([&]() { return asked; }, 20000));
        QVERIFY2(asked, "the question never came");
    }
    // Whatever was done, the page shown is read again.
    const QVector<SimRequest> blocks = pageReads(window, window->currentPageName());
    const int mark = meter.sim()->requests().size();
    QVERIFY2(waitUntil([&]() { return meter.sim()->requestsSince(mark).size() >= 2 * blocks.size(); }, 20000),
             qPrintable(describeRequests(meter.sim()->requestsSince(mark))));
    limit.timer.stop();
    user.stop();
    window->removeEventFilter(&timers);
}

void TestViewWindowWaits::noReadUnderAQuestion_data()
{
    // when: "first read" (the press during the page's first read), "failing read" (during a
    // read whose block the meter drops), "slow read" (a read of about 1.5 scan periods).
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("when");
    const QString clear = QStringLiteral("Are you sure you want to clear?");
    const QString setTime = QStringLiteral("Are you sure you want to set time?");
    for (const char *when : {"first read", "failing read", "slow read"}) {
        QTest::addRow("clear, %s", when) << QStringLiteral("Max/Min") << QStringLiteral("MAXMIN_CLEAR")
                                         << QStringLiteral("clearButton") << clear << QString::fromLatin1(when);
        QTest::addRow("set time, %s", when) << QStringLiteral("System Status") << QString()
                                            << QStringLiteral("setTimeButton") << setTime << QString::fromLatin1(when);
    }
}

// From the press to the answer the page is not read: the question comes once the read in
// flight has ended, nothing is read while it stands, and Yes writes at once, the clock
// written being the clock at the Yes.
void TestViewWindowWaits::noReadUnderAQuestion()
{
    QFETCH(QString, page);
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(QString, when);
    const int replyMs = 400;
    MeterWindowFixture::Options o;
    o.timeoutMs = 1000;
    o.scanRateMs = when == QLatin1String("failing read") ? 2000 : 500;
    MeterWindowFixture meter(*folder, o);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    const QVector<SimRequest> blocks = pageReads(window, page);
    QVERIFY(blocks.size() >= 2);

    int mark = meter.sim()->requests().size();
    if (when == QLatin1String("first read")) {
        QVERIFY(meter.sim()->delayOn(replyMs));
        QVERIFY(meter.quietPage());
        mark = meter.sim()->requests().size();
        window->generatePage(page, false);
    } else {
        QVERIFY2(meter.openPage(page, true), qPrintable(meter.errorText()));
        // A silent block: its reply comes after the time-out.
        if (when == QLatin1String("failing read"))
            QVERIFY(meter.sim()->delayOn(3 * o.timeoutMs, blocks.last().functionCode, blocks.last().address));
        else
            QVERIFY(meter.sim()->delayOn(o.scanRateMs * 3 / (2 * blocks.size())));
        mark = meter.sim()->requests().size();
    }
    // Pressed while a read is on the wire: its first block sent, for a failing read its
    // dropped block.
    const SimRequest pressAt = when == QLatin1String("failing read") ? blocks.last() : blocks.first();
    QVERIFY(waitUntil(
        [&]() {
            const QVector<SimRequest> sent = meter.sim()->requestsSince(mark);
            return !sent.isEmpty() && sent.last() == pressAt;
        },
        20000));
    QPushButton *pressed = itemButton(window, item, button);
    QVERIFY(pressed);

    int pressMark = meter.sim()->requests().size(), askMark = -1, yesMark = -1;
    QDateTime yesAt;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        ViewMsgBox *box = questionShown(question);
        if (!box)
            return;
        if (askMark < 0) {
            askMark = meter.sim()->requests().size();
            // The question stands a while: long enough for a tick or two.
            QTimer::singleShot(2 * o.scanRateMs, [&, box]() {
                yesMark = meter.sim()->requests().size();
                yesAt = QDateTime::currentDateTime();
                QVERIFY(meter.sim()->clearFaults());
                box->accept();
            });
        }
    });
    user.start(20);
    Deadline limit("the button's action never ended");
    pressed->click();
    limit.timer.stop();
    user.stop();
    QVERIFY2(askMark >= 0 && yesMark >= 0, "the question was not answered");
    const QVector<SimRequest> beforeQuestion = meter.sim()->requestsSince(pressMark).mid(0, askMark - pressMark);
    QVERIFY2(beforeQuestion.size() < blocks.size(), qPrintable(describeRequests(beforeQuestion)));
    const QVector<SimRequest> underQuestion = meter.sim()->requestsSince(askMark).mid(0, yesMark - askMark);
    QVERIFY2(underQuestion.isEmpty(),
             qPrintable(QStringLiteral("read under the question: ") + describeRequests(underQuestion)));
    // Yes writes at once: the write is the first request after it.
    QVERIFY(waitUntil([&]() { return !meter.sim()->writesSince(yesMark).isEmpty(); }, 20000));
    const QVector<SimRequest> afterYes = meter.sim()->requestsSince(yesMark);
    QVERIFY2(afterYes.first().functionCode == 16, qPrintable(describeRequests(afterYes)));
    if (button == QLatin1String("setTimeButton")) {
        const QDateTime written = writtenClock(afterYes.first().data);
        QVERIFY2(written.isValid() && qAbs(written.secsTo(yesAt)) <= 2,
                 qPrintable(QStringLiteral("written %1, Yes at %2")
                                .arg(written.toString(Qt::ISODate), yesAt.toString(Qt::ISODate))));
    }
}

// A CSV save asked for while the page's reads outlast the scan rate goes out after the read
// in flight: no periodic read overtakes it.
void TestViewWindowWaits::saveGoesOutAfterTheReadInFlight()
{
    const int replyMs = 300;
    MeterWindowFixture::Options o;
    o.timeoutMs = 1000;
    o.scanRateMs = 400;
    MeterWindowFixture meter(*folder, o);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    const QString page = QStringLiteral("Max/Min");
    const QVector<SimRequest> blocks = pageReads(window, page);
    QVERIFY2(meter.openPage(page, true), qPrintable(meter.errorText()));
    QVERIFY(meter.sim()->delayOn(replyMs));
    int mark = meter.sim()->requests().size();
    // A few reads that outlast the scan rate, then the save.
    QVERIFY(waitUntil([&]() { return meter.sim()->requestsSince(mark).size() >= 2 * blocks.size(); }, 20000));
    HeldSave save;
    save.released->store(true);
    save.install();
    meter.clearReports();
    Deadline limit("the save request never returned");
    mark = meter.sim()->requests().size();
    emit window->tableFileSaveSig(meter.key(), folder->filePath(QStringLiteral("starved.csv")), {QStringLiteral("A")},
                                  {});
    limit.timer.stop();
    QVERIFY2(
        waitUntil([&]() { return meter.reports().contains(MeterWindowFixture::report(ViewSaveExportFile)); }, 20000),
        "the save was not written");
    const int sentBefore = meter.sim()->requestsSince(mark).size();
    QVERIFY2(sentBefore <= blocks.size(),
             qPrintable(QStringLiteral("%1 requests before the save: ").arg(sentBefore)
                        + describeRequests(meter.sim()->requestsSince(mark))));
    QVERIFY(meter.sim()->clearFaults());
}

// A wait for a failing meter's read says what it waits for and can be cancelled with Esc:
// the clear is not asked and the page reads on. A close of the program during it is
// handled once the wait has ended.
void TestViewWindowWaits::longWaitCanBeCancelled()
{
    MeterWindowFixture::Options o;
    o.timeoutMs = 2000;
    o.scanRateMs = 1000;
    MeterWindowFixture meter(*folder, o);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    const QString page = QStringLiteral("Max/Min");
    const QVector<SimRequest> blocks = pageReads(window, page);
    QVERIFY2(meter.openPage(page, true), qPrintable(meter.errorText()));
    CloseCounter mainWindow;
    mainWindow.show();
    // A silent meter: every reply comes after the time-out.
    QVERIFY(meter.sim()->delayOn(o.timeoutMs * 3 / 2));
    int mark = meter.sim()->requests().size();
    QVERIFY(waitUntil([&]() { return !meter.sim()->requestsSince(mark).isEmpty(); }, 20000));

    ViewMsgBox *notice = window->messageBox();
    bool closed = false, escaped = false, asked = false;
    int closesInWait = -1;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        if (questionShown(QStringLiteral("Are you sure you want to clear?"))) {
            asked = true;
            QApplication::activeModalWidget()->close();
        }
        if (!notice->isVisible() || boxText(notice) != QLatin1String(ViewWindow::waitingForReadText))
            return;
        if (!closed) {
            closed = true;
            // As the window system asks it.
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(&mainWindow, &close);
            closesInWait = mainWindow.closes;
        } else if (!escaped && notice->takesInput()) {
            escaped = true;
            QTest::keyClick(notice, Qt::Key_Escape);
        }
    });
    user.start(20);
    Deadline limit("the wait was not cancelled", 60000);
    QElapsedTimer pressed;
    pressed.start();
    itemButton(window, QStringLiteral("MAXMIN_CLEAR"), QStringLiteral("clearButton"))->click();
    limit.timer.stop();
    user.stop();
    QVERIFY2(escaped, "the wait could not be cancelled");
    QVERIFY2(!asked, "the clear was asked after a cancelled wait");
    QCOMPARE(closesInWait, 0);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow.closes, 1, 10000);
    QVERIFY(!notice->isVisible());
    // The page reads on once the meter answers again, nothing written.
    QVERIFY(meter.sim()->clearFaults());
    mark = meter.sim()->requests().size();
    QVERIFY2(waitUntil([&]() { return meter.sim()->requestsSince(mark).size() >= 2 * blocks.size(); }, 30000),
             qPrintable(describeRequests(meter.sim()->requestsSince(mark))));
    QCOMPARE(meter.sim()->writesSince(mark).size(), 0);
    QCOMPARE(mainWindow.closes, 1);
}

// The initial pages are read one right after the other: the next page's read is on its way
// as soon as the one before has ended, not at a later step of a wait.
void TestViewWindowWaits::initialPagesReadOneAfterAnother()
{
    MeterWindowFixture::Options o;
    o.family = 0;
    MeterWindowFixture meter(*folder, o);
    QVERIFY2(meter.startMeter() && meter.connectMeter() && meter.openWindow(), qPrintable(meter.errorText()));
    // Looked at once each read's result has been handled and the events run again.
    QVector<bool> busyAfterRead;
    QObject::connect(
        meter.worker(), &RequestWorker::viewOperationFinished, meter.window(),
        [&](ViewOperation operation, SortString, int) {
            if (operation == ViewRead && !meter.window()->isInitialized())
                busyAfterRead << meter.worker()->isAnyTaskBusy();
        },
        Qt::QueuedConnection);
    QVERIFY2(meter.initializeWindow(), qPrintable(meter.errorText()));
    QVERIFY(waitUntil([&]() { return busyAfterRead.size() >= 6; }, 10000));
    // Every read but the last of the initial pages is followed by the next one at once.
    const QVector<bool> followed = busyAfterRead.mid(0, busyAfterRead.size() - 1);
    QVERIFY2(!followed.contains(false),
             qPrintable(
                 QStringLiteral("%1 of %2 reads waited for the next").arg(followed.count(false)).arg(followed.size())));
}

QTEST_MAIN(TestViewWindowWaits)
#include "tst_viewwindow_waits.moc"
