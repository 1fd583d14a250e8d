#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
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
#include <QtTest>

#include <memory>

namespace {

QString boxText(const QWidget *box)
{
    const auto *label = box ? box->findChild<QLabel *>(QStringLiteral("msg_label")) : nullptr;
    return label ? label->text() : QString();
}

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

} // namespace

// The questions before a write or a command cannot be skipped: a VantrelX data-log setting
// page against the simulated meter, its "Clearing..." notice and the update question.
class TestViewWindowQuestions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dataLogUpdateWaitsForItsQuestion();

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

QTEST_MAIN(TestViewWindowQuestions)
#include "tst_viewwindow_questions.moc"
