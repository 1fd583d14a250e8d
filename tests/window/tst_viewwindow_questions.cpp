#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "support/MeterWindowFixture.h"
#include "support/SelectionPageActions.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "view/ViewUpdater.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// A Return the user pressed that the program has not handled yet: it reaches whatever
// takes keys when it is handled, the open modal box or else the focus.
void queueReturnKey()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QWidget *target = QApplication::activeModalWidget();
            if (target && target->focusWidget())
                target = target->focusWidget();
            if (!target)
                target = QApplication::focusWidget();
            if (target)
                QTest::keyClick(target, Qt::Key_Return);
        },
        Qt::QueuedConnection);
}

// Runs hook when a message box shows, with the box.
struct BoxShowWatch : QObject
{
    std::function<void(ViewMsgBox *)> hook;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && hook)
            if (auto *box = qobject_cast<ViewMsgBox *>(watched))
                hook(box);
        return false;
    }
};

// A Space pressed on a button, handled when the program next looks at its input.
void postSpace(QWidget *button)
{
    QCoreApplication::postEvent(button,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    QCoreApplication::postEvent(button,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
}

// Whether the meter received, from mark on, the rest of a read of the page on the wire at
// the mark and then at least reads whole reads of it, and nothing else.
bool pageReadAgain(SimulatedMeter *sim, int mark, const QVector<SimRequest> &blocks, int reads, int timeoutMs)
{
    const int wanted = reads * blocks.size();
    waitUntil([&]() { return sim->requestsSince(mark).size() >= wanted + blocks.size(); }, timeoutMs);
    const QVector<SimRequest> sent = sim->requestsSince(mark);
    const int rest = int(sent.indexOf(blocks.first()));
    if (rest < 0 || rest >= blocks.size() || sent.mid(0, rest) != blocks.mid(blocks.size() - rest))
        return false;
    if (sent.size() < rest + wanted)
        return false;
    for (int i = 0; i < wanted; ++i) {
        if (!(sent.at(rest + i) == blocks.at(i % blocks.size())))
            return false;
    }
    return true;
}

// A click on a page's entry in one of the window's trees, handled as the Space is.
bool postTreeClick(ViewWindow *window, const char *treeName, const QString &page)
{
    auto *tree = window->findChild<QTreeView *>(QString::fromLatin1(treeName));
    if (!tree || !tree->model())
        return false;
    const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, page, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return false;
    const QPoint at = tree->visualRect(hits.first()).center();
    if (!tree->viewport()->rect().contains(at))
        return false;
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(tree->viewport(),
                                    new QMouseEvent(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
    }
    return true;
}

// Every question the window asks with that text, and the page shown as it is asked.
struct QuestionLog : QObject
{
    ViewWindow *window = nullptr;
    QString text;
    QStringList pagesShown;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<ViewMsgBox *>(watched);
        if (event->type() == QEvent::Show && box && boxText(box) == text)
            pagesShown.append(window->currentPageName());
        return false;
    }
};

} // namespace

// The questions before a write or a command cannot be skipped: a VantrelX data-log setting
// page against the simulated meter, its "Clearing..." notice and the update question.
class TestViewWindowQuestions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dataLogUpdateWaitsForItsQuestion();
    void noticeTakesNoInput();
    void waitForReadTakesNoInput_data();
    void waitForReadTakesNoInput();
    void cancelledClearReadsOn_data();
    void cancelledClearReadsOn();
    void commandWaitsOnlyForTheReadInFlight_data();
    void commandWaitsOnlyForTheReadInFlight();
    void windowTakesInputAgainAfterNo_data();
    void windowTakesInputAgainAfterNo();

private:
    std::unique_ptr<TestWorkFolder> folder;
};

void TestViewWindowQuestions::initTestCase()
{
    folder = std::make_unique<TestWorkFolder>();
    QVERIFY(folder->activate());
}

// Return pressed while the notice stands, and a Return still queued as the question
// appears, answer nothing: the notice stays until its end, then the question stands on its own and nothing
// reaches the meter until it is answered. No leaves the meter's registers as they were;
// Yes writes the list.
void TestViewWindowQuestions::dataLogUpdateWaitsForItsQuestion()
{
    MeterWindowFixture::Options options;
    options.family = 0;
    MeterWindowFixture meter(*folder, options);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    QVERIFY2(meter.openPage(QStringLiteral("Data Log 1"), false), qPrintable(meter.errorText()));
    QCOMPARE(window->currentPageKind(), int(PageKind::SettingDataLog));
    QWidget *page = window->pageWidget();
    const QVector<int> before = chosenSelectionIds(page);
    chooseSelectionRows(page, 1, {0});
    QVERIFY(chosenSelectionIds(page) != before);

    // The two parameter-list registers the update writes, as the meter holds them.
    const QList<int> ids = window->viewUpdater()->itemInfoMap().keys();
    QVERIFY(ids.size() >= 2);
    Meter *held = MeterRegistry::instance()->meter(meter.key());
    QVERIFY(held);
    QVector<RegisterDefinition> lists;
    for (const int id : {ids.at(ids.size() - 2), ids.last()})
        lists.append(held->registerDefinition(id));
    auto heldWords = [&]() {
        QVector<QVector<quint16>> words;
        for (const RegisterDefinition &d : qAsConst(lists))
            words.append(meter.sim()->registers(d.address, d.count));
        return words;
    };
    const QVector<QVector<quint16>> unchanged = heldWords();
    QVERIFY(!unchanged.first().isEmpty());

    ViewMsgBox *notice = window->messageBox();
    QVERIFY(notice);
    // A Return pressed just before the question appeared, handled once it is shown.
    BoxShowWatch showWatch;
    qApp->installEventFilter(&showWatch);
    bool keyQueued = false;
    showWatch.hook = [&](ViewMsgBox *box) {
        if (!keyQueued && boxText(box) == QLatin1String("Are you sure you want to update?")) {
            keyQueued = true;
            queueReturnKey();
        }
    };
    bool answerYes = false;
    bool returnPressed = false, noticeStood = true, noticeHadButtons = false, questionSeen = false;
    int writesBeforeAnswer = -1;
    int mark = meter.sim()->requests().size();
    QElapsedTimer asked; // since the question is on screen
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        auto *question = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
        if (!returnPressed && notice->isVisible() && boxText(notice) == QLatin1String("Clearing...")) {
            auto *buttons = notice->findChild<QDialogButtonBox *>(QStringLiteral("button_box"));
            noticeHadButtons = buttons && buttons->isVisible();
            QTest::keyClick(notice->focusWidget() ? notice->focusWidget() : notice, Qt::Key_Return);
            noticeStood = notice->isVisible();
            returnPressed = true;
        } else if (returnPressed && question && question->isVisible()
                   && boxText(question) == QLatin1String("Are you sure you want to update?")) {
            // The user reads the question: nothing has gone out meanwhile.
            if (!asked.isValid())
                asked.start();
            if (asked.elapsed() < 300)
                return;
            questionSeen = true;
            writesBeforeAnswer = meter.sim()->writesSince(mark).size();
            answerYes ? question->accept() : question->reject();
            user.stop();
        }
    });
    user.start(20);
    page->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!user.isActive() || !meter.sim()->writesSince(mark).isEmpty(), 20000);
    user.stop();
    QVERIFY2(questionSeen || meter.sim()->writesSince(mark).isEmpty(), "written before the question was answered");
    QVERIFY(returnPressed && keyQueued);
    QVERIFY2(!noticeHadButtons, "the notice offers an answer");
    QVERIFY2(noticeStood, "Return closed the notice");
    QVERIFY2(questionSeen, "the question was never seen");
    QCOMPARE(writesBeforeAnswer, 0);
    QVERIFY(meter.waitUntilIdle());
    QCOMPARE(meter.sim()->writesSince(mark).size(), 0);
    QCOMPARE(heldWords(), unchanged);

    // Asked again and answered Yes: the new list is written.
    answerYes = true;
    returnPressed = false;
    asked.invalidate();
    questionSeen = false;
    mark = meter.sim()->requests().size();
    meter.clearReports();
    user.start(20);
    page->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!user.isActive(), 20000);
    QVERIFY(questionSeen);
    QCOMPARE(writesBeforeAnswer, 0);
    QTRY_VERIFY_WITH_TIMEOUT(meter.reports().contains(MeterWindowFixture::report(ViewUpdate)), 20000);
    QCOMPARE(meter.sim()->writesSince(mark).size(), 2);
    QVERIFY(heldWords() != unchanged);
}

// While "Clearing..." stands, a click on "Data Log 2" in the tree and three Spaces on the
// Update button the focus stayed on take nothing: one question, over Data Log 1, and its
// Yes writes Data Log 1's lists once; Data Log 2's stay as they were.
void TestViewWindowQuestions::noticeTakesNoInput()
{
    MeterWindowFixture::Options options;
    options.family = 0;
    MeterWindowFixture meter(*folder, options);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    window->findChild<QTabWidget *>(QStringLiteral("select_tab"))->setCurrentIndex(1);
    window->findChild<QTreeView *>(QStringLiteral("setting_tree"))->expandAll();
    Meter *held = MeterRegistry::instance()->meter(meter.key());
    QVERIFY(held);
    // The lists a data-log page writes: the last two registers of its page.
    auto pageLists = [&]() {
        const QList<int> ids = window->viewUpdater()->itemInfoMap().keys();
        QVector<RegisterDefinition> lists;
        if (ids.size() >= 2) {
            for (const int id : {ids.at(ids.size() - 2), ids.last()})
                lists.append(held->registerDefinition(id));
        }
        return lists;
    };
    auto words = [&](const QVector<RegisterDefinition> &lists) {
        QVector<QVector<quint16>> held;
        for (const RegisterDefinition &d : lists)
            held.append(meter.sim()->registers(d.address, d.count));
        return held;
    };
    QVERIFY2(meter.openPage(QStringLiteral("Data Log 2"), false), qPrintable(meter.errorText()));
    const QVector<RegisterDefinition> secondLists = pageLists();
    QCOMPARE(secondLists.size(), 2);
    QVERIFY2(meter.openPage(QStringLiteral("Data Log 1"), false), qPrintable(meter.errorText()));
    const QVector<RegisterDefinition> firstLists = pageLists();
    QCOMPARE(firstLists.size(), 2);
    QVERIFY(firstLists.first().address != secondLists.first().address);
    const QVector<QVector<quint16>> firstBefore = words(firstLists), secondBefore = words(secondLists);
    QWidget *page = window->pageWidget();
    chooseSelectionRows(page, 1, {0});
    auto *update = page->findChild<QPushButton *>(QStringLiteral("updateButton"));
    QVERIFY(update);
    update->setFocus();

    QuestionLog questions;
    questions.window = window;
    questions.text = QStringLiteral("Are you sure you want to update?");
    qApp->installEventFilter(&questions);
    ViewMsgBox *notice = window->messageBox();
    bool pressed = false, clickPosted = false;
    const int mark = meter.sim()->requests().size();
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        if (!pressed && notice->isVisible() && boxText(notice) == QLatin1String("Clearing...")) {
            pressed = true;
            clickPosted = postTreeClick(window, "setting_tree", QStringLiteral("Data Log 2"));
            for (int i = 0; i < 3; ++i)
                postSpace(update);
            return;
        }
        auto *question = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
        if (question && question->isVisible() && question->takesInput() && boxText(question) == questions.text)
            question->accept();
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, []() { qFatal("the update never ended"); });
    limit.start(120000);
    update->click();
    limit.stop();
    user.stop();
    qApp->removeEventFilter(&questions);
    QVERIFY(pressed && clickPosted);
    QCOMPARE(questions.pagesShown, QStringList{QStringLiteral("Data Log 1")});
    QCOMPARE(window->currentPageName(), QStringLiteral("Data Log 1"));
    QTRY_VERIFY_WITH_TIMEOUT(meter.reports().contains(MeterWindowFixture::report(ViewUpdate)), 20000);
    QVERIFY(meter.waitUntilIdle());
    const QVector<SimRequest> writes = meter.sim()->writesSince(mark);
    QCOMPARE(writes.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(writes.at(i).address, firstLists.at(i).address);
    QVERIFY(words(firstLists) != firstBefore);
    QCOMPARE(words(secondLists), secondBefore);
}

void TestViewWindowQuestions::waitForReadTakesNoInput_data()
{
    // page: an OvriDC EV reading page; item: the register whose button is pressed.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::newRow("clear") << QStringLiteral("Real-Time Metering") << QStringLiteral("DEMAND_CLEAR")
                           << QStringLiteral("clearButton") << QStringLiteral("Are you sure you want to clear?");
    QTest::newRow("set time") << QStringLiteral("System Status") << QString() << QStringLiteral("setTimeButton")
                              << QStringLiteral("Are you sure you want to set time?");
}

// Clear and Set Device Clock wait for the page's running read before they ask: Spaces on
// the button meanwhile start nothing, and after Cancel no second question comes.
void TestViewWindowQuestions::waitForReadTakesNoInput()
{
    QFETCH(QString, page);
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, question);
    MeterWindowFixture meter(*folder, MeterWindowFixture::Options());
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    QVERIFY2(meter.openPage(page, true), qPrintable(meter.errorText()));
    QWidget *container = item.isEmpty()
        ? window->pageWidget()
        : window->pageWidget()->findChild<QWidget *>(QString::number(RegisterKeys::id(2, item)));
    QVERIFY(container);
    auto *pressedButton = container->findChild<QPushButton *>(button);
    QVERIFY(pressedButton);
    pressedButton->setFocus();

    // A periodic read the meter answers slowly is on its way when the button is pressed.
    QVERIFY(meter.sim()->delayOn(1500, 3));
    int mark = meter.sim()->requests().size();
    QVERIFY(waitUntil([&]() { return !meter.sim()->requestsSince(mark).isEmpty(); }, 20000));
    mark = meter.sim()->requests().size();

    QuestionLog questions;
    questions.window = window;
    questions.text = question;
    qApp->installEventFilter(&questions);
    bool pressed = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        auto *box = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->takesInput() && boxText(box) == question) {
            box->reject();
        } else if (!pressed && !box) {
            pressed = true;
            for (int i = 0; i < 3; ++i)
                postSpace(pressedButton);
        }
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, []() { qFatal("the button's action never ended"); });
    limit.start(120000);
    pressedButton->click();
    limit.stop();
    user.stop();
    qApp->removeEventFilter(&questions);
    QVERIFY(pressed);
    QCOMPARE(questions.pagesShown, QStringList{page});
    QVERIFY(meter.sim()->clearFaults());
    QVERIFY2(meter.quietPage(), qPrintable(meter.errorText()));
    QCOMPARE(meter.sim()->writesSince(mark).size(), 0);
}

void TestViewWindowQuestions::cancelledClearReadsOn_data()
{
    // answer: how the user turns the question down; opened: the page that opens while the
    // clear waits for the page's running read (as an opening the window had been asked for
    // does), so that no question comes.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no") << QStringLiteral("no") << QString();
    QTest::newRow("escape") << QStringLiteral("escape") << QString();
    QTest::newRow("page left during the wait") << QString() << QStringLiteral("System Status");
}

// Clear on the OvriDC EV Max/Min page, turned down: the page goes on being read at its scan
// rate, its values as the meter holds them; nothing is written. A page opened instead is read
// at its own.
void TestViewWindowQuestions::cancelledClearReadsOn()
{
    QFETCH(QString, answer);
    QFETCH(QString, opened);
    MeterWindowFixture::Options o;
    o.timeoutMs = 5000;
    o.scanRateMs = 500;
    MeterWindowFixture meter(*folder, o);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    const QString page = QStringLiteral("Max/Min");
    QVERIFY2(meter.openPage(page, true), qPrintable(meter.errorText()));
    QPushButton *clear = itemButton(window, QStringLiteral("MAXMIN_CLEAR"), QStringLiteral("clearButton"));
    QVERIFY(clear);

    // A read the meter answers slowly is on its way when Clear is pressed.
    QVERIFY(meter.sim()->delayOn(600));
    int mark = meter.sim()->requests().size();
    QVERIFY(waitUntil([&]() { return !meter.sim()->requestsSince(mark).isEmpty(); }, 20000));
    const QString question = QStringLiteral("Are you sure you want to clear?");
    bool asked = false, openedInWait = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        auto *box = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->takesInput() && boxText(box) == question) {
            asked = true;
            if (answer == QLatin1String("escape"))
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            else
                box->reject();
        } else if (!box && !opened.isEmpty() && !openedInWait) {
            openedInWait = true;
            window->generatePage(opened);
        }
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, []() { qFatal("the clear never ended"); });
    limit.start(120000);
    mark = meter.sim()->requests().size();
    clear->click();
    limit.stop();
    user.stop();
    QCOMPARE(asked, opened.isEmpty());
    QVERIFY(meter.sim()->clearFaults());

    const QString shown = opened.isEmpty() ? page : opened;
    QCOMPARE(window->currentPageName(), shown);
    const int readMark = meter.sim()->requests().size();
    QVERIFY2(pageReadAgain(meter.sim(), readMark, pageReads(window, shown), 3, 20000),
             qPrintable(QStringLiteral("after the clear: ") + describeRequests(meter.sim()->requestsSince(readMark))));
    QVERIFY(window->isPeriodicReadRunning());
    QCOMPARE(meter.sim()->writesSince(mark).size(), 0);
}

void TestViewWindowQuestions::commandWaitsOnlyForTheReadInFlight_data()
{
    // page: an OvriDC EV reading page; item: the register whose button is pressed (none:
    // the page's first of that name).
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("blocksRead"); // the page's read blocks
    QTest::newRow("set time") << QStringLiteral("System Status") << QString() << QStringLiteral("setTimeButton")
                              << QStringLiteral("Are you sure you want to set time?") << 2;
    QTest::newRow("clear") << QStringLiteral("Max/Min") << QStringLiteral("MAXMIN_CLEAR")
                           << QStringLiteral("clearButton") << QStringLiteral("Are you sure you want to clear?") << 3;
}

// A meter whose page read takes about the scan rate: Set Device Clock and Clear, pressed
// as a read begins, ask once that read has ended. No new read starts from the press to the
// answer, the window says that it waits meanwhile, and after a No the page is read at its
// scan rate again.
void TestViewWindowQuestions::commandWaitsOnlyForTheReadInFlight()
{
    QFETCH(QString, page);
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(int, blocksRead);
    // A read of its blocks, replyMs each,, a little shorter than the scan rate.
    const int replyMs = 950;
    MeterWindowFixture::Options o;
    o.timeoutMs = 5000;
    o.scanRateMs = replyMs * blocksRead + 100;
    MeterWindowFixture meter(*folder, o);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    const QVector<SimRequest> blocks = pageReads(window, page);
    QCOMPARE(blocks.size(), blocksRead);
    QVERIFY2(meter.openPage(page, true), qPrintable(meter.errorText()));
    QPushButton *pressed = itemButton(window, item, button);
    QVERIFY(pressed);

    // Pressed as a read begins: its first block is on the wire, the rest to follow.
    QVERIFY(meter.sim()->delayOn(replyMs));
    int mark = meter.sim()->requests().size();
    QVERIFY(waitUntil(
        [&]() {
            const QVector<SimRequest> sent = meter.sim()->requestsSince(mark);
            return !sent.isEmpty() && sent.last() == blocks.first();
        },
        20000));
    ViewMsgBox *notice = window->messageBox();
    QVERIFY(notice);
    bool noticeSeen = false, asked = false, readingUnderQuestion = true;
    QVector<SimRequest> beforeQuestion;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        if (notice->isVisible() && boxText(notice) == QLatin1String(ViewWindow::waitingForReadText))
            noticeSeen = true;
        auto *box = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
        if (!asked && box && box->isVisible() && box->takesInput() && boxText(box) == question) {
            asked = true;
            beforeQuestion = meter.sim()->requestsSince(mark);
            readingUnderQuestion = window->isPeriodicReadRunning();
            box->reject();
        }
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, []() { qFatal("the button's action never ended"); });
    limit.start(120000);
    mark = meter.sim()->requests().size();
    pressed->click();
    limit.stop();
    user.stop();
    QVERIFY(asked);
    // Before the question: only the rest of the read on the wire at the press.
    const QString sent = describeRequests(beforeQuestion);
    QVERIFY2(beforeQuestion.size() < blocks.size(), qPrintable(sent));
    QVERIFY2(beforeQuestion == blocks.mid(blocks.size() - beforeQuestion.size()), qPrintable(sent));
    QVERIFY2(noticeSeen, "nothing said that the window waits for the read");
    QVERIFY2(!readingUnderQuestion, "the periodic read ran under the question");
    QVERIFY(!notice->isVisible());

    QVERIFY(meter.sim()->clearFaults());
    const int readMark = meter.sim()->requests().size();
    QVERIFY2(pageReadAgain(meter.sim(), readMark, blocks, 2, 20000),
             qPrintable(QStringLiteral("after the No: ") + describeRequests(meter.sim()->requestsSince(readMark))));
    QCOMPARE(meter.sim()->writesSince(mark).size(), 0);
}

void TestViewWindowQuestions::windowTakesInputAgainAfterNo_data()
{
    // button: the button pressed, in the container of item's register (empty: anywhere on
    // the page); next: the page clicked in the tree after the No.
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("next");
    QTest::newRow("data-log update") << 0 << QStringLiteral("Data Log 1") << QString() << QStringLiteral("updateButton")
                                     << QStringLiteral("Are you sure you want to update?")
                                     << QStringLiteral("Data Log 2");
    QTest::newRow("clear") << 2 << QStringLiteral("Real-Time Metering") << QStringLiteral("DEMAND_CLEAR")
                           << QStringLiteral("clearButton") << QStringLiteral("Are you sure you want to clear?")
                           << QStringLiteral("System Status");
    QTest::newRow("set time") << 2 << QStringLiteral("System Status") << QString() << QStringLiteral("setTimeButton")
                              << QStringLiteral("Are you sure you want to set time?")
                              << QStringLiteral("Real-Time Metering");
}

// Once a question is answered No, the window takes the user's input again: a click on
// another page in the tree, sent as the window system sends it, opens that page.
void TestViewWindowQuestions::windowTakesInputAgainAfterNo()
{
    QFETCH(int, family);
    QFETCH(QString, page);
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(QString, next);
    MeterWindowFixture::Options options;
    options.family = family;
    MeterWindowFixture meter(*folder, options);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    const bool setting = family == 0;
    QVERIFY2(meter.openPage(page, !setting), qPrintable(meter.errorText()));
    QWidget *container = item.isEmpty()
        ? window->pageWidget()
        : window->pageWidget()->findChild<QWidget *>(QString::number(RegisterKeys::id(family, item)));
    QVERIFY(container);
    auto *pressed = container->findChild<QPushButton *>(button);
    QVERIFY(pressed);
    const int mark = meter.sim()->requests().size();

    QuestionLog questions;
    questions.window = window;
    questions.text = question;
    qApp->installEventFilter(&questions);
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&]() {
        auto *box = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->takesInput() && boxText(box) == question) {
            user.stop();
            box->reject();
        }
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, []() { qFatal("the button's action never ended"); });
    limit.start(120000);
    pressed->click();
    limit.stop();
    user.stop();
    qApp->removeEventFilter(&questions);
    QCOMPARE(questions.pagesShown, QStringList{page});
    QCOMPARE(meter.sim()->writesSince(mark).size(), 0);

    const char *tree = setting ? "setting_tree" : "reading_tree";
    window->findChild<QTabWidget *>(QStringLiteral("select_tab"))->setCurrentIndex(setting ? 1 : 0);
    window->findChild<QTreeView *>(QString::fromLatin1(tree))->expandAll();
    QVERIFY(postTreeClick(window, tree, next));
    QTRY_COMPARE_WITH_TIMEOUT(window->currentPageName(), next, 20000);
}

QTEST_MAIN(TestViewWindowQuestions)
#include "tst_viewwindow_questions.moc"
