/*
 * Tests choosing meter values into a fixed number of register slots, first on pages built without
 * a meter, then through a meter window connected to a simulator. The offline tests build a page
 * from an organizer, load values through a ViewUpdater, choose catalogue rows and compare the
 * edited values that result. The simulator tests set registers first, open the page, choose, press
 * the update button, then compare the recorded writes and the page read back. They share the
 * fixture, its borrowed pointers and the message box answerer, which connectMeter() sets up and
 * cleanup() takes down after each run.
 */
#include "meter/FamilyDescriptor.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "templates/SettingDataLogTemplate.h"
#include "templates/SettingParaTemplate.h"
#include "view/ViewUpdater.h"
#include "support/SelectionPageActions.h"
#include "widgets/ParaTreeView.h"
#include "window/ViewWindow.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>
#include <memory>

using K = VantrelXV3ModbusDefs;

namespace {

void screenshot(QWidget *window, const QString &name)
{
    // save() creates no folders, so the path is made first. Its result is not checked: a picture
    // that cannot be written leaves the test result as it is.
    QDir().mkpath(QStringLiteral(QV_ARTIFACT_DIR));
    window->grab().save(QStringLiteral(QV_ARTIFACT_DIR) + QStringLiteral("/vantrelx-") + name + QStringLiteral(".png"));
}

// A selection page as the meter window builds it: the template of its kind (2 the
// parameter selection, else the data-log setting) in a page area with a view updater.
struct BuiltSelectionPage
{
    BuiltSelectionPage(CommonOrganizer *organizer, const QString &page, int kind)
    {
        if (kind == 2)
            pageTemplate.reset(new SettingParaTemplate);
        else
            pageTemplate.reset(new SettingDataLogTemplate);
        updater->setItemInfoMap(pageTemplate->generatePage(area, page, organizer));
    }

    // Must stay the first member: area and updater are initialised from its address, in
    // declaration order. As the parent widget it also owns area, which is why a raw pointer is
    // enough there. Members are destroyed in reverse, so the template goes before the window.
    QWidget window;
    QWidget *area = new QWidget(&window);
    ViewUpdater *updater = new ViewUpdater(&window, area, 0);
    std::unique_ptr<CommonTemplate> pageTemplate;
};

} // namespace

// The VantrelX selection pages: what a choice composes on "Custom Read", and the
// Custom Read and data-log updates against the simulated VantrelX meter, with
// their read-back and the captions handed to the data-log reading.
class TestVantrelXSelectionPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void customReadComposition();
    void spaceIsNeverExceeded_data();
    void spaceIsNeverExceeded();
    void thdPairsTakeTheCatalogueAddresses_data();
    void thdPairsTakeTheCatalogueAddresses();
    void customReadAgainstMeter();
    void dataLogAgainstMeter_data();
    void dataLogAgainstMeter();

private:
    // Kept out of the private slots because QtTest would otherwise run it as a test of its own.
    void connectMeter();

    // Declared before the fixture, which is built on it, so that at destruction the fixture goes
    // first.
    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> fixture;
    // What the fixture holds, by short names.
    SimulatedMeter *sim = nullptr;
    ViewWindow *window = nullptr;
    MessageBoxAnswerer answerer;
};

void TestVantrelXSelectionPages::initTestCase()
{
    // A failed check in initTestCase() makes QtTest skip the test functions, so none of them runs
    // without the work folder.
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
}

void TestVantrelXSelectionPages::cleanup()
{
    // QtTest calls this after every test function and every data row, also after a failed one. The
    // two raw pointers lead into the fixture and are cleared with it, so the next run cannot reach
    // a destroyed window. After the offline tests the fixture is already null and reset() does
    // nothing.
    answerer.stop();
    fixture.reset();
    sim = nullptr;
    window = nullptr;
}

void TestVantrelXSelectionPages::customReadComposition()
{
    VantrelXV3Organizer organizer;
    QCOMPARE(organizer.organize(QStringLiteral("6.00")), 0);
    QWidget window;
    auto *area = new QWidget(&window);
    auto *updater = new ViewUpdater(&window, area, 0);
    SettingParaTemplate tmpl;
    updater->setItemInfoMap(tmpl.generatePage(area, QStringLiteral("Custom Read"), &organizer));
    QVector<ModbusValuePair> values;
    // Only the size word starts with a number; the slots start as null variants. The later check
    // that slot 4 equals 0 therefore also shows that composing a choice fills the unused slots
    // with zeros.
    for (int id : organizer.getPageEnumVec(QStringLiteral("Custom Read")))
        values.append({id, id == K::CUSTOM_SET_BYTE ? QVariant(0) : QVariant()});
    updater->updatePage(QStringLiteral("Custom Read"), values, 2, area);
    updater->trackPage(values, 2, area);
    auto edited = [updater](int id) { return updater->itemInfoMap().value(id).editedValue; };

    // An integer value, then a float one.
    chooseSelectionRows(area, 1, {0});
    // The second argument is the class index in the catalogue, the third the rows within it. Class
    // 1 was chosen first, so its register 0x3200 takes slot 1, and the float value follows with
    // 0x4000 and 0x4001: slots are filled in the order of choosing, not of the catalogue.
    chooseSelectionRows(area, 0, {0});
    QCOMPARE(chosenSelectionIds(area), (QVector<int>{K::FREQ_INT_100MS, K::FREQ_1S}));
    // The size word counts bytes, two for each used slot: 1 + 2 registers give 3 slots and so 6.
    QCOMPARE(edited(K::CUSTOM_SET_BYTE), QVariant(6));
    QCOMPARE(edited(K::CUSTOM_SET_1), QVariant(0x3200));
    QCOMPARE(edited(K::CUSTOM_SET_2), QVariant(0x4000));
    QCOMPARE(edited(K::CUSTOM_SET_3), QVariant(0x4001));
    QCOMPARE(edited(K::CUSTOM_SET_4), QVariant(0));
    // The whole table as hex text: size word 0006, three used slots and 29 empty ones, 33 words in
    // all. Upper case is forced because the digits matter here, not their case.
    QCOMPARE(edited(K::CUSTOM_WRITE_ALL).toString().toUpper(),
             QStringLiteral("0006320040004001") + QStringLiteral("0000").repeated(29));
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("usedValueLabel"))->text(), QStringLiteral("3"));
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("remainValueLabel"))->text(), QStringLiteral("29"));

    // Sixteen two-register values fill the 32 slots.
    area->findChild<QPushButton *>(QStringLiteral("clearParaButton"))->click();
    QVector<int> sixteen;
    for (int r = 0; r < 16; ++r)
        sixteen << r;
    chooseSelectionRows(area, 0, sixteen);
    QCOMPARE(chosenSelectionIds(area).size(), 16);
    // 16 values of 2 registers use 32 slots, or 64 bytes, which is the 0040 at the start of the
    // text. The slots run on from 0x4000, so the last one holds 0x4000 + 31 = 0x401F.
    QCOMPARE(edited(K::CUSTOM_SET_BYTE), QVariant(64));
    QCOMPARE(edited(K::CUSTOM_SET_32), QVariant(0x401F));
    const QString full = edited(K::CUSTOM_WRITE_ALL).toString();
    // 33 words of 4 hex digits each.
    QCOMPARE(full.length(), 132);
    QVERIFY(full.toUpper().startsWith(QStringLiteral("004040004001")));
    QVERIFY(!full.endsWith(QStringLiteral("0000")));
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("remainValueLabel"))->text(), QStringLiteral("0"));

    // One more is refused with the warning and changes nothing.
    QString seen;
    // Armed before the choice, since it is the choice that brings up the box. The text arrives in
    // seen as kind and message joined by a bar.
    closeNextMessageBox(&seen);
    chooseSelectionRows(area, 0, {0});
    QTRY_COMPARE(seen, QStringLiteral("Warning|Space is Not Enough!"));
    QCOMPARE(chosenSelectionIds(area).size(), 16);
    QCOMPARE(edited(K::CUSTOM_WRITE_ALL).toString(), full);
    QCOMPARE(edited(K::CUSTOM_SET_BYTE), QVariant(64));
}

void TestVantrelXSelectionPages::spaceIsNeverExceeded_data()
{
    // maxSpace is counted in registers, not in values. widthOneClass is the index of a class with
    // one-register values; it differs between the pages because their catalogues do, so a change
    // in the class order has to be followed here.
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("maxSpace");
    QTest::addColumn<int>("widthOneClass"); // "THD"
    QTest::newRow("Custom Read") << QStringLiteral("Custom Read") << 32 << 5;
    QTest::newRow("Data Log 1") << QStringLiteral("Data Log 1") << 114 << 3;
    QTest::newRow("Data Log 4") << QStringLiteral("Data Log 4") << 38 << 1;
}

void TestVantrelXSelectionPages::spaceIsNeverExceeded()
{
    QFETCH(QString, page);
    QFETCH(int, maxSpace);
    QFETCH(int, widthOneClass);
    VantrelXV3Organizer organizer;
    QCOMPARE(organizer.organize(QStringLiteral("6.00")), 0);
    const int kind = organizer.getPageInfo(page).pageKind;
    BuiltSelectionPage built(&organizer, page, kind);
    QWidget *area = built.area;
    ViewUpdater *updater = built.updater;
    QVector<ModbusValuePair> values;
    for (int id : organizer.getPageEnumVec(page))
        values.append({id, QVariant(0)});
    updater->updatePage(page, values, kind, area);
    updater->trackPage(values, kind, area);

    // Two-register values, class by class from the first, until the space is full.
    const QVector<ParaCatalogueClass> catalogue = kind == 2 ? organizer.getParaSelect(page).catalogue
                                                            : organizer.getDataLogSelect(page).catalogue;
    int used = 0;
    // The inner loop advances the row and the used space together, so it can stop in the middle of
    // a class. With a space of 38 it collects 19 rows in total, carrying on in the next suitable
    // class when one runs out. All three limits are even, so steps of 2 land exactly on them.
    for (int c = 0; c < catalogue.size() && used < maxSpace; ++c) {
        // The width of the first entry stands for the whole class; classes that begin with a
        // one-register value are passed over.
        if (catalogue.at(c).entries.first().width != 2)
            continue;
        QVector<int> rows;
        for (int r = 0; r < catalogue.at(c).entries.size() && used < maxSpace; ++r, used += 2)
            rows << r;
        chooseSelectionRows(area, c, rows);
    }
    // Guards the checks below: a catalogue with too few two-register values would leave space
    // free, and the refusal could not be tested.
    QCOMPARE(used, maxSpace);
    auto *right = area->findChild<ParaTreeView *>(QStringLiteral("rightTree"));
    QCOMPARE(right->usedSpace(), maxSpace);
    QCOMPARE(chosenSelectionIds(area).size(), maxSpace / 2);
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("remainValueLabel"))->text(), QStringLiteral("0"));
    // Kept to prove that the refused choice leaves every edited value of the page as it was, not
    // just the selection.
    const ItemInfoMap before = updater->itemInfoMap();

    // Not even one more register fits.
    QString seen;
    closeNextMessageBox(&seen);
    chooseSelectionRows(area, widthOneClass, {0});
    QTRY_COMPARE(seen, QStringLiteral("Warning|Space is Not Enough!"));
    QCOMPARE(right->usedSpace(), maxSpace);
    QCOMPARE(chosenSelectionIds(area).size(), maxSpace / 2);
    const ItemInfoMap after = updater->itemInfoMap();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()).editedValue, it.value().editedValue);
}

void TestVantrelXSelectionPages::thdPairsTakeTheCatalogueAddresses_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("page");
    // Both selection kinds appear for both families. The fields are plain C strings so that they
    // can go straight into the formatted row name, such as "VantrelX 6.15 Data Log 4", and they
    // become QString only as test data.
    const struct
    {
        int family;
        const char *firmware, *page;
    } cases[] = {
        {0, "6.00", "Custom Read"}, {0, "6.08", "Data Log 1"},  {0, "6.13", "Data Log 4"},  {0, "6.15", "Custom Read"},
        {0, "6.15", "Data Log 3"},  {0, "6.15", "Data Log 4"},  {1, "6.00", "Custom Read"}, {1, "6.00", "Data Log 2"},
        {1, "6.00", "Data Log 4"},  {1, "6.15", "Custom Read"}, {1, "6.15", "Data Log 1"},  {1, "6.15", "Data Log 4"},
    };
    for (const auto &c : cases)
        QTest::addRow("%s %s %s", c.family == 0 ? "VantrelX" : "VantrelM", c.firmware, c.page)
            << c.family << QString::fromLatin1(c.firmware) << QString::fromLatin1(c.page);
}

// The selection slots hold the catalogue's THFF/FACT addresses, which are the
// register map's exchanged: a choice writes them, and a meter's list is read
// back by them.
void TestVantrelXSelectionPages::thdPairsTakeTheCatalogueAddresses()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    QFETCH(QString, page);
    const FamilyDescriptor *descriptor = FamilyRegistry::find(family);
    QVERIFY(descriptor && descriptor->createOrganizer);
    std::unique_ptr<CommonOrganizer> organizer(descriptor->createOrganizer(firmware));
    QVERIFY(organizer);
    const int kind = organizer->getPageInfo(page).pageKind;
    const ParaSelectDefinition definition = kind == 2 ? organizer->getParaSelect(page)
                                                      : organizer->getDataLogSelect(page);
    // Found by name because the index of the class depends on the page. The check after the loop
    // stops the test before -1 could be used as an index.
    int thdClass = -1;
    for (int c = 0; c < definition.catalogue.size(); ++c) {
        if (definition.catalogue.at(c).className == QLatin1String("THD"))
            thdClass = c;
    }
    QVERIFY(thdClass >= 0);
    // Turns a register id into its row in the THD class, which is what chooseSelectionRows()
    // takes. An id missing from the class gives -1.
    auto rowOf = [&definition, thdClass](int key) {
        const QVector<ParaCatalogueEntry> &entries = definition.catalogue.at(thdClass).entries;
        for (int r = 0; r < entries.size(); ++r) {
            if (entries.at(r).registerId == key)
                return r;
        }
        return -1;
    };

    BuiltSelectionPage built(organizer.get(), page, kind);
    QWidget *area = built.area;
    ViewUpdater *updater = built.updater;
    const QVector<int> ids = organizer->getPageEnumVec(page);
    // "Custom Read" starts with its size word, a data log with its slots.
    const int firstSlot = kind == 2 ? 1 : 0;
    // Lays slot values over the page's ids in order and fills the rest with 0. On "Custom Read" id
    // 0 falls on slot -1 and then gets the size word, 2 bytes for each slot before the first 0.
    // The list must therefore contain a 0: without one indexOf() returns -1 and the size word
    // becomes -2.
    auto pageValues = [&ids, firstSlot](const QVector<int> &slotValues) {
        QVector<ModbusValuePair> values;
        for (int i = 0; i < ids.size(); ++i) {
            const int slot = i - firstSlot;
            values.append({ids.at(i), QVariant(slot >= 0 && slot < slotValues.size() ? slotValues.at(slot) : 0)});
        }
        if (firstSlot == 1)
            values[0].second = QVariant(int(2 * slotValues.indexOf(0)));
        return values;
    };
    const QVector<ModbusValuePair> empty = pageValues({0});
    updater->updatePage(page, empty, kind, area);
    updater->trackPage(empty, kind, area);

    // Choosing V1 THFF and V3 FACT writes 0x4082 and 0x40C7.
    chooseSelectionRows(area, thdClass, {rowOf(K::THD_V1_THFF_3S), rowOf(K::THD_V3_FACT_3S)});
    QCOMPARE(chosenSelectionIds(area), (QVector<int>{K::THD_V1_THFF_3S, K::THD_V3_FACT_3S}));
    // Takes a slot number counted from 0 and skips the size word where the page has one, so the
    // same checks serve both kinds of page.
    auto edited = [&](int slot) { return updater->itemInfoMap().value(ids.at(firstSlot + slot)).editedValue; };
    QCOMPARE(edited(0), QVariant(0x4082));
    QCOMPARE(edited(1), QVariant(0x40C7));
    QCOMPARE(edited(2), QVariant(0));

    // A meter's list of FREQ_1S, 0x4082, 0x4083, 0x40A4: THFF, FACT, THFF.
    const QVector<ModbusValuePair> meter = pageValues({0x4000, 0x4001, 0x4082, 0x4083, 0x40A4, 0, 0x4002});
    // The first 0 is at index 5, so "Custom Read" gets the size word 10, while a data log has only
    // the 0 itself to end the list. The 0x4002 behind it must not turn up as a chosen value.
    // FREQ_1S takes two slots, so five used slots give four ids.
    updater->updatePage(page, meter, kind, area);
    QCOMPARE(chosenSelectionIds(area),
             (QVector<int>{K::FREQ_1S, K::THD_V1_THFF_3S, K::THD_V1_FACT_3S, K::THD_V2_THFF_3S}));
    // Two registers for FREQ_1S and one for each of the three THD values.
    QCOMPARE(area->findChild<ParaTreeView *>(QStringLiteral("leftTree"))->usedSpace(), 5);
}

void TestVantrelXSelectionPages::connectMeter()
{
    // The answerer has to run before start(), which may already bring up boxes. The pointers are
    // taken before the check, because a failing QVERIFY2 returns at once. That return leaves only
    // this function, so callers must test currentTestFailed() themselves.
    MeterWindowFixture::Options o;
    o.family = 0;
    fixture.reset(new MeterWindowFixture(*folder, o));
    // Every question is answered with yes, every warning closed.
    answerer.start();
    const bool started = fixture->start();
    sim = fixture->sim();
    window = fixture->window();
    QVERIFY2(started, qPrintable(fixture->errorText()));
}

void TestVantrelXSelectionPages::customReadAgainstMeter()
{
    connectMeter();
    if (QTest::currentTestFailed())
        return;
    // The size word and 32 slots, all zero, so the page opens with nothing chosen and the later
    // write depends only on the choices made here.
    QVERIFY(sim->setRegisters(0x6B00, QVector<quint16>(33, 0)));
    fixture->clearReports();
    window->generatePage(QStringLiteral("Custom Read"));
    // Reports are cleared before each action that is waited for, so an earlier 0 cannot end the
    // wait too soon. The window must also be idle before the page is used.
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    QWidget *page = window->pageWidget();
    QVERIFY(waitUntil([page]() { return page->findChild<ParaTreeView *>(QStringLiteral("leftTree")); }, 5000));
    QTest::qWait(200);

    chooseSelectionRows(page, 1, {0});
    chooseSelectionRows(page, 0, {0});
    // Remembers how many requests there were, so that writesSince() leaves out the traffic from
    // opening the page.
    const int mark = sim->requests().size();
    fixture->clearReports();
    page->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(400); }, 15000));

    // One write of the whole table.
    const QVector<SimRequest> writes = sim->writesSince(mark);
    QCOMPARE(writes.size(), 1);
    // 16 is the Modbus function Write Multiple Registers. The written words are compared
    // separately in the next check.
    QCOMPARE(writes.first(), (SimRequest{16, 0x6B00, 33, QString()}));
    QCOMPARE(writes.first().data, hexWords({6, 0x3200, 0x4000, 0x4001}, 33));

    // The page is read anew and shows the choice from the meter.
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    // Fetched again after the new read instead of relying on the pointer taken before the update.
    page = window->pageWidget();
    QVERIFY(waitUntil(
        [page]() {
            return chosenSelectionIds(page) == QVector<int>{K::FREQ_INT_100MS, K::FREQ_1S};
        },
        5000));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("usedValueLabel"))->text(), QStringLiteral("3"));
    screenshot(window, QStringLiteral("custom-read"));
}

void TestVantrelXSelectionPages::dataLogAgainstMeter_data()
{
    // settings and timing are the start addresses of two register blocks. The settings block has
    // maxSpace + 2 registers: for log 1 that is 116, from 0x1100 to 0x1173. The timing block
    // starts only at 0x11B2, so the two do not adjoin and cannot share one write. thdClass is the
    // class index in that log's catalogue.
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("settings");
    QTest::addColumn<int>("timing");
    QTest::addColumn<int>("maxSpace");
    QTest::addColumn<int>("thdClass");
    QTest::newRow("Data Log 1") << 1 << 0x1100 << 0x11B2 << 114 << 3;
    QTest::newRow("Data Log 4") << 4 << 0x1500 << 0x15B2 << 38 << 1;
}

void TestVantrelXSelectionPages::dataLogAgainstMeter()
{
    QFETCH(int, log);
    QFETCH(int, settings);
    QFETCH(int, timing);
    QFETCH(int, maxSpace);
    QFETCH(int, thdClass);
    connectMeter();
    if (QTest::currentTestFailed())
        return;
    // An empty log of 5 sectors, logging every 15 minutes from 2023-07-18 00:00:00.
    QVector<quint16> block(maxSpace + 2, 0);
    // The low byte holds the sectors. The high byte, here 0, is the number of chosen registers,
    // which the update has to fill in. The slots begin at index 2.
    block[0] = 0x0005;
    block[1] = 15;
    QVERIFY(sim->setRegisters(settings, block));
    // Dates are packed as plain binary bytes: 0x1707 is year 23 and month 7, 0x1200 is day 18 and
    // hour 0, and the next word holds minute and second. The second date is one day later.
    QVERIFY(sim->setRegisters(timing, {0, 0x1707, 0x1200, 0, 0x1707, 0x1300, 0}));

    const QString name = QStringLiteral("Data Log %1").arg(log);
    fixture->clearReports();
    window->generatePage(name);
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    QWidget *page = window->pageWidget();
    QVERIFY(waitUntil([page]() { return page->findChild<ParaTreeView *>(QStringLiteral("leftTree")); }, 5000));
    QTest::qWait(200);

    chooseSelectionRows(page, 0, {0});        // FREQ_1S, two registers
    chooseSelectionRows(page, thdClass, {0}); // THD_V1_3S, one
    const int mark = sim->requests().size();
    fixture->clearReports();
    page->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(400); }, 20000));

    // The settings block, then the timing block, each in one write.
    const QVector<SimRequest> writes = sim->writesSince(mark);
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0), (SimRequest{16, settings, maxSpace + 2, QString()}));
    // 0x0305 combines 3 chosen registers in the high byte with the 5 sectors set before, which the
    // update must keep along with the interval of 15. FREQ_1S fills two slots and THD_V1_3S one.
    QCOMPARE(writes.at(0).data, hexWords({0x0305, 15, 0x4000, 0x4001, 0x405A}, maxSpace + 2));
    QCOMPARE(writes.at(1), (SimRequest{16, timing, 7, QString()}));

    // Read back: the choice comes from the meter, and its captions go to the reading page.
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    page = window->pageWidget();
    QVERIFY(waitUntil([page]() { return chosenSelectionIds(page) == QVector<int>{K::FREQ_1S, K::THD_V1_3S}; }, 5000));
    screenshot(window, QStringLiteral("data-log-%1").arg(log));
    const QVector<LogParameterList> lists = window->viewUpdater()->restrictionValues().logParameters;
    // Log numbers start at 1 and list indexes at 0, so this size check is what makes at(log - 1)
    // valid.
    QVERIFY(lists.size() >= log);
    LogParameterList captions;
    // Log 4 has three captions for each chosen value. They are grouped by pass, not by value: both
    // averages, then both maxima, then both minima, six in all. The order matters because the
    // lists are compared as a whole.
    if (log == 4) {
        for (const char *pass : {" (Avg) ", " (Max) ", " (Min) "}) {
            captions.append({K::FREQ_1S, QStringLiteral("Frequency") + QLatin1String(pass) + QStringLiteral("[Hz]")});
            captions.append(
                {K::THD_V1_3S, QStringLiteral("THD Volts AN/AB") + QLatin1String(pass) + QStringLiteral("[%]")});
        }
    } else {
        captions = {{K::FREQ_1S, QStringLiteral("Frequency [Hz]")},
                    {K::THD_V1_3S, QStringLiteral("THD Volts AN/AB [%]")}};
    }
    QCOMPARE(lists.at(log - 1), captions);

    // The reading page captions its record columns from them.
    const QString reading = name + QStringLiteral(" Reading");
    // Only the rest of the row is skipped; the write and read-back checks above have already run.
    if (window->pageOrganizer()->getPageInfo(reading).readBlocks.isEmpty())
        QSKIP("the data-log reading pages are not in this build");
    // Just logs 1 and 4 are told apart here, and any other number would get the address of log 1.
    // A new data row for another log needs its own case.
    const int usedRecords = vantrelXV3RegisterMap().value(log == 4 ? K::LOG4_USED_RECORD : K::LOG1_USED_RECORD).address;
    // The count takes two registers with the high word first, so {0, 3} means 3 records, the row
    // count expected at the end.
    QVERIFY(sim->setRegisters(usedRecords, {0, 3}));
    fixture->clearReports();
    window->generatePage(reading);
    QVERIFY(waitUntil([this]() { return fixture->reports().contains(0) && window->isBusy() == 0; }, 10000));
    QStringList wanted{QStringLiteral("No."), QStringLiteral("TimeStamp")};
    for (const auto &caption : captions)
        wanted << caption.second;
    // Looks the model up on every call, so it can be polled while the page is still being built.
    // Without a model it returns an empty list, which never equals wanted, and the wait goes on.
    auto headers = [this]() {
        QStringList texts;
        if (auto *model = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"))) {
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
        }
        return texts;
    };
    QVERIFY2(waitUntil([&]() { return headers() == wanted; }, 5000), qPrintable(headers().join(QLatin1Char('|'))));

    // Records read under those captions, one column each.
    QVERIFY(waitUntil([this]() { return window->isPeriodicReadRunning(); }, 10000));
    window->pageWidget()->findChild<QComboBox *>(QStringLiteral("readCombo"))->setCurrentIndex(0);
    window->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"))->click();
    auto *model = window->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(waitUntil([model]() { return model->rowCount() == 3; }, 10000));
    // Number, time stamp and one column per caption: 4 for log 1 and 8 for log 4. The headers are
    // compared again because reading the records must not change them.
    QCOMPARE(model->columnCount(), wanted.size());
    QCOMPARE(headers(), wanted);
    screenshot(window, QStringLiteral("data-log-%1-reading").arg(log));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVantrelXSelectionPages)
#include "tst_vantrelxselectionpages.moc"
