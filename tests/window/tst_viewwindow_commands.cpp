/*
 * Runs one scenario for two meter families, each row with its own simulated meter and window. The
 * scenario opens a setting page, types into one editor without pressing Update, then clicks a
 * command button on the same page. The simulator's request log shows what went over the wire, and
 * the view updater's item map shows what the window still holds as edited. The work folder and the
 * message box answerer must be set up first, as each row's fixture uses the folder and the click
 * raises a question.
 */
#include "meter/RegisterKeys.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "view/ViewUpdater.h"
#include "window/ViewWindow.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// A command button on a setting page ("Restore Default", "Clear Data Log 1") against the
// simulated meter: the command word is written, and the page, which is read only when it
// is built, keeps what the user typed into it.
class TestViewWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandOnSettingPageKeepsEdits_data();
    void commandOnSettingPageKeepsEdits();

private:
    std::unique_ptr<TestWorkFolder> folder;
    MessageBoxAnswerer answerer;
};

void TestViewWindowCommands::initTestCase()
{
    folder = std::make_unique<TestWorkFolder>();
    QVERIFY(folder->activate());
    answerer.start(); // the question before the command is answered OK
}

void TestViewWindowCommands::commandOnSettingPageKeepsEdits_data()
{
    // Each column's name and type must match its QFETCH in the test, and rows stream their values
    // in this column order.
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("command"); // key of the command button's register
    QTest::addColumn<QString>("edited");  // key of the register the user edits
    QTest::addColumn<QString>("editor");  // object name of the editor the user types into
    QTest::addColumn<QString>("typed");
    QTest::newRow("VantrelX Net Module, Restore Default") << 0 << "Net Module"
                                                          << "NET_RESTORE_DEFAULT"
                                                          << "MODBUS_PORT"
                                                          << "value"
                                                          << "1999";
    QTest::newRow("OvriDC EV Data Log 1, Clear Data Log 1") << 2 << "Data Log 1"
                                                            << "LOG1_CLEAR"
                                                            << "LOG1_SEC"
                                                            << "sectorSpin"
                                                            << "25";
}

void TestViewWindowCommands::commandOnSettingPageKeepsEdits()
{
    QFETCH(int, family);
    QFETCH(QString, page);
    QFETCH(QString, command);
    QFETCH(QString, edited);
    QFETCH(QString, editor);
    QFETCH(QString, typed);

    MeterWindowFixture::Options options;
    options.family = family;
    // Local to the row, so the meter and its window go away even when a QVERIFY returns early.
    MeterWindowFixture meter(*folder, options);
    QVERIFY2(meter.start(), qPrintable(meter.errorText()));
    ViewWindow *window = meter.window();
    QVERIFY2(meter.openPage(page, false), qPrintable(meter.errorText()));
    QVERIFY(!window->isPeriodicReadRunning());

    const int editedId = RegisterKeys::id(family, edited);
    QWidget *container = window->pageWidget()->findChild<QWidget *>(QString::number(editedId));
    // With no widget named by the register's id, the editor is sought by its object name across
    // the whole page.
    QWidget *input = (container ? container : window->pageWidget())->findChild<QWidget *>(editor);
    QVERIFY(input);
    input->setFocus();
    // Selecting everything makes the keys replace the value read; otherwise they would join it and
    // the comparison with the typed text would fail.
    if (auto *line = qobject_cast<QLineEdit *>(input))
        line->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(input))
        spin->selectAll();
    QTest::keyClicks(input, typed);
    auto shownText = [input]() {
        if (auto *line = qobject_cast<QLineEdit *>(input))
            return line->text();
        auto *spin = qobject_cast<QAbstractSpinBox *>(input);
        return spin ? spin->text() : QString();
    };
    QCOMPARE(shownText(), typed);
    const ItemInfo before = window->viewUpdater()->itemInfoMap().value(editedId);
    // Were the typed value the one the meter already holds, there would be no pending edit for the
    // command to lose.
    QVERIFY(before.editedValue != before.readValue);

    const int commandId = RegisterKeys::id(family, command);
    QWidget *commandItem = window->pageWidget()->findChild<QWidget *>(QString::number(commandId));
    QVERIFY(commandItem);
    auto *button = commandItem->findChild<QPushButton *>(QStringLiteral("clearButton"));
    QVERIFY(button);
    // Taken before the click, so requestsSince(mark) leaves out the reads that filled the page.
    const int mark = meter.sim()->requests().size();
    meter.clearReports();
    button->click();
    QVERIFY(waitUntil([&]() { return meter.reports().contains(MeterWindowFixture::report(ViewClear)); }, 10000));
    bool written = false;
    // Function code 16 is Modbus Write Multiple Registers.
    for (const SimRequest &request : meter.sim()->requestsSince(mark))
        written = written || request.functionCode == 16;
    QVERIFY(written);

    // Three scan periods: the page is not read again, and the edit waits for Update.
    const int afterCommand = meter.sim()->requests().size();
    // qWait keeps the event loop running, so a periodic read would get its chance to fire; a
    // scanRateMs of 1000 gives 3300 ms.
    QTest::qWait(3 * options.scanRateMs + 300);
    QVERIFY(!window->isPeriodicReadRunning());
    QCOMPARE(meter.sim()->requestsSince(afterCommand).size(), 0);
    QCOMPARE(shownText(), typed);
    // The field's text and the stored edit are checked separately, as Update needs the stored one.
    QCOMPARE(window->viewUpdater()->itemInfoMap().value(editedId).editedValue, before.editedValue);
}

QTEST_MAIN(TestViewWindowCommands)
#include "tst_viewwindow_commands.moc"
