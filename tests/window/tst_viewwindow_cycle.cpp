#include "comm/ModbusAdapter.h"
#include "comm/RequestWorker.h"
#include "comm/Translator.h"
#include "config/AppSetting.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "support/StepsOnState.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "widgets/ViewMsgBox.h"
#include "view/ViewUpdater.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QKeyEvent>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <cstring>

#include <memory>

namespace {

int ovriId(const char *name) { return RegisterKeys::id(2, QString::fromLatin1(name)); }

QVector<quint16> floatWords(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {quint16(bits >> 16), quint16(bits & 0xFFFF)};
}

// The item editors of a page that show a value, each as "<register id> <class>: <text>":
// a combo box with a current choice, a field, spin box, date-time editor or value label with
// text, a radio group with a button checked, a check box ticked or cleared.
QStringList editorsShowingAValue(QWidget *page)
{
    QStringList shown;
    const auto add = [&](const QObject *editor, const QString &text) {
        const QObject *container = editor->parent();
        shown << (container ? container->objectName() : QString()) + QLatin1Char(' ')
                + QString::fromLatin1(editor->metaObject()->className()) + QStringLiteral(": ") + text;
    };
    const QString name = QStringLiteral("value");
    for (const QComboBox *combo : page->findChildren<QComboBox *>(name))
        if (combo->currentIndex() >= 0)
            add(combo, combo->currentText());
    for (const QLineEdit *edit : page->findChildren<QLineEdit *>(name))
        if (!QString(edit->text()).remove(QLatin1Char('.')).isEmpty()) // an address's mask keeps its dots
            add(edit, edit->text());
    for (const QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>(name))
        if (!spin->text().trimmed().isEmpty())
            add(spin, spin->text());
    for (const QLabel *label : page->findChildren<QLabel *>(name))
        if (!label->text().isEmpty())
            add(label, label->text());
    for (const QButtonGroup *group : page->findChildren<QButtonGroup *>(name))
        if (group->checkedButton())
            add(group, group->checkedButton()->text());
    for (const QCheckBox *box : page->findChildren<QCheckBox *>(name))
        if (box->checkState() != Qt::PartiallyChecked)
            add(box, box->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    return shown;
}

// What a parameter-selection or data-log setting page shows as the meter's, each as
// "<object name>: <text>": a spin box or time editor with text, a start mode checked, a
// space or record count, the parameter lists while they take a choice (an empty chosen list
// would read as "nothing logged").
QStringList selectionShowingAValue(QWidget *page)
{
    QStringList shown;
    for (const QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>())
        if (!spin->text().trimmed().isEmpty())
            shown << spin->objectName() + QStringLiteral(": ") + spin->text();
    if (const auto *group = page->findChild<QButtonGroup *>(QStringLiteral("timeButtonGrp")))
        if (group->checkedButton())
            shown << QStringLiteral("timeButtonGrp: ") + QString::number(group->checkedId());
    for (const char *name : {"usedValueLabel", "remainValueLabel", "maxRecordValueLabel"})
        if (const auto *label = page->findChild<QLabel *>(QString::fromLatin1(name)))
            if (!label->text().isEmpty())
                shown << QString::fromLatin1(name) + QStringLiteral(": ") + label->text();
    for (const char *name : {"leftTree", "rightTree", "addButton", "removeButton", "clearParaButton"})
        if (const auto *widget = page->findChild<QWidget *>(QString::fromLatin1(name)))
            if (widget->isEnabled())
                shown << QString::fromLatin1(name) + QStringLiteral(": enabled");
    return shown;
}

} // namespace

// The whole work cycle of one OvriDC EV meter window against the simulated meter, over
// Modbus TCP and over Modbus RTU through a pty pair: the initial pages read in order,
// the periodic read, an update with read-back, a clear, the clock, a data-log read with
// Stop and the CSV export, each checked in the meter's request log.
class TestViewWindowCycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void workCycle_data();
    void workCycle();
    void meterWithoutPageModel();
    void outOfRangeEntryNeverWritten();
    void maskBlankInAddressRefused();
    void entryRefusedWithItsReason_data();
    void entryRefusedWithItsReason();
    void pastedNumberTakenWithoutItsSpace();
    void fieldKeepsItsKeysAsAnUpdateRebuildsThePage();
    void independentWiringFollowsReadValues_data();
    void independentWiringFollowsReadValues();
    void failedFirstReadIsReadAgain_data();
    void failedFirstReadIsReadAgain();
    void settingPageNotReadShowsNothing_data();
    void settingPageNotReadShowsNothing();
    void selectionPageNotReadShowsNothing_data();
    void selectionPageNotReadShowsNothing();

private:
    // Connects one meter of the simulator as the start window hands it over and wires
    // a meter window to the worker; the window is neither shown nor initialised yet.
    bool connectWindow(const MeterWindowFixture::Options &options, ConnectResult &result);
    // Connects a window to a meter of the family, waits for its periodic read, then opens the
    // General setting page and waits until its read is in and the window is idle.
    bool openReadGeneral(int family);
    // Takes the short names of what the fixture holds.
    void takeFixture();
    void screenshot(const QString &name);

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> fixture;
    // What the fixture holds, by short names.
    SimulatedMeter *sim = nullptr;
    RequestWorker *worker = nullptr;
    ExportingViewWindow *window = nullptr;
    MessageBoxAnswerer answerer;
};

void TestViewWindowCycle::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    // Every question the window asks is answered as the test says.
    answerer.start();
}

void TestViewWindowCycle::cleanup()
{
    fixture.reset();
    sim = nullptr;
    worker = nullptr;
    window = nullptr;
}

void TestViewWindowCycle::takeFixture()
{
    sim = fixture->sim();
    worker = fixture->worker();
    window = fixture->window<ExportingViewWindow>();
}

void TestViewWindowCycle::screenshot(const QString &name)
{
    QDir().mkpath(QStringLiteral(QV_ARTIFACT_DIR));
    window->grab().save(QStringLiteral(QV_ARTIFACT_DIR) + QStringLiteral("/meterwindow-") + name
                        + QStringLiteral(".png"));
}

void TestViewWindowCycle::workCycle_data() { MeterWindowFixture::addTransportRows(); }

void TestViewWindowCycle::workCycle()
{
    QFETCH(bool, rtu);
    MeterWindowFixture::Options o;
    o.family = 2;
    o.serial = QStringLiteral("E015/77");
    o.rtu = rtu;
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->startMeter(), qPrintable(fixture->errorText()));
    QVERIFY(fixture->sim()->setRegisters(0x6102, {0, 8})); // data log 1 holds 8 records

    // Connect as the start window hands over one meter.
    QVERIFY2(fixture->connectMeter(), qPrintable(fixture->errorText()));
    QCOMPARE(fixture->worker()->meterKeys().size(), 1);
    const SortString key = fixture->worker()->meterKeys().first();
    QCOMPARE(key, SortString(rtu ? "Com7" : "127.0.0.1"));
    const ConnectResult result = fixture->connectResult();
    QCOMPARE(result.result, 0);

    // Wired as the main window wires a meter tab.
    QVERIFY2(fixture->openWindow(new ExportingViewWindow), qPrintable(fixture->errorText()));
    takeFixture();
    QSignalSpy modes(window, &ViewWindow::meterModeSig);
    sim->clearRequests();

    // Initialisation: the initial pages are read in their order, then "Real-Time Metering".
    QCOMPARE(window->initialize(result), 0);
    QVERIFY(window->isInitialized() && window->isConnected());
    QCOMPARE(window->currentPageName(), QStringLiteral("Real-Time Metering"));
    QVERIFY(!modes.isEmpty());
    CommonOrganizer *organizer = window->pageOrganizer();
    QVector<SimRequest> expected;
    for (const char *page : {"Device Information", "General", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4",
                             "Real-Time Metering"})
        expected += blockRequests(organizer->getPageInfo(QString::fromLatin1(page)).readBlocks);
    QVERIFY(waitUntil([&]() { return sim->requests().size() >= expected.size(); }, 10000));
    QCOMPARE(sim->requests().mid(0, expected.size()), expected);
    auto *readingTree = window->findChild<QTreeView *>(QStringLiteral("reading_tree"));
    QVERIFY(readingTree && readingTree->model()->rowCount() == 4);
    // The page is built and filled once its read's result has come back.
    QVERIFY(waitUntil(
        [&]() {
            auto *value = window->findChild<QLabel *>(QStringLiteral("value"));
            return value && !value->text().isEmpty();
        },
        10000));
    screenshot(QString::fromLatin1(rtu ? "rtu-" : "tcp-") + QStringLiteral("real-time-metering"));

    // The reading page is read again at the scan rate.
    QVERIFY(waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000));
    const int before = sim->requests().size();
    const auto rereads = [&]() { return sim->requestsSince(before).count(SimRequest{3, 0x3000, 32, QString()}); };
    QVERIFY2(waitUntil([&]() { return rereads() >= 2; }, 15000), qPrintable(QString::number(rereads())));

    // A click on the page shown changes nothing.
    QVERIFY(fixture->openTreePage("reading_tree", QStringLiteral("Real-Time Metering")));
    QCOMPARE(window->isBusy(), 0);

    // A setting edited, updated and read back, once the page's own read is in.
    fixture->clearReports();
    QVERIFY(fixture->openTreePage("setting_tree", QStringLiteral("General")));
    QVERIFY(!window->isPeriodicReadRunning());
    QVERIFY(waitUntil([&]() { return window->pageWidget()->findChild<QPushButton *>("updateButton"); }, 20000));
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 20000));
    const int backlight = ovriId("BACKLIGHT_TIME");
    auto *container = window->pageWidget()->findChild<QWidget *>(QString::number(backlight));
    QVERIFY(container);
    auto *spin = container->findChild<QSpinBox *>(QStringLiteral("value"));
    QVERIFY(spin);
    const int newValue = spin->value() == 7 ? 8 : 7;
    spin->setValue(newValue);
    QCOMPARE(window->viewUpdater()->itemInfoMap().value(backlight).editedValue.toInt(), newValue);
    int mark = sim->requests().size();
    fixture->clearReports();
    window->pageWidget()->findChild<QPushButton *>("updateButton")->click();
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(400); }, 10000));
    const SimRequest write{16, 0x1022, 1, QString()};
    QVERIFY(sim->requestsSince(mark).contains(write));
    for (const SimRequest &r : sim->requestsSince(mark)) {
        if (r == write)
            QCOMPARE(r.data, hexWords({newValue}));
    }
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    container = window->pageWidget()->findChild<QWidget *>(QString::number(backlight));
    QVERIFY(container);
    QVERIFY(waitUntil([&]() { return container->findChild<QSpinBox *>("value")->value() == newValue; }, 5000));
    QVERIFY(window->pageWidget()->findChild<QPushButton *>("updateButton")->isEnabled());
    screenshot(QString::fromLatin1(rtu ? "rtu-" : "tcp-") + QStringLiteral("general-after-update"));

    // Nothing edited: nothing is sent.
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    window->pageWidget()->findChild<QPushButton *>("updateButton")->click();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), QStringLiteral("Nothing Need to Be Updated!"));

    // Counters cleared on the reading page; the periodic read starts again.
    QVERIFY(fixture->openTreePage("reading_tree", QStringLiteral("Real-Time Metering")));
    QVERIFY(waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000));
    mark = sim->requests().size();
    fixture->clearReports();
    auto *demandClear = window->pageWidget()->findChild<QWidget *>(QString::number(ovriId("DEMAND_CLEAR")));
    QVERIFY(demandClear);
    demandClear->findChild<QPushButton *>(QStringLiteral("clearButton"))->click();
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(500); }, 10000));
    QVERIFY(sim->requestsSince(mark).contains(SimRequest{16, 0x101D, 1, QString()}));
    QVERIFY(window->isPeriodicReadRunning());

    // A cancelled clear writes nothing.
    answerer.setAcceptQuestions(false);
    mark = sim->requests().size();
    demandClear = window->pageWidget()->findChild<QWidget *>(QString::number(ovriId("DEMAND_CLEAR")));
    demandClear->findChild<QPushButton *>(QStringLiteral("clearButton"))->click();
    answerer.setAcceptQuestions(true);
    QTest::qWait(300);
    // Whatever the click had set going has ended by now, however slow the machine.
    QVERIFY(fixture->waitUntilIdle(20000));
    QVERIFY(!sim->requestsSince(mark).contains(SimRequest{16, 0x101D, 1, QString()}));

    // The meter clock set from a custom time.
    QVERIFY(fixture->openTreePage("reading_tree", QStringLiteral("System Status")));
    QVERIFY(waitUntil([&]() { return window->pageWidget()->findChild<QPushButton *>("setTimeButton"); }, 5000));
    auto *timeButton = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("setTimeButton"));
    auto *custom = timeButton->parentWidget()->findChild<QAbstractButton *>();
    Q_UNUSED(custom);
    mark = sim->requests().size();
    fixture->clearReports();
    timeButton->click();
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(600); }, 10000));
    QVERIFY(sim->requestsSince(mark).contains(SimRequest{16, 0x103F, 7, QString()}));
    screenshot(QString::fromLatin1(rtu ? "rtu-" : "tcp-") + QStringLiteral("system-status"));

    // Data log 1 read record by record.
    QVERIFY(fixture->openTreePage("reading_tree", QStringLiteral("Data Log 1 Reading")));
    QVERIFY(waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000));
    auto *readButton = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"));
    auto *combo = window->pageWidget()->findChild<QComboBox *>(QStringLiteral("readCombo"));
    QVERIFY(readButton && combo);
    QCOMPARE(combo->property("usedRecord").toInt(), 8);
    combo->setCurrentIndex(0);
    mark = sim->requests().size();
    readButton->click(); // the display runs inside the click
    auto *mainModel = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(mainModel);
    QCOMPARE(mainModel->rowCount(), 8);
    for (int r = 0; r < 8; ++r)
        QCOMPARE(mainModel->item(r, 0)->text(), QString::number(r + 1));
    QCOMPARE(mainModel->item(2, 1)->text(), QStringLiteral("2023-07-18 00:02:00"));
    QCOMPARE(sim->requestsSince(mark).count(SimRequest{16, 0x6000, 4, QString()}), 8);
    QVERIFY(readButton->isEnabled());
    QCOMPARE(window->isBusy(), 0);
    screenshot(QString::fromLatin1(rtu ? "rtu-" : "tcp-") + QStringLiteral("data-log-1"));

    // The table saved as CSV, byte for byte.
    QVERIFY2(fixture->savePageTable(QStringLiteral("datalog1.csv")), qPrintable(fixture->errorText()));
    QVERIFY(window->proposedFileName.startsWith(AppSetting::instance()->folderPath(ExportFolder)
                                                + QStringLiteral("E015_77_Data Log 1 Reading_")));

    // A long read stopped: the rows shown stay, the page is usable again.
    QVERIFY(sim->setRegisters(0x6102, {0, 100}));
    QVERIFY(fixture->openTreePage("reading_tree", QStringLiteral("Data Log 2 Reading")));
    QVERIFY(fixture->openTreePage("reading_tree", QStringLiteral("Data Log 1 Reading")));
    QVERIFY(waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000));
    combo = window->pageWidget()->findChild<QComboBox *>(QStringLiteral("readCombo"));
    combo->setCurrentIndex(2);
    auto *stopButton = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("stopButton"));
    readButton = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"));
    mainModel = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(readButton && mainModel);
    // Once records show, while the read goes on.
    StepsOnState clickThenStop([&]() { return !readButton->isEnabled() && mainModel->rowCount() > 0; }, {[&]() {
                                   // A tree click during the read is refused with the read guard.
                                   QVERIFY(!fixture->openTreePage("setting_tree", QStringLiteral("General")));
                                   stopButton->click();
                               }});
    readButton->click();
    QVERIFY(clickThenStop.allRun());
    QVERIFY(mainModel->rowCount() > 0);
    QVERIFY2(mainModel->rowCount() < 100, qPrintable(QString::number(mainModel->rowCount())));
    QCOMPARE(window->isBusy(), 0);
    QCOMPARE(window->currentPageName(), QStringLiteral("Data Log 1 Reading"));
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(100) || fixture->reports().contains(101); }, 20000));
    // The stop request never carries over: the next page reads normally.
    fixture->clearReports();
    QVERIFY(fixture->openTreePage("setting_tree", QStringLiteral("General")));
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(0); }, 10000));

    // A selection page whose read failed never writes its parameter list.
    QVERIFY(sim->exceptionOn(3, 0x6B00));
    fixture->clearReports();
    QVERIFY(fixture->openTreePage("setting_tree", QStringLiteral("Custom Read")));
    QVERIFY(waitUntil([&]() { return !fixture->reports().isEmpty(); }, 10000));
    QVERIFY(fixture->reports().first() != 0);
    mark = sim->requests().size();
    QSignalSpy refused(window, &ViewWindow::statusMsgSig);
    window->pageWidget()->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(1).toString(), QString::fromLatin1(ViewWindow::notReadText));
    QTest::qWait(300);
    // Whatever the click had set going has ended by now, however slow the machine.
    QVERIFY(fixture->waitUntilIdle(20000));
    for (const SimRequest &r : sim->requestsSince(mark))
        QVERIFY(r.functionCode != 16);
    QVERIFY(sim->clearFaults());
}

QTEST_MAIN(TestViewWindowCycle)
// A VantrelX meter whose family has no page model in this build: the window must
// come up with empty trees instead of waiting for a read it never requested.
void TestViewWindowCycle::meterWithoutPageModel()
{
    MeterWindowFixture::Options o;
    o.family = 0;
    ConnectResult result;
    QVERIFY(connectWindow(o, result));
    QCOMPARE(window->initialize(result), 0);
    QVERIFY(window->isInitialized());
}

bool TestViewWindowCycle::connectWindow(const MeterWindowFixture::Options &options, ConnectResult &result)
{
    MeterWindowFixture::Options o = options;
    o.showWindow = false;
    fixture.reset(new MeterWindowFixture(*folder, o));
    const bool connected = fixture->startMeter() && fixture->connectMeter()
        && fixture->openWindow(new ExportingViewWindow);
    takeFixture();
    if (!connected) {
        qWarning() << fixture->errorText();
        return false;
    }
    result = fixture->connectResult();
    return true;
}

bool TestViewWindowCycle::openReadGeneral(int family)
{
    MeterWindowFixture::Options o;
    o.family = family;
    ConnectResult result;
    if (!connectWindow(o, result) || window->initialize(result) != 0)
        return false;
    if (!waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000))
        return false;
    fixture->clearReports();
    return fixture->openTreePage("setting_tree", QStringLiteral("General"))
        && waitUntil([&]() { return window->pageWidget()->findChild<QPushButton *>("updateButton"); }, 5000)
        && waitUntil([&]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000);
}

// A TCP port of 70000 does not fit the port register: it is refused with the field's
// range and never written (a write would store 70000 mod 65536), neither from the page
// nor when such a value reaches the worker.
void TestViewWindowCycle::outOfRangeEntryNeverWritten()
{
    QVERIFY2(openReadGeneral(2), "the General page of a connected meter was not read");
    QTest::qWait(300);
    const int port = ovriId("TCP_PORT");
    auto *container = window->pageWidget()->findChild<QWidget *>(QString::number(port));
    QVERIFY(container);
    auto *edit = container->findChild<QLineEdit *>(QStringLiteral("value"));
    QVERIFY(edit);
    const QString before = edit->text();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("70000"));
    QCOMPARE(edit->text(), QStringLiteral("70000"));
    QCOMPARE(window->viewUpdater()->itemInfoMap().value(port).editedValue.toInt(), 70000);

    const int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    auto *update = window->pageWidget()->findChild<QPushButton *>("updateButton");
    update->click();
    const QString refusal = QStringLiteral("TCP Port : 70000 is out of range! Range : 1~65535");
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), refusal);
    QCOMPARE(boxText(window->messageBox()), refusal);
    QTest::qWait(500);
    QVERIFY(fixture->waitUntilIdle(20000));
    for (const SimRequest &r : sim->requestsSince(mark))
        QVERIFY2(r.functionCode != 16, qPrintable(QString::number(r.address, 16)));
    // The entry stays for correcting, the button can be pressed again.
    QCOMPARE(edit->text(), QStringLiteral("70000"));
    QVERIFY(update->isEnabled());
    QVERIFY(before != edit->text());

    // Should such a value reach the worker all the same, the port register is not written.
    fixture->clearReports();
    emit window->pageUpdateSig(window->key(), {ModbusValuePair(port, 70000)});
    QVERIFY(waitUntil([&]() { return !fixture->reports().isEmpty(); }, 10000));
    QVERIFY(fixture->reports().first() != 400);
    for (const SimRequest &r : sim->requestsSince(mark))
        QVERIFY2(r.functionCode != 16, qPrintable(QString::number(r.address, 16)));
    QVERIFY(sim->requests().contains(SimRequest{3, 0x1011, 1, QString()}));
}

// A Backspace inside a group of an address leaves a blank between its digits: the update
// refuses the address as the field shows it, and nothing is written (the blank once fell
// out, and the meter moved to 192.168.0.100).
void TestViewWindowCycle::maskBlankInAddressRefused()
{
    QVERIFY2(openReadGeneral(2), "the General page of a connected meter was not read");
    const int address = ovriId("NET_IP");
    auto *container = window->pageWidget()->findChild<QWidget *>(QString::number(address));
    QVERIFY(container);
    auto *edit = container->findChild<QLineEdit *>(QStringLiteral("value"));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("192168010100"));
    QCOMPARE(edit->text(), QStringLiteral("192.168.010.100"));
    edit->setCursorPosition(10);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->displayText(), QStringLiteral("192.168.0_0.100"));

    const int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    window->pageWidget()->findChild<QPushButton *>("updateButton")->click();
    const QString refusal = QStringLiteral(
        "IP Address : 192.168.0_0.100 is not accepted! IP Address takes four numbers from 0 to 255 joined by \".\"");
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), refusal);
    QCOMPARE(boxText(window->messageBox()), refusal);
    QVERIFY(fixture->waitUntilIdle(20000));
    for (const SimRequest &r : sim->requestsSince(mark))
        QVERIFY2(r.functionCode != 16, qPrintable(QString::number(r.address, 16)));
}

void TestViewWindowCycle::entryRefusedWithItsReason_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("held"); // the setting's word the meter holds first; -1: as the simulator has it
    const auto row = [](const char *name, const char *page, const char *key, const QString &typed, bool pasted,
                        const QString &refusal, int held = -1) {
        QTest::newRow(name) << QString::fromLatin1(page) << QString::fromLatin1(key) << typed << pasted << refusal
                            << held;
    };
    row("whole number", "General", "CT1", "100.5", false, "CT1 : 100.5 is not accepted! CT1 takes whole numbers only");
    row("decimal comma", "General", "PT1", "50000,5", false,
        "PT1 : 50000,5 is not accepted! PT1 takes \".\" as the decimal point, not \",\"");
    row("comma in whole number", "General", "CT1", "100,5", false,
        "CT1 : 100,5 is not accepted! CT1 takes whole numbers only");
    row("second point", "General", "PT2", "230.0.5", false, "PT2 : 230.0.5 is not accepted! PT2 takes a number");
    row("exponent form", "General", "CT1", "1e2", false,
        "CT1 : 1e2 is not accepted! CT1 takes plain numbers only, not the exponent form");
    row("letter inside", "General", "CT1", "1x5", false,
        "CT1 : 1x5 is not accepted! CT1 takes numbers only, not \"x\"");
    row("letter first", "General", "CT1", "x15", false, "CT1 : x15 is not accepted! CT1 takes numbers only, not \"x\"");
    row("unit pasted", "General", "PT2", "230 V", true,
        "PT2 : 230 V is not accepted! PT2 takes numbers only, not \"V\"");
    // Its number read as the meter's 0, the entry is still refused: refused first, compared after.
    row("comma in a field holding 0", "General", "BACKLIGHT_TIME", "0,5", false,
        "Backlight Time : 0,5 is not accepted! Backlight Time takes whole numbers only", 0);
    row("point in a field holding 0", "General", "BACKLIGHT_TIME", "0.0", false,
        "Backlight Time : 0.0 is not accepted! Backlight Time takes whole numbers only", 0);
    row("letter in a field holding 0", "General", "BACKLIGHT_TIME", "0x", false,
        "Backlight Time : 0x is not accepted! Backlight Time takes numbers only, not \"x\"", 0);
    row("space inside pasted", "General", "PT2", "230 5", true,
        "PT2 : 230 5 is not accepted! PT2 takes a number without spaces in it");
    // The password is named, never shown.
    row("password too short", "General", "PASSWORD", "12", false,
        "Password is not accepted! Password takes exactly 4 digits");
    row("password digit too many", "General", "PASSWORD", "12345", false,
        "Password is not accepted! Password takes exactly 4 digits");
    row("spin box past its maximum", "General", "DEMAND_WINDOW", "300", false,
        "Demand Window : 300 is out of range! Range : 1~30");
    row("spin box decimal", "General", "DEMAND_WINDOW", "1.5", false,
        "Demand Window : 1.5 is not accepted! Demand Window takes whole numbers only");
    row("spin box letter", "General", "DEMAND_WINDOW", "1x", false,
        "Demand Window : 1x is not accepted! Demand Window takes numbers only, not \"x\"");
    row("outside Latin-1", "Net Module", "MODULE_DESCRIBE", QString::fromUtf8("Room \u20AC5"), false,
        QString::fromUtf8("Description : Room \u20AC5 is not accepted! Description takes Latin-1 characters only, "
                          "not \"\u20AC\""));
    const QString typed70(70, QLatin1Char('x')), pasted71(71, QLatin1Char('y'));
    row("text typed too long", "Net Module", "MODULE_DESCRIBE", typed70, false,
        "Description : " + typed70 + " is not accepted! Description takes at most 64 characters");
    row("text pasted too long", "Net Module", "MODULE_DESCRIBE", pasted71, true,
        "Description : " + pasted71 + " is not accepted! Description takes at most 64 characters");
    const QString withNul = QStringLiteral("Bay") + QChar(0) + QStringLiteral("7");
    row("NUL pasted", "Net Module", "MODULE_DESCRIBE", withNul, true,
        "Description : " + withNul + " is not accepted! Description takes no NUL character");
    const QString ipReason = " is not accepted! IP Address takes four numbers from 0 to 255 joined by \".\"";
    row("address part left empty", "Net Module", "NET_IP", "192.168.001.", false,
        "IP Address : 192.168.001." + ipReason);
    row("address part above 255", "Net Module", "NET_IP", "192.168.001.300", false,
        "IP Address : 192.168.001.300" + ipReason);
    const QString arabicIndic = QString::fromUtf8("192.168.001.\u0661\u0660\u0660");
    row("address digits of another script", "Net Module", "NET_IP", arabicIndic, false,
        "IP Address : " + arabicIndic + ipReason);
}

namespace {

// Types text key by key as a keyboard gives it; QTest types ASCII only, so a character
// beyond it is sent as the key event a keyboard gives.
void typeKeys(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.unicode() >= 0x20) {
            QTest::keyClick(editor, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

// The text an item's editor shows, a line edit's or a spin box's.
QString editorText(const QWidget *editor)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(editor))
        return edit->text();
    return static_cast<const QSpinBox *>(editor)->text();
}

} // namespace

// A VantrelX meter, General: right after an update of PT1 the user clicks CT1 and types,
// while the update's read-back still runs. The success builds the page anew: CT1 keeps
// the focus and the keys typed, over the value the new page's read shows, and the keys
// after it go into it too.
void TestViewWindowCycle::fieldKeepsItsKeysAsAnUpdateRebuildsThePage()
{
    QVERIFY(openReadGeneral(0));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const auto editorOf = [this](const char *key) {
        auto *container = window->pageWidget()->findChild<QWidget *>(QString::number(RegisterKeys::id(0, key)));
        return container ? container->findChild<QLineEdit *>(QStringLiteral("value")) : nullptr;
    };
    QLineEdit *pt1 = editorOf("PT1");
    QPointer<QLineEdit> ct1 = editorOf("CT1");
    QVERIFY(pt1 && ct1);
    const QString ct1Read = ct1->text();
    pt1->selectAll();
    typeKeys(pt1, QStringLiteral("500"));
    const int mark = sim->requests().size();
    window->pageWidget()->findChild<QPushButton *>("updateButton")->click();
    QVERIFY2(waitUntil([&]() { return !sim->writesSince(mark).isEmpty(); }, 20000), "the update was never written");
    // The update is on its way: the user is in CT1 at once (the window active again once
    // the question has gone, as a window manager makes it).
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(ct1);
    ct1->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(ct1->hasFocus(), 5000);
    ct1->selectAll();
    typeKeys(ct1, QStringLiteral("12345"));
    QVERIFY2(waitUntil([&]() { return !ct1 && editorOf("CT1") && window->isBusy() == 0; }, 30000),
             "the page was not built anew after the update");
    QVERIFY(fixture->waitUntilIdle(20000));
    QLineEdit *rebuilt = editorOf("CT1");
    QVERIFY(rebuilt);
    QTRY_VERIFY_WITH_TIMEOUT(rebuilt->hasFocus(), 5000);
    QCOMPARE(rebuilt->text(), QStringLiteral("12345"));
    QVERIFY(ct1Read != rebuilt->text());
    typeKeys(rebuilt, QStringLiteral("6"));
    QCOMPARE(rebuilt->text(), QStringLiteral("123456"));
    QCOMPARE(editorOf("PT1")->text(), QStringLiteral("500.0")); // the update written and read back
}

// A VantrelX meter: an entry the setting cannot hold as typed or pasted stands in its field
// as given, key for key, and is refused at the update with the setting's caption and why;
// nothing of the page is written. No key is lost into another number or a text cut short.
void TestViewWindowCycle::entryRefusedWithItsReason()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, refusal);
    QFETCH(int, held);
    MeterWindowFixture::Options o;
    o.family = 0;
    ConnectResult result;
    QVERIFY(connectWindow(o, result));
    QCOMPARE(window->initialize(result), 0);
    const int id = RegisterKeys::id(0, key);
    Meter *meter = MeterRegistry::instance()->meter(window->key());
    QVERIFY(meter);
    const int address = meter->registerDefinition(id).address;
    if (held >= 0)
        QVERIFY(sim->setRegisters(address, {quint16(held)}));
    QVERIFY(waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000));
    fixture->clearReports();
    QVERIFY(fixture->openTreePage("setting_tree", page));
    QVERIFY(waitUntil([&]() { return window->pageWidget()->findChild<QPushButton *>("updateButton"); }, 5000));
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    auto *container = window->pageWidget()->findChild<QWidget *>(QString::number(id));
    QVERIFY(container);
    auto *edit = container->findChild<QLineEdit *>(QStringLiteral("value"));
    auto *spin = container->findChild<QSpinBox *>(QStringLiteral("value"));
    QWidget *editor = spin ? static_cast<QWidget *>(spin) : edit;
    QVERIFY(editor);
    if (held >= 0)
        QCOMPARE(editorText(editor), QString::number(held));
    if (spin)
        spin->selectAll();
    else
        edit->selectAll();
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        edit->paste();
    } else {
        typeKeys(editor, typed);
    }
    QCOMPARE(editorText(editor), typed);
    // Leaving the field, as a click on the button does, keeps the entry as it stands.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(editor, &focusOut);
    QCOMPARE(editorText(editor), typed);

    const int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    auto *update = window->pageWidget()->findChild<QPushButton *>("updateButton");
    update->click();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), refusal);
    QCOMPARE(boxText(window->messageBox()), refusal);
    QTest::qWait(500);
    QVERIFY(fixture->waitUntilIdle(20000));
    for (const SimRequest &r : sim->requestsSince(mark))
        QVERIFY2(r.functionCode != 16, qPrintable(QString::number(r.address, 16)));
    QCOMPARE(editorText(editor), typed);
    QVERIFY(update->isEnabled());
    if (held >= 0)
        QCOMPARE(sim->registers(address, 1), QVector<quint16>{quint16(held)});
    if (QTest::currentDataTag() == QLatin1String("address part left empty")) {
        screenshot(QStringLiteral("address-part-left-empty-refused"));
        window->messageBox()->grab().save(QStringLiteral(QV_ARTIFACT_DIR)
                                          + QStringLiteral("/warning-address-part-left-empty.png"));
    }
}

// A number pasted with white space around it, as copied from a table, is taken as the
// number and written as typed; so is a data log's interval, whose box kept no key past its
// maximum and whose update refuses it before anything is cleared.
void TestViewWindowCycle::pastedNumberTakenWithoutItsSpace()
{
    QVERIFY2(openReadGeneral(0), "the General page of a connected meter was not read");
    const int pt2 = RegisterKeys::id(0, QStringLiteral("PT2"));
    auto *edit = window->pageWidget()->findChild<QWidget *>(QString::number(pt2))->findChild<QLineEdit *>("value");
    QVERIFY(edit);
    const QString pastedText = edit->text() == QLatin1String("230.0") ? QStringLiteral(" 231.5\t")
                                                                      : QStringLiteral("230.0 ");
    const QString number = pastedText.trimmed();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(pastedText);
    edit->paste();
    QCOMPARE(edit->text(), number);
    fixture->clearReports();
    window->pageWidget()->findChild<QPushButton *>("updateButton")->click();
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(400); }, 10000));
    Meter *meter = MeterRegistry::instance()->meter(window->key());
    QVERIFY(meter);
    const RegisterDefinition d = meter->registerDefinition(pt2);
    const QVector<quint16> held = sim->registers(d.address, d.count);
    QCOMPARE(Translator().decodeRegisters(held.constData(), d.count, d.dataType, 999).toDouble(), number.toDouble());

    QVERIFY(waitUntil([&]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    fixture->clearReports();
    QVERIFY(fixture->openTreePage("setting_tree", QStringLiteral("Data Log 1")));
    QVERIFY(waitUntil([&]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    auto *interval = window->pageWidget()->findChild<QSpinBox *>(QStringLiteral("intervalSpin"));
    QVERIFY(interval);
    interval->selectAll();
    QTest::keyClicks(interval, QStringLiteral("1500"));
    QCOMPARE(interval->cleanText(), QStringLiteral("1500"));
    const int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    window->pageWidget()->findChild<QPushButton *>("updateButton")->click();
    const QString refusal = QStringLiteral("Logging Interval : 1500 is out of range! Range : 0~1440");
    QVERIFY(waitUntil([&]() { return !status.isEmpty(); }, 5000));
    QCOMPARE(status.first().at(1).toString(), refusal);
    QCOMPARE(boxText(window->messageBox()), refusal);
    QTest::qWait(500);
    QVERIFY(fixture->waitUntilIdle(20000));
    for (const SimRequest &r : sim->requestsSince(mark))
        QVERIFY2(r.functionCode != 16, qPrintable(QString::number(r.address, 16)));
}

void TestViewWindowCycle::independentWiringFollowsReadValues_data()
{
    QTest::addColumn<bool>("wiringOn");
    QTest::newRow("not calibrated, off") << false;
    QTest::newRow("independent wiring on") << true;
}

// A VantrelX "6.15" meter: the independent-wiring warning and mode follow the values read
// from the meter, never the restrictor's values before any read.
void TestViewWindowCycle::independentWiringFollowsReadValues()
{
    QFETCH(bool, wiringOn);
    MeterWindowFixture::Options o;
    o.family = 0;
    o.firmware = QStringLiteral("6.15");
    ConnectResult result;
    QVERIFY(connectWindow(o, result));
    Meter *meter = MeterRegistry::instance()->meter(window->objectName().section(QLatin1Char('_'), 0, 0));
    QVERIFY(meter);
    const auto vxId = [](const char *name) { return RegisterKeys::id(0, QString::fromLatin1(name)); };
    const int calib = vxId("IN_CALIB_FLAG"), enable = vxId("INDEPENDENT_ENABLE"), boot = vxId("BOOT_VERSION");
    const Translator translator;
    const auto setValue = [&](int id, const QVariant &value) {
        const RegisterDefinition d = meter->registerDefinition(id);
        QVector<quint16> words(d.count, 0);
        return d.count > 0 && translator.encodeValue(words.data(), value, d.count, d.dataType)
            && sim->setRegisters(d.address, words);
    };
    QVERIFY(setValue(calib, wiringOn ? 1 : 0));
    QVERIFY(setValue(enable, wiringOn ? 1 : 0));
    QVERIFY(setValue(boot, QStringLiteral("V1.607")));

    // At connect the "6.13" initial page "Independent Wiring" reads both values: the
    // warning and the mode follow what it read, never the restrictor's start values.
    QSignalSpy modes(window, &ViewWindow::meterModeSig);
    QCOMPARE(window->initialize(result), 0);
    QCOMPARE(window->currentPageName(), QStringLiteral("Real-Time Metering"));
    QCOMPARE(boxText(window->messageBox()) == QString::fromLatin1(ViewWindow::independentWarningText), wiringOn);
    QVERIFY(!modes.isEmpty());
    QCOMPARE(modes.last().at(1).value<MeterMode>().independentOff, wiringOn ? 0 : 1);

    // The values as a page read brings them to the restrictor.
    QVERIFY(waitUntil([&]() { return !worker->isAnyTaskBusy(); }, 10000));
    ModbusAdapter adapter;
    RestrictionValues values = window->viewUpdater()->restrictionValues();
    for (int id : {calib, enable, boot}) {
        QVariant value;
        QCOMPARE(adapter.readRegister(meter->connection(), meter->registerDefinition(id), value), 0);
        values.watched.insert(id, value);
    }
    window->viewUpdater()->setRestrictionValues(values);
    const MeterMode mode = window->viewUpdater()->meterMode();
    QCOMPARE(mode.independentUnsupported, wiringOn ? 0 : 1);
    QCOMPARE(mode.independentOff, wiringOn ? 0 : 1);

    window->generatePage(QStringLiteral("Real-Time Metering"), true);
    QVERIFY(waitUntil([&]() { return window->isBusy() == 0; }, 10000));
    const bool warned = window->messageBox()->isVisible()
        && boxText(window->messageBox()) == QString::fromLatin1(ViewWindow::independentWarningText);
    QCOMPARE(warned, wiringOn);
}

void TestViewWindowCycle::failedFirstReadIsReadAgain_data()
{
    QTest::addColumn<bool>("rtu");
    QTest::addColumn<QString>("fault");
    QTest::newRow("RTU, noise on the first block") << true << "noise";
    QTest::newRow("RTU, first block silent") << true << "silent";
    QTest::newRow("TCP, noise on the first block") << false << "noise";
    QTest::newRow("TCP, first block silent") << false << "silent";
}

// A reading page whose first read fails, on its first block, is read again at the scan
// rate as after any failed read: its next read fills it, first block included.
void TestViewWindowCycle::failedFirstReadIsReadAgain()
{
    QFETCH(bool, rtu);
    QFETCH(QString, fault);
    MeterWindowFixture::Options o;
    o.family = 1;
    o.rtu = rtu;
    o.timeoutMs = 1000;
    o.scanRateMs = 1000;
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(new ExportingViewWindow), qPrintable(fixture->errorText()));
    takeFixture();
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));
    const QString page = QStringLiteral("Max/Min");
    const QVector<SimRequest> reads = blockRequests(window->pageOrganizer()->getPageInfo(page).readBlocks);
    QVERIFY(reads.size() > 1);
    const SimRequest first = reads.first();
    QCOMPARE(first.address, 0x5000);
    QVERIFY(sim->setRegisters(0x5000, floatWords(230.5f) + QVector<quint16>{23, 5, 12, 14, 30, 5}));
    // Silent over TCP: the reply comes long after the time-out (a dropped request would
    // close the connection).
    if (fault == QLatin1String("noise"))
        QVERIFY(sim->strayBytesOn(5, first.functionCode, first.address));
    else if (rtu)
        QVERIFY(sim->dropOn(first.functionCode, first.address));
    else
        QVERIFY(sim->lateReplyOn(4 * o.timeoutMs, first.functionCode, first.address));

    fixture->clearReports();
    QVERIFY(fixture->openTreePage("reading_tree", page));
    QVERIFY(waitUntil([&]() { return !fixture->reports().isEmpty(); }, 20000));
    QVERIFY2(fixture->reports().first() != MeterWindowFixture::report(ViewRead),
             qPrintable(QString::number(fixture->reports().first())));
    // The meter answers again.
    QVERIFY(sim->clearFaults());
    const int mark = sim->requests().size();

    auto *model = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(model);
    const auto maxShown = [&]() { return model->item(0, 1) ? model->item(0, 1)->text() : QString(); };
    QVERIFY2(waitUntil([&]() { return sim->requestsSince(mark).contains(first); }, 20000),
             qPrintable(describeRequests(sim->requestsSince(mark))));
    QVERIFY(waitUntil([&]() { return maxShown() == QStringLiteral("230.500 V"); }, 20000));
    QCOMPARE(model->item(0, 2)->text(), QStringLiteral("23-05-12 14:30:05"));
    QVERIFY(window->isPeriodicReadRunning());
    // And again at the scan rate, as any reading page.
    const int again = sim->requests().size();
    QVERIFY(waitUntil([&]() { return sim->requestsSince(again).count(first) >= 2; }, 20000));
    QCOMPARE(window->currentPageName(), page);
}

void TestViewWindowCycle::settingPageNotReadShowsNothing_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("General") << QStringLiteral("General");
    QTest::newRow("I/O Module 1") << QStringLiteral("I/O Module 1");
}

// A VantrelX setting page opened while the meter is silent shows nothing as the meter's: no
// choice in its lists, no text in its fields, no button of a group checked, no box ticked or
// cleared. A choice made there is not written (Update says that the page was not read).
// Opened again once the meter answers, it shows what the meter holds.
void TestViewWindowCycle::settingPageNotReadShowsNothing()
{
    QFETCH(QString, page);
    MeterWindowFixture::Options o;
    o.family = 0;
    o.rtu = true; // a silent meter on a serial line: its link stays as it was
    o.timeoutMs = 300;
    o.scanRateMs = 600000;
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(new ExportingViewWindow), qPrintable(fixture->errorText()));
    takeFixture();
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));

    QVERIFY(sim->dropOn());
    fixture->clearReports();
    window->generatePage(page);
    QCOMPARE(window->currentPageName(), page);
    QVERIFY(waitUntil([&]() { return !fixture->reports().isEmpty() && window->isBusy() == 0; }, 60000));
    QVERIFY(fixture->reports().first() != MeterWindowFixture::report(ViewRead));
    QWidget *shown = window->pageWidget();
    const int editors = shown->findChildren<QWidget *>(QStringLiteral("value")).size();
    QVERIFY(editors > 5);
    const QStringList notRead = editorsShowingAValue(shown);
    QVERIFY2(notRead.isEmpty(), qPrintable(QStringLiteral("shown as read: ") + notRead.join(QStringLiteral("; "))));

    // A choice on the page that was not read goes nowhere.
    auto *combo = shown->findChild<QComboBox *>(QStringLiteral("value"));
    QVERIFY(combo && combo->count() > 1);
    combo->setCurrentIndex(1);
    const int mark = sim->requests().size();
    auto *update = shown->findChild<QPushButton *>(QStringLiteral("updateButton"));
    QVERIFY(update);
    update->click();
    QVERIFY(fixture->waitUntilIdle());
    QCOMPARE(sim->writesSince(mark).size(), 0);
    QCOMPARE(boxText(window->messageBox()), QString::fromLatin1(ViewWindow::notReadText));
    QVERIFY(update->isEnabled());

    // The meter answers again: the page opened anew shows its values, each list the choice
    // the meter's value names.
    QVERIFY(sim->clearFaults());
    QVERIFY2(fixture->openPage(QStringLiteral("Device Information"), false), qPrintable(fixture->errorText()));
    QVERIFY2(fixture->openPage(page, false), qPrintable(fixture->errorText()));
    shown = window->pageWidget();
    const ItemInfoMap items = window->viewUpdater()->itemInfoMap();
    int listsShown = 0;
    for (const QComboBox *list : shown->findChildren<QComboBox *>(QStringLiteral("value"))) {
        const QJsonObject table = list->property("intToStringTable").toJsonObject();
        const QVariant read = items.value(list->parent()->objectName().toInt()).readValue;
        const QString key = QString::number(read.toInt());
        if (!read.isValid() || !table.contains(key))
            continue;
        QCOMPARE(list->currentText(), table.value(key).toString());
        ++listsShown;
    }
    QVERIFY(listsShown > 0);
    QVERIFY(!editorsShowingAValue(shown).isEmpty());
}

void TestViewWindowCycle::selectionPageNotReadShowsNothing_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("page");
    QTest::newRow("VantrelX Data Log 1") << 0 << QString() << QStringLiteral("Data Log 1");
    QTest::newRow("VantrelX Data Log 4") << 0 << QString() << QStringLiteral("Data Log 4");
    QTest::newRow("VantrelX Custom Read") << 0 << QString() << QStringLiteral("Custom Read");
    QTest::newRow("VantrelM 6.15 Data Log 2") << 1 << QStringLiteral("6.15") << QStringLiteral("Data Log 2");
    QTest::newRow("OvriDC EV Data Log 1") << 2 << QString() << QStringLiteral("Data Log 1");
    QTest::newRow("OvriDC EV Custom Read") << 2 << QString() << QStringLiteral("Custom Read");
}

// A parameter-selection or data-log setting page opened while the meter is silent shows
// nothing as the meter's: no sector count, interval or time, no start mode, no space, and
// lists that take no choice. Opened again once the meter answers, it shows what the meter
// holds: the data log's sectors and interval, its parameter list chosen.
void TestViewWindowCycle::selectionPageNotReadShowsNothing()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    QFETCH(QString, page);
    MeterWindowFixture::Options o;
    o.family = family;
    o.firmware = firmware;
    o.rtu = true; // a silent meter on a serial line: its link stays as it was
    o.timeoutMs = 300;
    o.scanRateMs = 600000;
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(new ExportingViewWindow), qPrintable(fixture->errorText()));
    takeFixture();
    QVERIFY2(fixture->quietPage(), qPrintable(fixture->errorText()));
    const int kind = window->pageOrganizer()->getPageInfo(page).pageKind;
    QVERIFY(kind == PageKind::SettingPara || kind == PageKind::SettingDataLog);
    const bool dataLog = kind == PageKind::SettingDataLog;
    // The data log's first words: the used registers and the sectors, the interval.
    const int first = window->pageOrganizer()->getPageInfo(page).readBlocks.first().startAddress;

    QVERIFY(sim->dropOn());
    fixture->clearReports();
    window->generatePage(page);
    QCOMPARE(window->currentPageName(), page);
    QVERIFY(waitUntil([&]() { return !fixture->reports().isEmpty() && window->isBusy() == 0; }, 60000));
    QVERIFY(fixture->reports().first() != MeterWindowFixture::report(ViewRead));
    QWidget *shown = window->pageWidget();
    QVERIFY(shown->findChild<QWidget *>(QStringLiteral("rightTree")));
    QCOMPARE(shown->findChild<QSpinBox *>(QStringLiteral("sectorSpin")) != nullptr, dataLog);
    const QStringList notRead = selectionShowingAValue(shown);
    QVERIFY2(notRead.isEmpty(), qPrintable(QStringLiteral("shown as read: ") + notRead.join(QStringLiteral("; "))));

    // The meter answers again: the page opened anew shows what it holds.
    QVERIFY(sim->clearFaults());
    if (dataLog) {
        QVERIFY(sim->setRegisters(first, {0x0003, 15}));
    }
    QVERIFY2(fixture->openPage(QStringLiteral("Device Information"), false), qPrintable(fixture->errorText()));
    QVERIFY2(fixture->openPage(page, false), qPrintable(fixture->errorText()));
    shown = window->pageWidget();
    const QStringList read = selectionShowingAValue(shown);
    for (const char *name : {"leftTree", "rightTree", "addButton", "usedValueLabel", "remainValueLabel"})
        QVERIFY2(
            !read.filter(QRegularExpression(QStringLiteral("^") + QString::fromLatin1(name) + QStringLiteral(": ")))
                 .isEmpty(),
            qPrintable(read.join(QStringLiteral("; "))));
    QVERIFY(shown->findChild<QTreeView *>(QStringLiteral("leftTree"))->model()->rowCount() > 0);
    if (dataLog) {
        auto *sectors = shown->findChild<QSpinBox *>(QStringLiteral("sectorSpin"));
        auto *interval = shown->findChild<QSpinBox *>(QStringLiteral("intervalSpin"));
        QVERIFY(sectors && interval);
        QCOMPARE(sectors->value(), 3);
        QCOMPARE(sectors->text(), QStringLiteral("3"));
        QCOMPARE(interval->text(), QStringLiteral("15 min"));
    }
}

#include "tst_viewwindow_cycle.moc"
