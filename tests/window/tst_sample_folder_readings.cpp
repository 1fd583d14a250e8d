// A new user's first session: the program on the sample working folder, connected to
// the simulated VantrelX or VantrelM meter (PT 400/100, CTs 100/5, neutral 50/5). The
// reading pages show primary values in primary mode and the values read in secondary
// mode, a Wye 1LN meter shows its missing channels as "N / A", and independent wiring
// is switched on from its setting page.
#include "comm/RequestWorker.h"
#include "comm/ViewOperation.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "view/ViewUpdater.h"
#include "widgets/ProgramFonts.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// The simulated meter's transformer ratios: PT 400/100, CTs 100/5, neutral CT 50/5.
const float voltRatio = 4.0f, currentRatio = 20.0f, currentNRatio = 10.0f, powerRatio = 80.0f;

// Registers of the operating modes, the same in both families.
const int voltageWiringAddress = 0x1003, energyReadingAddress = 0x1019, realTimeReadingAddress = 0x101D;

// One value to check on a reading page: where it is shown and how the number read from the meter
// becomes the number displayed.
struct Reading
{
    const char *page;
    const char *key;
    // Not applied to rows with energy set, which is why those carry 1.0.
    float ratio;     // the primary ratio in primary mode
    // For example, 12.34 read from the meter is expected as "1234.0" in primary mode and as
    // "12.340" in secondary mode.
    bool energy;     // shown times 100 with one decimal in primary energy mode
    int family = -1; // the family whose page shows it; -1 both
};
// The neutral current has a different key in each family, so its two rows are each limited to one
// family; they use the neutral CT's ratio of 10, not the 20 of the phase CTs.
const Reading readings[] = {
    {"Real-Time Metering", "UA_1S", voltRatio, false},
    {"Real-Time Metering", "UAB_1S", voltRatio, false},
    {"Real-Time Metering", "IA_1S", currentRatio, false},
    {"Real-Time Metering", "IN_1S", currentNRatio, false, 0},
    {"Real-Time Metering", "IN_MEAS_MV4_1S", currentNRatio, false, 1},
    {"Real-Time Metering", "ITOTAL_MV4_1S", currentRatio, false, 1},
    {"Real-Time Metering", "PA_1S", powerRatio, false},
    {"Real-Time Metering", "S_1S", powerRatio, false},
    {"Real-Time Metering", "P_DMD_1S", powerRatio, false},
    {"High-Speed Metering", "UA_100MS", voltRatio, false},
    {"High-Speed Metering", "IB_100MS", currentRatio, false},
    {"High-Speed Metering", "Q_100MS", powerRatio, false},
    {"Real-Time Energy", "EP_IMP_1S", 1.0f, true},
    {"Real-Time Energy", "EQA_EXP_1S", 1.0f, true},
};

} // namespace

// Each test builds its own window and simulator through connectMeter, changes registers on the
// simulator, opens pages so that the window reads them, and then compares label texts with the
// values held by the Meter or with fixed texts.
class TestSampleFolderReadings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readingsScaleByMode_data();
    void readingsScaleByMode();
    void wye1lnHidesMissingChannels();
    void identityPagesNameTheirValues_data();
    void identityPagesNameTheirValues();
    void independentWiringSwitchedOn_data();
    void independentWiringSwitchedOn();

private:
    void connectMeter(int family, bool rtu);
    // Keys are resolved for the current family, so connectMeter has to run before this or any
    // helper that takes a key.
    int id(const char *key) const { return RegisterKeys::id(family, QString::fromLatin1(key)); }
    QLabel *valueLabel(const char *key) const;
    QString shown(const char *key) const;
    QVariant cached(const char *key) const;
    // Sets a mode register on the meter and lets the window read it, as after a change
    // made at the meter's own display.
    void setMode(int address, int value);
    void screenshot(const QString &name) const;

    std::unique_ptr<TestWorkFolder> folder;
    // Holds the simulator and the window of the running row; cleanup destroys it, so pointers
    // taken from it must not be kept between rows.
    std::unique_ptr<MeterWindowFixture> fixture;
    MessageBoxAnswerer answerer;
    // Set by connectMeter and read by id(); a stale value would look up the keys of the other
    // family.
    int family = 0;
};

void TestSampleFolderReadings::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    // Has to come before the first window is made, since checkWidgetsFit and the screenshots
    // depend on the font sizes.
    installProgramFonts(); // the fonts the program draws, so the pages fit as a user sees them
    answerer.start();
}

// Qt Test calls this after every row, a failed one too, so register changes made on one simulator
// do not reach the next row.
void TestSampleFolderReadings::cleanup() { fixture.reset(); }

// A failing QVERIFY2 in here returns from this method only, so each caller checks
// QTest::currentTestFailed() before it touches the window.
void TestSampleFolderReadings::connectMeter(int meterFamily, bool rtu)
{
    family = meterFamily;
    MeterWindowFixture::Options o;
    o.family = meterFamily;
    o.firmware = QStringLiteral("6.15");
    o.serial = QStringLiteral("SIMS000027");
    o.rtu = rtu;
    o.windowSize = QSize(1280, 800);
    fixture.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(fixture->start(), qPrintable(fixture->errorText()));
}

// An item's container has the register id as its object name, and the label inside it is called
// "value". Gives null when there is no page, no such item, or an item without such a label.
QLabel *TestSampleFolderReadings::valueLabel(const char *key) const
{
    QWidget *page = fixture->window()->pageWidget();
    QWidget *container = page ? page->findChild<QWidget *>(QString::number(id(key))) : nullptr;
    return container ? container->findChild<QLabel *>(QStringLiteral("value")) : nullptr;
}

// For an absent item the result is a text that names the key, so a failed comparison tells which
// item was missing.
QString TestSampleFolderReadings::shown(const char *key) const
{
    QLabel *label = valueLabel(key);
    return label ? label->text() : QStringLiteral("<no item %1>").arg(QString::fromLatin1(key));
}

// Gives the value the Meter holds, before any ratio is applied for display, and an invalid
// QVariant if the registry has no meter under this key.
QVariant TestSampleFolderReadings::cached(const char *key) const
{
    Meter *meter = MeterRegistry::instance()->meter(fixture->key());
    return meter ? meter->values().value(id(key)) : QVariant();
}

void TestSampleFolderReadings::setMode(int address, int value)
{
    // Changing the simulator alone does not tell the window anything; opening the General page
    // afterwards makes it read the new mode.
    QVERIFY(fixture->sim()->setRegisters(address, {quint16(value)}));
    QVERIFY2(fixture->openPage(QStringLiteral("General"), false), qPrintable(fixture->errorText()));
}

void TestSampleFolderReadings::screenshot(const QString &name) const
{
    // The environment variable wins over the directory compiled in under the same name.
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
    QDir().mkpath(dir);
    QTest::qWait(300); // the labels the fill just wrote take their sizes
    // The picture is for looking at only: no test compares it, and the result of save is not
    // checked.
    fixture->window()->grab().save(dir + QStringLiteral("/sample-folder-") + name + QStringLiteral(".png"));
}

void TestSampleFolderReadings::readingsScaleByMode_data()
{
    QTest::addColumn<int>("meterFamily");
    QTest::addColumn<bool>("rtu");
    QTest::newRow("VantrelX tcp") << 0 << false;
    QTest::newRow("VantrelX rtu") << 0 << true;
    QTest::newRow("VantrelM tcp") << 1 << false;
}

void TestSampleFolderReadings::readingsScaleByMode()
{
    QFETCH(int, meterFamily);
    QFETCH(bool, rtu);
    connectMeter(meterFamily, rtu);
    // Without this return the lines below would go on with a window that may not have started.
    if (QTest::currentTestFailed())
        return;
    const QString prefix = QStringLiteral("%1-%2-").arg(meterFamily == 0 ? "vantrelx" : "vantrelm",
                                                        rtu ? "rtu" : "tcp");
    // The meter's modes agree: independent wiring supported and off, so the first
    // reading page opens without the independent-wiring warning.
    const MeterMode mode = fixture->window()->viewUpdater()->meterMode();
    QCOMPARE(mode.independentUnsupported, 0);
    QCOMPARE(mode.independentOff, 1);
    QCOMPARE(fixture->window()->currentPageName(), QStringLiteral("Real-Time Metering"));
    const auto *warning = fixture->window()->messageBox()->findChild<QLabel *>(QStringLiteral("msg_label"));
    // The label may not exist if the box has shown nothing yet, and that counts as no warning.
    QVERIFY(!warning || warning->text() != QLatin1String(ViewWindow::independentWarningText));

    // The primary pass has to come first: it relies on the modes the simulator starts with, and
    // the secondary pass changes them for the rest of the row.
    for (bool primary : {true, false}) {
        if (!primary) {
            // In both registers 1 selects secondary values; real-time readings and energies have
            // separate modes, so both are switched.
            setMode(realTimeReadingAddress, 1);
            setMode(energyReadingAddress, 1);
        }
        QString openPage;
        for (const Reading &r : readings) {
            // Skips a value that only the other family's page shows.
            if (r.family >= 0 && r.family != meterFamily)
                continue;
            if (openPage != QLatin1String(r.page)) {
                openPage = QString::fromLatin1(r.page);
                QVERIFY2(fixture->openPage(openPage), qPrintable(fixture->errorText()));
                screenshot(prefix + (primary ? "primary-" : "secondary-") + openPage.replace(' ', '_'));
            }
            const QVariant value = cached(r.key);
            // A key that was never read gives an invalid variant, which toFloat would turn into 0;
            // the type check stops that from passing as a reading.
            QVERIFY2(value.userType() == QMetaType::Float || value.userType() == QMetaType::Double, r.key);
            float x = value.toFloat();
            int decimals = 3;
            // For example, 100.0 read for UA_1S becomes 400.0 with the voltage ratio 4, and the
            // label has to say "400.000".
            if (primary && !r.energy)
                x *= r.ratio;
            if (primary && r.energy) {
                x *= 100.0f;
                decimals = 1;
            }
            // This comparison also fails for an absent item, so the next line does not call
            // isEnabled on a null label.
            QCOMPARE(shown(r.key), QString::number(double(x), 'f', decimals));
            QVERIFY(valueLabel(r.key)->isEnabled());
        }
    }
}

void TestSampleFolderReadings::wye1lnHidesMissingChannels()
{
    connectMeter(0, false);
    if (QTest::currentTestFailed())
        return;
    setMode(voltageWiringAddress, 1); // Wye 1LN
    QVERIFY2(fixture->openPage(QStringLiteral("Real-Time Metering")), qPrintable(fixture->errorText()));
    // With one phase to neutral wired, phases B and C and the line-to-line voltages have no
    // source, so voltages, current, powers and power factor are sampled here.
    for (const char *missing : {"UB_1S", "UC_1S", "UAB_1S", "UBC_1S", "IB_1S", "PB_1S", "QC_1S", "PFB_1S"}) {
        QCOMPARE(shown(missing), QStringLiteral("N / A"));
        QVERIFY2(!valueLabel(missing)->isEnabled(), missing);
    }
    // Only the wiring mode was changed, so UA is still shown as a primary value, four times the
    // value read.
    const float ua = cached("UA_1S").toFloat() * voltRatio;
    QCOMPARE(shown("UA_1S"), QString::number(double(ua), 'f', 3));
    // Phase A, the neutral current, the average and the total must stay available, or the page
    // would be hiding too much.
    for (const char *present : {"IA_1S", "IN_1S", "UAVG_1S", "P_1S"})
        QVERIFY2(valueLabel(present)->isEnabled() && shown(present) != QLatin1String("N / A"), present);
    screenshot(QStringLiteral("vantrelx-wye-1ln-real-time-metering"));
    // Checked in this state because "N / A" and disabled labels replace the usual numbers; each
    // widget that does not fit adds a line to the failure text.
    const QStringList unfit = checkWidgetsFit(fixture->window()->pageWidget());
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
}

void TestSampleFolderReadings::identityPagesNameTheirValues_data()
{
    QTest::addColumn<int>("meterFamily");
    QTest::newRow("VantrelX") << 0;
    QTest::newRow("VantrelM") << 1;
}

// The CT specification and the module slots by their names, the items of the slots by
// whether a module is fitted, the module status bits each on its own.
void TestSampleFolderReadings::identityPagesNameTheirValues()
{
    QFETCH(int, meterFamily);
    connectMeter(meterFamily, false);
    if (QTest::currentTestFailed())
        return;
    const QString prefix = meterFamily == 0 ? QStringLiteral("vantrelx-") : QStringLiteral("vantrelm-");
    // The four zeros fill 0xF009 to 0xF00C and end just before IO21's model at 0xF00D. The
    // registers are set before the page is opened, so that its read picks them up.
    QVERIFY(fixture->sim()->setRegisters(0xF009, {0, 0, 0, 0})); // slot IO11 empty: no model, no versions
    // Two ASCII characters in one register, high byte first: 0x32 is "2" and 0x31 is "1". The page
    // is expected to show the name for this code, not the code.
    QVERIFY(fixture->sim()->setRegisters(0xF00D, {0x3231}));     // IO21_MODEL "21"
    // 0x0013 is binary 010011, so bits 0, 1 and 4 are set; counted from bit 0 the modules are
    // IO11, IO21, IO31, IO12, IO22, IO32.
    QVERIFY(fixture->sim()->setRegisters(0x1036, {0x0013}));     // modules IO11, IO21 and IO22 report
    QVERIFY2(fixture->openPage(QStringLiteral("Device Information"), false), qPrintable(fixture->errorText()));
    QCOMPARE(shown("CT2_SPEC"), QStringLiteral("5 A"));
    QCOMPARE(shown("IO11_MODEL"), QStringLiteral("None"));
    QCOMPARE(shown("IO21_MODEL"), QStringLiteral("MDX-IO2"));
    screenshot(prefix + QStringLiteral("device-information"));

    // Readings and commands of an empty slot are unavailable, those of a fitted one not.
    QVERIFY2(fixture->openPage(QStringLiteral("I/O Module 1 Reading")), qPrintable(fixture->errorText()));
    QCOMPARE(shown("IO11_DI1_COUNT"), QStringLiteral("N / A"));
    QVERIFY(!valueLabel("IO11_DI1_STATE")->isEnabled());
    QVERIFY(valueLabel("IO21_DI1_COUNT")->isEnabled());
    QVERIFY(shown("IO21_DI1_COUNT") != QLatin1String("N / A"));
    // A command item is found by its register id like a reading, but holds a button called
    // "clearButton"; gives null when the item or the button is absent.
    const auto button = [this](const char *key) {
        QWidget *container = fixture->window()->pageWidget()->findChild<QWidget *>(QString::number(id(key)));
        return container ? container->findChild<QPushButton *>(QStringLiteral("clearButton")) : nullptr;
    };
    // The button has to exist and be disabled; a command left out of the page would not do.
    QVERIFY(button("IO11_RO1_CONTROL") && !button("IO11_RO1_CONTROL")->isEnabled());
    screenshot(prefix + QStringLiteral("io-module-1-reading"));
    // Greyed out, the captions keep the font their cells were drawn for.
    const QStringList unfit = checkWidgetsFit(fixture->window()->pageWidget());
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));

    QVERIFY2(fixture->openPage(QStringLiteral("System Status")), qPrintable(fixture->errorText()));
    // Listed in bit order, so the texts can be read against 0x0013. IO11 is ON although its model
    // is empty: the status follows its bit, not the fitted model.
    const QStringList states = {shown("IO11_STATUS"), shown("IO21_STATUS"), shown("IO31_STATUS"),
                                shown("IO12_STATUS"), shown("IO22_STATUS"), shown("IO32_STATUS")};
    QCOMPARE(states, (QStringList{"ON", "ON", "OFF", "OFF", "ON", "OFF"}));
    screenshot(prefix + QStringLiteral("system-status"));

    QVERIFY2(fixture->openPage(QStringLiteral("General"), false), qPrintable(fixture->errorText()));
    screenshot(prefix + QStringLiteral("general"));
}

void TestSampleFolderReadings::independentWiringSwitchedOn_data()
{
    QTest::addColumn<int>("meterFamily");
    QTest::newRow("VantrelX") << 0;
    QTest::newRow("VantrelM") << 1;
}

void TestSampleFolderReadings::independentWiringSwitchedOn()
{
    QFETCH(int, meterFamily);
    connectMeter(meterFamily, false);
    if (QTest::currentTestFailed())
        return;
    const QString prefix = meterFamily == 0 ? QStringLiteral("vantrelx-") : QStringLiteral("vantrelm-");
    ViewWindow *window = fixture->window();
    // Calibrated for it and switched off: its setting page is in the tree, its readings not.
    QCOMPARE(window->viewUpdater()->meterMode().independentUnsupported, 0);
    QCOMPARE(window->viewUpdater()->meterMode().independentOff, 1);
    // Looks for an exact title among the top-level rows of the reading tree; match does not
    // descend into child rows without MatchRecursive.
    const auto readingTreeHolds = [window](const QString &title) {
        auto *tree = window->findChild<QTreeView *>(QStringLiteral("reading_tree"));
        return tree
            && !tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly).isEmpty();
    };
    QVERIFY(!readingTreeHolds(QStringLiteral("Independent Wiring Reading")));
    QVERIFY(fixture->openTreePage("setting_tree", QStringLiteral("Independent Wiring")));
    QVERIFY(fixture->waitUntilIdle());

    QWidget *container = window->pageWidget()->findChild<QWidget *>(QString::number(id("INDEPENDENT_ENABLE")));
    auto *group = container ? container->findChild<QButtonGroup *>(QStringLiteral("value")) : nullptr;
    QVERIFY(group);
    QCOMPARE(group->buttons().size(), 2);
    // Id 0 is the disabled choice and 1 is Enable; checkedId would be -1 if neither were checked,
    // as on a page not filled yet.
    QCOMPARE(group->checkedId(), 0);
    QCOMPARE(group->button(1)->text(), QStringLiteral("Enable"));
    screenshot(prefix + QStringLiteral("independent-wiring-off"));

    // The position in the request log from which the writes of this update are counted; requests
    // of the earlier page reads lie before it.
    const int mark = fixture->sim()->requests().size();
    // Old reports are dropped before the click, so that the ViewUpdate report awaited below can
    // only come from this update.
    fixture->clearReports();
    group->button(1)->click();
    window->pageWidget()->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(MeterWindowFixture::report(ViewUpdate)); }, 15000));
    // The switch and the modes it implies, each written and read back.
    const QVector<SimRequest> since = fixture->sim()->requestsSince(mark);
    // Address and value of each expected write. The update leaves energies at 0, primary, and
    // real-time readings at 1, secondary, even though only the enable switch was clicked.
    for (const auto &write :
         QVector<QPair<int, int>>{{0x142F, 1}, {0x1027, 1}, {energyReadingAddress, 0}, {realTimeReadingAddress, 1}}) {
        const QVector<SimRequest> writes = fixture->sim()->writesSince(mark, write.first);
        // Exactly one write per address: a repeated write fails here, and so does a missing one,
        // before first() is called on an empty list.
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().data, hexWords({write.second}));
        const int at = since.indexOf(writes.first());
        // The request right after the write must be function code 3, read holding registers, for
        // the same single register. If the write was the last request, value() gives a default
        // SimRequest and the comparison fails instead of reading past the end.
        QCOMPARE(since.value(at + 1), (SimRequest{3, write.first, 1, {}}));
    }
    QVERIFY(fixture->waitUntilIdle());
    QCOMPARE(window->viewUpdater()->meterMode().independentOff, 0);
    // Looked up afresh, since the pointers from before the update would dangle if the page had
    // been rebuilt.
    container = window->pageWidget()->findChild<QWidget *>(QString::number(id("INDEPENDENT_ENABLE")));
    group = container ? container->findChild<QButtonGroup *>(QStringLiteral("value")) : nullptr;
    QVERIFY(group);
    // The button may follow the meter's answer a little later, so its state is awaited, not read
    // at once.
    QVERIFY(waitUntil([group]() { return group->checkedId() == 1; }, 5000));
    // The reverse of the check before the update: the reading page enters the tree without the
    // window being reopened.
    QVERIFY(readingTreeHolds(QStringLiteral("Independent Wiring Reading")));
    screenshot(prefix + QStringLiteral("independent-wiring-on"));

    // The reading pages name the voltage channel of each input and the summations.
    QVERIFY2(fixture->openPage(QStringLiteral("Independent Wiring Real-Time")), qPrintable(fixture->errorText()));
    const QWidget *status = window->pageWidget()->findChild<QWidget *>(QString::number(id("V_ID_IA")));
    QVERIFY(status);
    QCOMPARE(status->findChild<QLabel *>(QStringLiteral("name"))->text(), QStringLiteral("Input Channel 1"));
    // Which voltage channel is assigned depends on the meter's registers, so the text only has to
    // be there; the name is compared exactly.
    QVERIFY(!status->findChild<QLabel *>(QStringLiteral("value"))->text().isEmpty());
    const QWidget *summation = window->pageWidget()->findChild<QWidget *>(QString::number(id("SUMMATION1_CHA")));
    QVERIFY(summation);
    QCOMPARE(summation->findChild<QLabel *>(QStringLiteral("name"))->text(), QStringLiteral("Summation 1"));
    screenshot(prefix + QStringLiteral("independent-wiring-real-time"));
}

QTEST_MAIN(TestSampleFolderReadings)
#include "tst_sample_folder_readings.moc"
