// Clicks in the page trees while a slow meter still answers a page read: the page the user
// clicked last is the one built, read and shown, the tree stands on it, and the pages
// clicked in between cost no read. A click refused while a data log is read leaves the
// page and the trees on the page shown. A page left while its read waits out a failed
// transfer gives way at once.

#include "app/MainWindow.h"
#include "comm/RequestWorker.h"
#include "comm/TaskResult.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/PtyPair.h"
#include "support/SimulatedMeter.h"
#include "support/StepsOnState.h"
#include "support/TestWorkFolder.h"
#include "window/ViewWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Late enough that every click of a row comes while the first read is still on the wire.
const int slowReplyMs = 1000;

// The tree that lists the page ("reading_tree" or "setting_tree") and the page's entry in it.
QTreeView *treeOf(ViewWindow *window, const QString &page, QModelIndex *entry)
{
    for (const char *name : {"reading_tree", "setting_tree"}) {
        auto *view = window->findChild<QTreeView *>(QString::fromLatin1(name));
        if (!view || !view->model())
            continue;
        const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, page, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty()) {
            *entry = hits.first();
            return view;
        }
    }
    return nullptr;
}

// Clicks the page's entry with the mouse, as the user does: its tree's tab brought to the
// front and its category opened first.
bool clickPage(ViewWindow *window, const QString &page)
{
    QModelIndex entry;
    QTreeView *view = treeOf(window, page, &entry);
    if (!view)
        return false;
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("select_tab"));
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(view))
            tabs->setCurrentIndex(i);
    }
    if (entry.parent().isValid())
        view->expand(entry.parent());
    view->scrollTo(entry);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(entry).center());
    return true;
}

// The window shows the page, and the page's tree stands on its entry.
void verifyShownWithItsTree(ViewWindow *window, const QString &page)
{
    QCOMPARE(window->currentPageName(), page);
    QVERIFY(window->pageWidget()->isVisible());
    QModelIndex entry;
    QTreeView *tree = treeOf(window, page, &entry);
    QVERIFY(tree);
    QCOMPARE(tree->currentIndex().data(Qt::DisplayRole).toString(), page);
}

// The text of the tree's current item; empty when it has none.
QString currentEntry(ViewWindow *window, const char *treeName)
{
    auto *view = window->findChild<QTreeView *>(QString::fromLatin1(treeName));
    return view ? view->currentIndex().data(Qt::DisplayRole).toString() : QStringLiteral("<no tree>");
}

// Counts the periodic reads the meter windows start, by their debug line. Installed once,
// before any pool task logs: a handler swapped while one logs would race with it.
class PeriodicTicks
{
public:
    static void install()
    {
        static const bool installed = [] {
            previous() = qInstallMessageHandler(&PeriodicTicks::take);
            return true;
        }();
        Q_UNUSED(installed)
    }
    static int ticks() { return count().loadRelaxed(); }

private:
    static QAtomicInt &count()
    {
        static QAtomicInt n;
        return n;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "qv.window") == 0 && message.endsWith(" : I'm in here"))
            count().fetchAndAddRelaxed(1);
        if (previous())
            previous()(type, context, message);
    }
};

} // namespace

class TestViewWindowClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lastClickWins_data();
    void lastClickWins();
    void clicksWhileAWriteIsOnTheWire_data();
    void clicksWhileAWriteIsOnTheWire();
    void refusedClickDuringDataLogRead_data();
    void refusedClickDuringDataLogRead();
    void pageLeftWhileItsReadWaitsOutAFailure();
    void pageLeftWhileItsReplyIsAwaitedIsNoFailure_data();
    void pageLeftWhileItsReplyIsAwaitedIsNoFailure();
    void queuedPeriodicReadOfPageLeftSendsNothing();

private:
    // An OvriDC EV meter window whose late replies still count and whose periodic read
    // never joins the requests counted.
    // rtu: over a serial line, where a read on the wire runs to its end on a page change
    // (over TCP it ends with the request on the wire). timeoutMs: the reply time-out.
    bool startSlowMeterWindow(bool rtu = false, int timeoutMs = 5000);

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> fixture;
    MessageBoxAnswerer answerer;
};

void TestViewWindowClicks::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    answerer.start(); // a command's question is answered OK
    PeriodicTicks::install();
}

void TestViewWindowClicks::cleanup()
{
    fixture.reset();
    answerer.start(); // a test that reads a box's text itself stops it
}

bool TestViewWindowClicks::startSlowMeterWindow(bool rtu, int timeoutMs)
{
    MeterWindowFixture::Options o;
    o.family = 2;
    o.rtu = rtu;
    o.timeoutMs = timeoutMs;
    o.scanRateMs = 600000;
    fixture.reset(new MeterWindowFixture(*folder, o));
    return fixture->start();
}

void TestViewWindowClicks::lastClickWins_data()
{
    // running: the page opened first, whose read is on the wire while the clicks come.
    QTest::addColumn<QString>("running");
    QTest::addColumn<QStringList>("clicks");
    QTest::newRow("three reading pages") << QStringLiteral("Real-Time Energy")
                                         << QStringList{QStringLiteral("System Status"), QStringLiteral("Max/Min"),
                                                        QStringLiteral("Real-Time Metering")};
    QTest::newRow("both trees") << QStringLiteral("Max/Min")
                                << QStringList{QStringLiteral("General"), QStringLiteral("System Status"),
                                               QStringLiteral("Device Information")};
    QTest::newRow("same page twice") << QStringLiteral("Real-Time Energy")
                                     << QStringList{QStringLiteral("System Status"), QStringLiteral("System Status")};
    QTest::newRow("back to the page shown")
        << QStringLiteral("Real-Time Energy")
        << QStringList{QStringLiteral("System Status"), QStringLiteral("Real-Time Energy")};
}

void TestViewWindowClicks::lastClickWins()
{
    QFETCH(QString, running);
    QFETCH(QStringList, clicks);
    // Over a serial line, where the read on the wire runs to its end: the later clicks come
    // while the first one waits for it. The read's reply waits for the clicks: the time-out
    // leaves them time on a busy machine.
    QVERIFY2(startSlowMeterWindow(true, 20000), qPrintable(fixture->errorText()));
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));
    ViewWindow *window = fixture->window();
    SimulatedMeter *sim = fixture->sim();

    // The meter holds its reply to the running page's read until every later click has come,
    // so that they come while the window waits for it, however long a click or the page's
    // build takes on a busy machine.
    const int mark = sim->requests().size();
    QVERIFY2(sim->pause(), qPrintable(sim->errorText()));
    // Nothing is in flight: the page is built at once and its read goes out. The clicks wait
    // for it only once it is on the wire: a read whose page is left before its first request
    // went out is dropped unsent, and the clicks would find nothing to wait for.
    QVERIFY(clickPage(window, running));
    QCOMPARE(window->currentPageName(), running);
    QVERIFY2(waitUntil([this]() { return fixture->pty()->bytesForMeter() > 0; }, 20000),
             "the running page's read never reached the meter's line");

    // The later clicks come while the first one waits for that read (the window is busy
    // opening it), as a user's do; then the meter answers.
    QVector<std::function<void()>> laterClicks;
    for (int i = 1; i < clicks.size(); ++i) {
        const QString page = clicks.at(i);
        laterClicks << [window, page]() { QVERIFY(clickPage(window, page)); };
    }
    laterClicks << [sim]() { QVERIFY(sim->resume()); };
    StepsOnState clicker([window]() { return window->isBusy() != 0; }, laterClicks);
    QVERIFY(clickPage(window, clicks.first()));
    QVERIFY(!sim->isPaused());
    QVERIFY2(clicker.allRun(), qPrintable(QStringLiteral("%1 later clicks came in time").arg(clicker.stepsRun())));
    QVERIFY2(fixture->waitUntilIdle(), "the window or the worker stayed busy");

    const QString last = clicks.last();
    verifyShownWithItsTree(window, last);
    if (QTest::currentTestFailed())
        return;
    // The pages clicked in between were never shown: no tree stands on one of them.
    for (const QString &page : clicks) {
        if (page == last || page == running)
            continue;
        for (const char *tree : {"reading_tree", "setting_tree"})
            QVERIFY2(currentEntry(window, tree) != page, tree);
    }

    // On the wire: the read that was running up to the block on the wire when its page was
    // left (all of it when the page clicked last is that page), then the last page's, and
    // nothing between.
    const QVector<SimRequest> sent = sim->requestsSince(mark);
    const QVector<SimRequest> runningReads = pageReads(window, running);
    QVector<SimRequest> expected = runningReads;
    if (last != running) {
        const QVector<SimRequest> lastReads = pageReads(window, last);
        const int onTheWire = qBound(1, int(sent.size() - lastReads.size()), int(runningReads.size()));
        expected = runningReads.mid(0, onTheWire) + lastReads;
    }
    QVERIFY2(
        sent == expected,
        qPrintable(QStringLiteral("sent: %1\nexpected: %2").arg(describeRequests(sent), describeRequests(expected))));
}

void TestViewWindowClicks::clicksWhileAWriteIsOnTheWire_data()
{
    // page: where the write starts; button: the write's button; edited: the register whose
    // spin box the user changes first (none for a command).
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edited");
    QTest::newRow("command") << QStringLiteral("Max/Min") << QStringLiteral("clearButton") << QString();
    QTest::newRow("update") << QStringLiteral("General") << QStringLiteral("updateButton")
                            << QStringLiteral("BACKLIGHT_TIME");
}

void TestViewWindowClicks::clicksWhileAWriteIsOnTheWire()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, edited);
    QVERIFY2(startSlowMeterWindow(), qPrintable(fixture->errorText()));
    ViewWindow *window = fixture->window();
    SimulatedMeter *sim = fixture->sim();
    QVERIFY2(fixture->openPage(page, false), qPrintable(fixture->errorText()));
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));
    QPushButton *write = window->pageWidget()->findChild<QPushButton *>(button);
    if (!edited.isEmpty()) {
        QWidget *item = window->pageWidget()->findChild<QWidget *>(QString::number(RegisterKeys::id(2, edited)));
        QVERIFY(item);
        auto *spin = item->findChild<QSpinBox *>(QStringLiteral("value"));
        QVERIFY(spin);
        spin->setValue(spin->value() == 7 ? 8 : 7);
    } else {
        QWidget *item = window->pageWidget()->findChild<QWidget *>(
            QString::number(RegisterKeys::id(2, "MAXMIN_CLEAR")));
        QVERIFY(item);
        write = item->findChild<QPushButton *>(button);
    }
    QVERIFY(write);

    // The write goes out to a slow meter; the first click's read then waits in the worker
    // behind it, and the second click (and, for an update, its result) come while it waits.
    QVERIFY(sim->delayOn(slowReplyMs));
    // A window that waits for good never gets back to this test: end it with a message.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, []() { qFatal("the window stays busy for good after the clicks"); });
    watchdog.start(30000);
    const int mark = sim->requests().size();
    write->click();
    const QString first = QStringLiteral("System Status"), last = QStringLiteral("Real-Time Energy");
    // The first click once the write is on the wire; the second while the first one's read
    // waits in the worker (the window busy opening it).
    QVERIFY(waitUntil([&]() { return !sim->requestsSince(mark).isEmpty(); }, 10000));
    StepsOnState clicker([window]() { return window->isBusy() != 0; },
                         {[window, last]() { QVERIFY(clickPage(window, last)); }});
    QVERIFY(clickPage(window, first));
    QVERIFY(clicker.allRun());
    QVERIFY2(fixture->waitUntilIdle(), "the window or the worker stayed busy");
    watchdog.stop();

    verifyShownWithItsTree(window, last);
    if (QTest::currentTestFailed())
        return;

    // On the wire: the write (and its read-back), then the last page's read. The first click's
    // read either went out, when the worker had taken it on before the second click, or not at
    // all: waiting behind the write when its page was left, it was dropped. Once out, it ended
    // with the request on the wire when the second click came (over TCP a page change ends
    // the reply wait): its first blocks, in their order.
    const QVector<SimRequest> sent = sim->requestsSince(mark);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first().functionCode, 16);
    const QVector<SimRequest> firstReads = pageReads(window, first), lastReads = pageReads(window, last);
    const QString described =
        QStringLiteral("sent: %1\nlast page: %2").arg(describeRequests(sent), describeRequests(lastReads));
    QVERIFY2(sent.size() > lastReads.size(), qPrintable(described));
    QVERIFY2(sent.mid(sent.size() - lastReads.size()) == lastReads, qPrintable(described));
    QVector<SimRequest> before = sent.mid(0, sent.size() - lastReads.size());
    for (int n = firstReads.size(); n > 0; --n) {
        if (before.size() > n && before.mid(before.size() - n) == firstReads.mid(0, n)) {
            before.resize(before.size() - n);
            break;
        }
    }
    for (const SimRequest &r : qAsConst(before))
        QVERIFY2(r.address == sent.first().address, qPrintable(described));
}

void TestViewWindowClicks::refusedClickDuringDataLogRead_data()
{
    // tree: where the refused click comes from; clicked: the page clicked there.
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("clicked");
    QTest::newRow("reading tree") << QStringLiteral("reading_tree") << QStringLiteral("Real-Time Energy");
    QTest::newRow("setting tree") << QStringLiteral("setting_tree") << QStringLiteral("General");
}

void TestViewWindowClicks::refusedClickDuringDataLogRead()
{
    QFETCH(QString, tree);
    QFETCH(QString, clicked);
    const QByteArray treeName = tree.toLatin1();
    const QString shown = QStringLiteral("Data Log 1 Reading");
    MeterWindowFixture::Options o;
    o.family = 2;
    o.scanRateMs = 600000;
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(), qPrintable(fixture->errorText()));
    ViewWindow *window = fixture->window();
    QVERIFY(fixture->sim()->setRegisters(0x6102, {0, 100})); // data log 1 holds 100 records
    QVERIFY(clickPage(window, shown));
    QVERIFY(waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000));
    verifyShownWithItsTree(window, shown);
    if (QTest::currentTestFailed())
        return;
    auto *readButton = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"));
    auto *stopButton = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("stopButton"));
    auto *combo = window->pageWidget()->findChild<QComboBox *>(QStringLiteral("readCombo"));
    QVERIFY(readButton && stopButton && combo);
    combo->setCurrentIndex(2); // every record from the first: a read of some seconds

    // The box is answered here, where its text is read.
    answerer.stop();
    QString seen, pageDuring, readingDuring, clickedDuring;
    bool readRan = false;
    // Once records show, while the read goes on.
    auto *mainModel = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(mainModel);
    StepsOnState clickThenStop([&]() { return !readButton->isEnabled() && mainModel->rowCount() > 0; }, {[&]() {
                                   readRan = !readButton->isEnabled();
                                   closeNextMessageBox(&seen);
                                   QVERIFY(clickPage(window, clicked));
                                   pageDuring = window->currentPageName();
                                   readingDuring = currentEntry(window, "reading_tree");
                                   clickedDuring = currentEntry(window, treeName.constData());
                                   stopButton->click();
                               }});
    readButton->click(); // the display runs inside the click
    QVERIFY2(fixture->waitUntilIdle(), "the window or the worker stayed busy");

    QVERIFY(readRan);
    QCOMPARE(seen, QStringLiteral("Warning|Please Stop Datalog Reading First!"));
    QCOMPARE(pageDuring, shown);
    QCOMPARE(readingDuring, shown);
    // A tree that does not list the page shown stands on no entry.
    const QString expectedInClicked = tree == QLatin1String("reading_tree") ? shown : QString();
    QCOMPARE(clickedDuring, expectedInClicked);

    // After the read the trees still tell the page shown, and the page shown is the same.
    QCOMPARE(window->currentPageName(), shown);
    QVERIFY(window->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"))->isEnabled());
    QCOMPARE(currentEntry(window, "reading_tree"), shown);
    QCOMPARE(currentEntry(window, treeName.constData()), expectedInClicked);
}

// A page left while its read waits out a failed block over RTU: the read ends at once and the
// page clicked is shown at once; the line's wait still holds for that page's own read, which
// goes out once the failed request's time-out has run out and the line has been quiet for a
// time-out, and nothing else goes out before it.
void TestViewWindowClicks::pageLeftWhileItsReadWaitsOutAFailure()
{
    MeterWindowFixture::Options o;
    o.family = 2;
    o.rtu = true;
    o.timeoutMs = 3000;
    o.scanRateMs = 600000;
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(), qPrintable(fixture->errorText()));
    ViewWindow *window = fixture->window();
    SimulatedMeter *sim = fixture->sim();
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));
    const QString left = QStringLiteral("Max/Min"), next = QStringLiteral("System Status");
    const QVector<SimRequest> leftReads = pageReads(window, left);
    QVERIFY(leftReads.size() > 1);

    // Noise fails the page's first block, its true reply half a time-out behind.
    QVERIFY(sim->strayBytesOn(5, 3, leftReads.first().address, o.timeoutMs / 2));
    const int mark = sim->requests().size();
    QElapsedTimer sinceNoise;
    QVERIFY(clickPage(window, left));
    QVERIFY(waitUntil([&]() { return sim->requestsSince(mark).size() >= 1; }, 10000));
    sinceNoise.start();
    fixture->clearReports();
    QElapsedTimer clickTook;
    clickTook.start();
    QVERIFY(clickPage(window, next));
    QVERIFY(waitUntil([&]() { return window->currentPageName() == next && window->isBusy() == 0; }, 10000));
    // At once: well before the two time-outs the failed block costs the line.
    QVERIFY2(clickTook.elapsed() < o.timeoutMs, qPrintable(QString::number(clickTook.elapsed())));

    QVERIFY(waitUntil([&]() { return fixture->reports().size() >= 2; }, 20000));
    QVERIFY(fixture->reports().at(0) != 0); // the page left: its read ended failed
    QCOMPARE(fixture->reports().at(1), 0);  // the page shown: read in full
    QVERIFY2(sinceNoise.elapsed() >= 2 * o.timeoutMs - 100, qPrintable(QString::number(sinceNoise.elapsed())));
    verifyShownWithItsTree(window, next);
    const QVector<SimRequest> expected = QVector<SimRequest>{leftReads.first()} + pageReads(window, next);
    const QVector<SimRequest> sent = sim->requestsSince(mark);
    QVERIFY2(
        sent == expected,
        qPrintable(QStringLiteral("sent: %1\nexpected: %2").arg(describeRequests(sent), describeRequests(expected))));
}

void TestViewWindowClicks::pageLeftWhileItsReplyIsAwaitedIsNoFailure_data() { MeterWindowFixture::addTransportRows(); }

// A page left while the reply to its read's first block is awaited, within the time-out: the
// read the user left is neither a failure nor a success, but ended, over TCP (where its wait
// ends at once and the reply that still comes is told apart by its transaction id) as over
// RTU (where the read runs to its end). The status bar, as the main window keeps it, shows
// nothing of it: the failure that stood before it still stands until the page clicked is
// read, and that read answers it.
void TestViewWindowClicks::pageLeftWhileItsReplyIsAwaitedIsNoFailure()
{
    QFETCH(bool, rtu);
    QVERIFY2(startSlowMeterWindow(rtu), qPrintable(fixture->errorText()));
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));
    ViewWindow *window = fixture->window();
    SimulatedMeter *sim = fixture->sim();
    MainWindow main;
    QStatusBar *bar = main.statusBar();
    QObject::connect(fixture->worker(), &RequestWorker::viewOperationFinished, &main, &MainWindow::viewWorkerOperation);
    const QString failed = QStringLiteral("Current Page Read Failed!");
    main.viewWorkerOperation(ViewRead, SortString(fixture->key()), 1); // a read of the meter failed
    QCOMPARE(bar->currentMessage(), failed);

    const QString left = QStringLiteral("Max/Min"), next = QStringLiteral("System Status");
    const QVector<SimRequest> leftReads = pageReads(window, left);
    QVERIFY(!leftReads.isEmpty());
    QVERIFY(sim->delayOn(slowReplyMs, leftReads.first().functionCode, leftReads.first().address));
    const int mark = sim->requests().size();
    QVERIFY(clickPage(window, left));
    QVERIFY(waitUntil([&]() { return sim->requestsSince(mark).size() >= 1; }, 10000));
    fixture->clearReports();
    QStringList shownBeforeNextRead; // what the bar took until the page clicked was read
    QObject::connect(bar, &QStatusBar::messageChanged, &main, [&](const QString &text) {
        if (fixture->reports().size() < 2)
            shownBeforeNextRead << QStringLiteral("\"%1\" after %2 results").arg(text).arg(fixture->reports().size());
    });
    QVERIFY(clickPage(window, next));
    QVERIFY(waitUntil([&]() { return window->currentPageName() == next && window->isBusy() == 0; }, 10000));
    QVERIFY(waitUntil([&]() { return fixture->reports().size() >= 2; }, 20000));
    QVERIFY2(shownBeforeNextRead.isEmpty(), qPrintable(shownBeforeNextRead.join(QStringLiteral("; "))));
    QCOMPARE(fixture->reports().at(0), MeterWindowFixture::report(ViewRead, TaskResult::ended)); // the page left
    QCOMPARE(fixture->reports().at(1), MeterWindowFixture::report(ViewRead));                    // the page shown
    QCOMPARE(bar->currentMessage(), QStringLiteral("Current Page Read Success!"));
    verifyShownWithItsTree(window, next);
}

void TestViewWindowClicks::queuedPeriodicReadOfPageLeftSendsNothing()
{
    MeterWindowFixture::Options o;
    o.family = 2;
    o.rtu = true;
    o.timeoutMs = 2000;
    o.scanRateMs = 1000;
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(), qPrintable(fixture->errorText()));
    ViewWindow *window = fixture->window();
    SimulatedMeter *sim = fixture->sim();
    const QString left = QStringLiteral("Max/Min"), next = QStringLiteral("System Status");
    const QVector<SimRequest> leftReads = pageReads(window, left), nextReads = pageReads(window, next);
    QVERIFY(leftReads.size() > 1);
    const auto isLeftRead = [&](const SimRequest &r) { return leftReads.contains(r); };
    QVERIFY(std::none_of(nextReads.begin(), nextReads.end(), isLeftRead));
    QVERIFY2(fixture->openPage(left), qPrintable(fixture->errorText()));

    // The page's meter falls silent; the next tick's read waits out its blocks (a tick
    // while it runs is skipped, so no read of the page queues behind it). The page is
    // clicked while that read is on the wire.
    const int ticksBefore = PeriodicTicks::ticks();
    const int mark = sim->requests().size();
    for (const SimRequest &r : leftReads)
        QVERIFY(sim->dropOn(r.functionCode, r.address));
    QVector<SimRequest> onTheWire;
    int clickMark = -1;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clickMark >= 0 || PeriodicTicks::ticks() < ticksBefore + 1 || sim->requestsSince(mark).isEmpty())
            return;
        poll.stop();
        onTheWire = sim->requestsSince(mark);
        clickMark = sim->requests().size();
        // Another page opened: the read on the wire sends nothing more; the next page is read, and read again at its scan rate.
        clickPage(window, next);
    });
    poll.start();
    QVERIFY(waitUntil([&]() { return clickMark >= 0; }, 30000));
    QVERIFY2(!onTheWire.isEmpty() && onTheWire.size() < leftReads.size(), qPrintable(describeRequests(onTheWire)));
    QVERIFY(waitUntil([&]() { return window->currentPageName() == next && window->isBusy() == 0; }, 10000));
    QVERIFY(waitUntil([&]() { return sim->requestsSince(clickMark).size() >= 2 * nextReads.size(); }, 30000));
    const QVector<SimRequest> sent = sim->requestsSince(clickMark);
    QVERIFY2(std::none_of(sent.begin(), sent.end(), isLeftRead), qPrintable(describeRequests(sent)));
    QVERIFY2(sent.mid(0, 2 * nextReads.size()) == nextReads + nextReads, qPrintable(describeRequests(sent)));
    verifyShownWithItsTree(window, next);
}

QTEST_MAIN(TestViewWindowClicks)
#include "tst_viewwindow_clicks.moc"
