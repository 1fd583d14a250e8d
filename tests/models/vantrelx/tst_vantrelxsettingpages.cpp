// The VantrelX menus, page table and setting pages, held against the figures
// and worked examples of the meter's page descriptions, on the base model
// ("6.06", no Parse file) and on the register map in force there.

#include "config/AppSetting.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3ParameterClasses.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"
#include "support/PageModelCheck.h"
#include "support/TestWorkFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using K = VantrelXV3ModbusDefs;
using namespace ItemKind;
// Model number that effectiveMap() gives to Meter::setModel() before it checks a firmware version.
const MeterModel vantrelX = 0;
// Used both to organize the pages and to load the register map, so that items and addresses in a
// comparison belong to the same firmware.
const QString baseFirmware = QStringLiteral("6.06");

// Turns a register id into its enumerator name so that a failed check prints a readable key. An id
// without an enumerator gives an empty string, since valueToKey() returns null for it.
QString keyName(int id) { return QString::fromLatin1(QMetaEnum::fromType<K::VantrelXV3Modbus>().valueToKey(id)); }

// Gets the map the way a Meter builds it, not from the map tables directly as sharedModelCheck()
// does. A firmware version the meter refuses (non-zero code) gives an empty map.
RegisterMap effectiveMap(const QString &firmware)
{
    // The order counts: the model comes first, then the firmware check, and the map is loaded only
    // once that check has passed.
    Meter meter;
    meter.setModel(vantrelX);
    if (meter.checkFirmwareVersion(firmware).code != 0)
        return {};
    meter.loadRegisterMap();
    return meter.registerMap();
}

// The item groups of a page of one of the two setting kinds built here.
QVector<ItemGroup> pageGroups(const CommonOrganizer &organizer, const QString &page)
{
    QVector<ItemGroup> groups;
    // A table page keeps its groups as table rows and has no sections, so Alarm yields 17 groups
    // here although getSettingItems() gives it none.
    if (organizer.getPageInfo(page).pageKind == PageKind::SettingTable)
        return organizer.getSettingTable(page).rows;
    // Sections are joined in stored order, which pageItems() passes on. The first and last key
    // checks in pageCounts() depend on that order.
    for (const SectionGroups &section : organizer.getSettingItems(page))
        groups += section.groups;
    return groups;
}

// Flattens a page to its items in stored order, whatever the page kind. An id that stands in two
// groups appears twice, as the shared AND bits of the Alarm table do.
QVector<PageItem> pageItems(const CommonOrganizer &organizer, const QString &page)
{
    QVector<PageItem> items;
    for (const ItemGroup &group : pageGroups(organizer, page))
        items += group.items;
    return items;
}

// Read blocks as "0x0FFD 62 fc3; ...", for readable comparisons.
QString describe(const QVector<PageReadInfo> &blocks)
{
    QStringList parts;
    // The address is padded to four hex digits, and arg() writes them in lower case: {0x0FFD, 62,
    // 3} becomes "0x0ffd 62 fc3". Expected and actual blocks both pass through here, so the case
    // never decides a comparison.
    for (const PageReadInfo &b : blocks)
        parts << QStringLiteral("0x%1 %2 fc%3")
                     .arg(b.startAddress, 4, 16, QLatin1Char('0'))
                     .arg(b.count)
                     .arg(b.functionCode);
    // Block order is kept, so two lists with the same blocks in another order compare as
    // different. An empty list gives an empty string.
    return parts.join(QStringLiteral("; "));
}

// Registers [address, address + count) of one function code, as a set of addresses.
QSet<int> cells(int address, int count)
{
    // The end is exclusive: cells(0x7800, 15) holds 0x7800 to 0x780E. The function code is not
    // part of the result, so sets may be compared only when they come from the same code.
    QSet<int> result;
    for (int a = address; a < address + count; ++a)
        result.insert(a);
    return result;
}

// The pages covered by the loops below. pageTable() also uses this list to decide which pages may
// not be skipped, so a page added here must have its read blocks in the model.
const QStringList settingPages{"General",           "I/O Module 1", "I/O Module 2",         "Alarm",
                               "Net Module",        "Waveform",     "Daylight Saving Time", "TOU",
                               "Device Information"};

} // namespace

// Qt Test runs initTestCase() first and then the other slots in the order declared, feeding each
// test from the _data slot of the same name. The slots share one organizer that is filled once and
// only read afterwards, so a test that needs other properties has to build its own.
class TestVantrelXSettingPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuAndInitialPages();
    void pageTable_data();
    void pageTable();
    void pageCounts_data();
    void pageCounts();
    void layoutTitlesNameTheirGroups();
    void sharedModelCheck();
    void valueItemsLieInsideTheirBlocks();
    void touAndAlarmFillTheirBlocksWholly();
    void generalPlacesItsGroupsByLayout();
    void touItemsFollowTheirRules();
    void alarmRowsShareTheirAndBits();
    void itemsTakeTheirOwnProperties();
    void sampleParseDescribesEveryItem();

private:
    // Stays the working folder for the whole run and is deleted with the test object.
    // sampleParseDescribesEveryItem() leaves it for a while and must return to it.
    QTemporaryDir m_base;
    // Organized once, with empty properties. itemsTakeTheirOwnProperties() relies on them staying
    // empty.
    VantrelXV3Organizer m_organizer;
};

// If a check fails here, Qt Test runs none of the other test functions, so they may take an
// organized model for granted.
void TestVantrelXSettingPages::initTestCase()
{
    // A working folder without a Parse folder: the base model with empty properties.
    QVERIFY(m_base.isValid());
    // Comes before organize(), so that the organizer works against this empty folder and not
    // against whatever folder was set before.
    AppSetting::instance()->initializeAt(m_base.path());
    QCOMPARE(m_organizer.organize(baseFirmware), 0);
}

void TestVantrelXSettingPages::menuAndInitialPages()
{
    // Each entry holds the menu, the title and the pages below it. With an empty list the title is
    // itself the page; otherwise it is a folder. The order of entries and of child pages is part
    // of the comparison.
    const QVector<NavigationEntry> expected{
        {"Setting", "General", {}},
        {"Setting", "I/O Module", {"I/O Module 1", "I/O Module 2"}},
        {"Setting", "Alarm", {}},
        {"Setting", "Net Module", {}},
        {"Setting", "Waveform", {}},
        {"Setting", "Custom Read", {}},
        {"Setting", "Data Log", {"Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}},
        {"Setting", "TOU Setting", {"Daylight Saving Time", "TOU"}},
        {"Setting", "Device Information", {}},
        {"Reading", "Real-Time Reading", {"Real-Time Metering", "High-Speed Metering", "Real-Time Energy"}},
        {"Reading", "TOU Reading", {"Current Month TOU", "Prior Month TOU"}},
        {"Reading", "Dual Source", {}},
        {"Reading", "Harmonic", {"THD", "Voltage Spectrum", "Current Spectrum", "Amplitude/Angle"}},
        {"Reading", "Sequence Components", {}},
        {"Reading", "Phase Angles", {}},
        {"Reading", "I/O Module", {"I/O Module 1 Reading", "I/O Module 2 Reading"}},
        {"Reading", "Max/Min", {}},
        {"Reading", "SOE Log", {}},
        {"Reading", "Alarm Log", {}},
        {"Reading", "Event Log", {}},
        {"Reading",
         "Data Log",
         {"Data Log 1 Reading", "Data Log 2 Reading", "Data Log 3 Reading", "Data Log 4 Reading"}},
        {"Reading", "System Status", {}},
    };
    QCOMPARE(m_organizer.getMenuListUnfiltered(), expected);
    // The order is compared too: Device Information comes before General, and the four data log
    // pages follow.
    const QVector<QString> initial{"Device Information", "General",    "Data Log 1",
                                   "Data Log 2",         "Data Log 3", "Data Log 4"};
    QCOMPARE(m_organizer.getInitialPageListUnfiltered(), initial);

    // Folder titles name no page and open nothing.
    for (const QString &folder :
         QStringList{"I/O Module", "Data Log", "TOU Setting", "Real-Time Reading", "TOU Reading", "Harmonic"}) {
        // Kind 0 alone proves nothing, because real setting pages such as General have it as well.
        // The empty block list checked next is what tells a folder from a page.
        QCOMPARE(m_organizer.getPageInfo(folder).pageKind, 0);
        QVERIFY2(m_organizer.getPageInfo(folder).readBlocks.isEmpty(), qPrintable(folder));
    }
}

// One row per page, in menu order, with the page kind and the read blocks in the order they are
// requested.
void TestVantrelXSettingPages::pageTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("blocks");
    // The page title becomes the data tag, and pageTable() uses that tag to look the page up, so
    // it must match the model's title exactly. Blocks are stored as text so that a mismatch shows
    // the addresses.
    auto row = [](const char *page, int kind, std::initializer_list<PageReadInfo> blocks) {
        QTest::newRow(page) << kind << describe(QVector<PageReadInfo>(blocks));
    };
    row("General", 0, {{0x0FFD, 62, 3}, {0x1680, 6, 3}});
    // The two module pages lie back to back in three areas: 0x109E + 18 = 0x10B0, 0x10C2 + 2 =
    // 0x10C4 and 0x10D0 + 18 = 0x10E2, each sum being the start for module 2. The block at 0xF200
    // is read by both pages.
    row("I/O Module 1", 0, {{0x109E, 18, 3}, {0x10C2, 2, 3}, {0x10D0, 18, 3}, {0xF200, 3, 3}});
    row("I/O Module 2", 0, {{0x10B0, 18, 3}, {0x10C4, 2, 3}, {0x10E2, 18, 3}, {0xF200, 3, 3}});
    row("Alarm", 1, {{0x1046, 88, 3}});
    row("Net Module", 0, {{0x101A, 1, 3}, {0x0102, 13, 3}, {0x0200, 32, 3}});
    row("Waveform", 0, {{0x8000, 16, 3}});
    row("Custom Read", 2, {{0x6B00, 33, 3}});
    // The second block starts 0xB2 after the first on all four pages, as in 0x1100 and 0x11B2.
    // Logs 1 to 3 are 0xC0 apart, but log 4 starts at 0x1500 and breaks that step, so its address
    // can't be computed from the others.
    row("Data Log 1", 3, {{0x1100, 119, 3}, {0x11B2, 8, 3}});
    row("Data Log 2", 3, {{0x11C0, 119, 3}, {0x1272, 8, 3}});
    row("Data Log 3", 3, {{0x1280, 119, 3}, {0x1332, 8, 3}});
    row("Data Log 4", 3, {{0x1500, 119, 3}, {0x15B2, 8, 3}});
    row("Daylight Saving Time", 0, {{0x7700, 24, 3}});
    // From 0x7820 on, the blocks join without a gap up to 0x7AE9: 0x7820 + 36 = 0x7844, 0x7844 +
    // 84 = 0x7898 and so on. They can't be merged into one read, since Modbus function 3 returns
    // at most 125 registers.
    row("TOU", 0,
        {{0x7800, 15, 3},
         {0x7820, 36, 3},
         {0x7844, 84, 3},
         {0x7898, 84, 3},
         {0x78EC, 84, 3},
         {0x7940, 84, 3},
         {0x7994, 84, 3},
         {0x79E8, 84, 3},
         {0x7A3C, 84, 3},
         {0x7A90, 90, 3},
         {0x7F00, 97, 3}});
    row("Device Information", 0,
        {{0xF000, 9, 3}, {0xF009, 24, 3}, {0xF040, 16, 3}, {0xF050, 16, 3}, {0xF090, 5, 3}, {0xF1F0, 1, 3}});
    row("Real-Time Metering", 7, {{0x4000, 72, 3}, {0x45F0, 2, 3}, {0x4600, 6, 3}});
    row("High-Speed Metering", 7, {{0x3000, 60, 3}});
    row("Real-Time Energy", 7, {{0x4048, 18, 3}, {0x4620, 30, 3}, {0x4900, 48, 3}});
    // Prior month data follows directly in the first two areas (0x7200 + 50 = 0x7232, 0x7300 + 50
    // = 0x7332), but the 80-register blocks start afresh at 0x7600 instead of 0x75A0.
    row("Current Month TOU", 10, {{0x7200, 50, 3}, {0x7300, 50, 3}, {0x7500, 80, 3}, {0x7550, 80, 3}});
    row("Prior Month TOU", 10, {{0x7232, 50, 3}, {0x7332, 50, 3}, {0x7600, 80, 3}, {0x7650, 80, 3}});
    row("Dual Source", 6, {{0x4930, 12, 3}, {0x6D00, 88, 3}});
    row("THD", 7, {{0x405A, 110, 3}, {0x40E6, 71, 3}});
    // Blocks of 30 and 32 registers alternate. The larger ones follow each other directly (0x4500,
    // 0x4520, 0x4540), while the smaller ones start 34 registers apart and so leave four unread in
    // between.
    row("Voltage Spectrum", 8,
        {{0x4062, 30, 3}, {0x4500, 32, 3}, {0x4084, 30, 3}, {0x4520, 32, 3}, {0x40A6, 30, 3}, {0x4540, 32, 3}});
    // The 30-register blocks are 33 apart here, not 34 as on the voltage page: 0x40C8, 0x40E9,
    // 0x410A.
    row("Current Spectrum", 8,
        {{0x40C8, 30, 3}, {0x4560, 32, 3}, {0x40E9, 30, 3}, {0x4580, 32, 3}, {0x410A, 30, 3}, {0x45A0, 32, 3}});
    // Twelve adjoining blocks, each starting 62 (0x3E) after the one before, for 744 registers in
    // all.
    row("Amplitude/Angle", 10,
        {{0x6E00, 62, 3},
         {0x6E3E, 62, 3},
         {0x6E7C, 62, 3},
         {0x6EBA, 62, 3},
         {0x6EF8, 62, 3},
         {0x6F36, 62, 3},
         {0x6F74, 62, 3},
         {0x6FB2, 62, 3},
         {0x6FF0, 62, 3},
         {0x702E, 62, 3},
         {0x706C, 62, 3},
         {0x70AA, 62, 3}});
    row("Sequence Components", 9, {{0x403C, 4, 3}, {0x4294, 12, 3}});
    row("Phase Angles", 9, {{0x42A0, 5, 3}});
    // The last two blocks both start at 0x0000 without overlapping: function codes 1 and 2 read
    // coils and discrete inputs, which Modbus addresses separately from registers.
    row("I/O Module 1 Reading", 7, {{0x4349, 28, 3}, {0x4381, 24, 3}, {0x0000, 8, 1}, {0x0000, 28, 2}});
    row("I/O Module 2 Reading", 7, {{0x4365, 28, 3}, {0x4381, 24, 3}, {0x0000, 8, 1}, {0x0000, 28, 2}});
    // The first four blocks form one run: 0x4136 + 84 = 0x418A, + 91 = 0x41E5, + 84 = 0x4239. The
    // last block stands apart.
    row("Max/Min", 10, {{0x4136, 84, 3}, {0x418A, 91, 3}, {0x41E5, 84, 3}, {0x4239, 91, 3}, {0x4606, 21, 3}});
    row("SOE Log", 10, {{0x101B, 1, 3}, {0x102E, 6, 3}, {0x4399, 80, 3}, {0x43E9, 81, 3}});
    row("Alarm Log", 10, {{0x102E, 6, 3}, {0x42A9, 80, 3}, {0x42F9, 80, 3}});
    row("Event Log", 5, {{0x8CFD, 83, 3}});
    // The readings of logs 1 to 3 share the blocks at 0x6000 and 0x6004 and differ only in the
    // first block. Log 4 has its own set at 0x6400 and 0x6404.
    row("Data Log 1 Reading", 4, {{0x6100, 12, 3}, {0x6000, 4, 3}, {0x6004, 123, 3}});
    row("Data Log 2 Reading", 4, {{0x6200, 12, 3}, {0x6000, 4, 3}, {0x6004, 123, 3}});
    row("Data Log 3 Reading", 4, {{0x6300, 12, 3}, {0x6000, 4, 3}, {0x6004, 123, 3}});
    row("Data Log 4 Reading", 4, {{0x6500, 12, 3}, {0x6400, 4, 3}, {0x6404, 123, 3}});
    row("System Status", 7, {{0x103F, 7, 3}, {0x101F, 24, 3}, {0xFF00, 1, 3}});
}

// A page from settingPages is never skipped, so one that loses its read blocks fails here. Other
// pages are skipped as long as the model gives them no blocks.
void TestVantrelXSettingPages::pageTable()
{
    QFETCH(int, kind);
    QFETCH(QString, blocks);
    const QString page = QString::fromLatin1(QTest::currentDataTag());
    // The reading and selection pages are written beside these; their rows
    // are held here once they are part of the model.
    if (!settingPages.contains(page) && m_organizer.getPageInfo(page).readBlocks.isEmpty())
        QSKIP("page not part of the model yet");
    QCOMPARE(m_organizer.getPageInfo(page).pageKind, kind);
    QCOMPARE(describe(m_organizer.getPageInfo(page).readBlocks), blocks);
}

// Expected sizes per setting page. The keys at both ends are given as well, because a count alone
// would not notice items that were reordered.
void TestVantrelXSettingPages::pageCounts_data()
{
    QTest::addColumn<int>("sections");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("layoutRows");
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<int>("lastKey");
    QTest::addColumn<int>("headers");
    QTest::addColumn<int>("spans");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("groupTitlesShown");

    // page: sections, groups, items, layout rows, first and last key, headers, spans, margins, group titles
    QTest::newRow("General") << 1 << 17 << 46 << 9 << int(K::PASSWORD) << int(K::DUAL_ENERGY3) << 0 << 0 << 5 << false;
    // Both I/O module pages have the same shape, and only their keys differ. The four values after
    // the last key are headers, spans, margin and whether group titles are shown.
    QTest::newRow("I/O Module 1") << 4 << 16 << 51 << 9 << int(K::IO11_DI1_TYPE) << int(K::IO31_SWITCH) << 0 << 0 << 5
                                  << false;
    QTest::newRow("I/O Module 2") << 4 << 16 << 51 << 9 << int(K::IO12_DI1_TYPE) << int(K::IO32_SWITCH) << 0 << 0 << 5
                                  << false;
    QTest::newRow("Net Module") << 1 << 5 << 10 << 5 << int(K::DHCP_FLAG) << int(K::NET_RESTORE_DEFAULT) << 0 << 0 << 5
                                << true;
    QTest::newRow("Waveform") << 1 << 6 << 24 << 6 << int(K::WAVE_DI111_TRIGGER) << int(K::OVER_CURRENT_THRESHOLD) << 0
                              << 0 << 5 << true;
    QTest::newRow("Daylight Saving Time")
        << 3 << 5 << 16 << 5 << int(K::DST_ENABLE) << int(K::DST_2_END_ADJUST) << 0 << 0 << 5 << true;
    QTest::newRow("Device Information") << 1 << 7 << 25 << 7 << int(K::SERIAL_NUMBER) << int(K::IO32_SOFTWARE) << 0 << 0
                                        << 10 << true;
    // The 585 items are 12 in the Setting section, 12 * 2 for the year segments, 14 * 28 for the
    // schedules, 30 * 2 for the holidays and 1 + 12 * 8 for the weekends. The first and last
    // sections have two layout rows each, which makes 20 rows for 18 sections.
    QTest::newRow("TOU") << 18 << 22 << 585 << 20 << int(K::TOU_ENABLE) << int(K::TOU_YEAR_12_SAT_SCHEDULE) << 0 << 0
                         << 5 << false;
    // The 178 items are 2 in the "Setting" row plus 16 rows of 11. As a table page it has no
    // sections and no layout rows, but it is the one page here with headers and spans.
    QTest::newRow("Alarm") << 0 << 17 << 178 << 0 << int(K::ALARM_MAIN) << int(K::ALARM_16_RO) << 12 << 8 << 0 << false;
}

void TestVantrelXSettingPages::pageCounts()
{
    QFETCH(int, sections);
    QFETCH(int, groups);
    QFETCH(int, items);
    QFETCH(int, layoutRows);
    QFETCH(int, firstKey);
    QFETCH(int, lastKey);
    QFETCH(int, headers);
    QFETCH(int, spans);
    QFETCH(int, margin);
    QFETCH(bool, groupTitlesShown);
    const QString page = QString::fromLatin1(QTest::currentDataTag());

    QCOMPARE(m_organizer.getSettingItems(page).size(), sections);
    QCOMPARE(pageGroups(m_organizer, page).size(), groups);
    const QVector<PageItem> all = pageItems(m_organizer, page);
    // Comes before first() and last() below: a page without items fails here and returns, whereas
    // those calls need a non-empty vector.
    QCOMPARE(all.size(), items);
    QCOMPARE(keyName(all.first().registerId), keyName(firstKey));
    QCOMPARE(keyName(all.last().registerId), keyName(lastKey));
    // A read requests exactly the page's items, in stored order.
    QVector<int> ids;
    for (const PageItem &item : all)
        ids << item.registerId;
    QCOMPARE(m_organizer.getPageEnumVec(page), ids);

    int rows = 0;
    // Stays true only while each layout row holds a single group. General turns it false with rows
    // such as "Wiring" beside "PT / CT Ratios".
    bool singleGroupRows = true;
    for (const GroupLayout &layout : m_organizer.getSettingGroupLayout(page)) {
        rows += layout.rows.size();
        for (const QVector<QString> &row : layout.rows)
            singleGroupRows = singleGroupRows && row.size() == 1;
    }
    QCOMPARE(rows, layoutRows);
    // Without layout rows the flag would keep its initial true and say nothing, so the Alarm table
    // is left out of this comparison.
    if (layoutRows > 0)
        QCOMPARE(singleGroupRows, groupTitlesShown);
    QCOMPARE(m_organizer.getSettingTable(page).headers.size(), headers);
    QCOMPARE(m_organizer.getSettingTableSpans(page).size(), spans);
    // One number is enough per page because all six margins are equal.
    const LayoutMargins expectedMargins{margin, margin, margin, margin, margin, margin};
    QCOMPARE(m_organizer.getSettingMargins(page), expectedMargins);
}

// Compares the group titles in the layout with the names of the stored groups, section by section.
// A group renamed on one side only, or left out of the layout, fails here.
void TestVantrelXSettingPages::layoutTitlesNameTheirGroups()
{
    for (const QString &page : settingPages) {
        // Alarm is a table page and has no group layout to compare.
        if (m_organizer.getPageInfo(page).pageKind != PageKind::Setting)
            continue;
        const QVector<GroupLayout> layouts = m_organizer.getSettingGroupLayout(page);
        const QVector<SectionGroups> sections = m_organizer.getSettingItems(page);
        // Needed before the loop, which uses one index for both vectors.
        QCOMPARE(layouts.size(), sections.size());
        for (int s = 0; s < sections.size(); ++s) {
            QCOMPARE(layouts[s].section, sections[s].section);
            QStringList titles;
            // A cell such as "Wiring;2*1" carries numbers after the title. Only the parsed title,
            // "Wiring", can match a group name.
            for (const QVector<QString> &row : layouts[s].rows)
                for (const QString &cell : row)
                    titles << LayoutCell::parse(cell).title;
            QStringList groups;
            for (const ItemGroup &group : sections[s].groups)
                groups << group.name;
            // Each title names exactly one group and each group is named once.
            QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), titles.size());
            QCOMPARE(QSet<QString>(groups.begin(), groups.end()).size(), groups.size());
            // Both lists are sorted because the layout may show groups in another order than they
            // are stored: on General, Security is stored first but shown in the seventh row.
            titles.sort();
            groups.sort();
            QVERIFY2(titles == groups, qPrintable(page + ": " + sections[s].section));
        }
    }
}

void TestVantrelXSettingPages::sharedModelCheck()
{
    // The base model against the register map a "6.06" meter loads: every id
    // defined, every value item inside a block of its page; only the command
    // buttons of the reading pages (and the "Save Button" marker) stay unread.
    const RegisterMap map = effectiveRegisterMap(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), baseFirmware);
    // The patches must leave the base map unchanged for this firmware. A patch that took effect at
    // "6.06" would show up here before the pages are checked.
    QCOMPARE(map, vantrelXV3RegisterMap());
    PageModelCheckRules rules;
    // Ids that the check accepts outside the read blocks of their page. A new command button that
    // is not read has to be added here.
    rules.unreadIds = {K::DEMAND_CLEAR,     K::ENERGY_CLEAR,     K::TOU_SHARP_CLEAR, K::TOU_PEAK_CLEAR,
                       K::TOU_VALLEY_CLEAR, K::TOU_NORMAL_CLEAR, K::TOU_TOTAL_CLEAR, K::DUAL_ENERGY_CLEAR,
                       K::DUAL_LOG_CLEAR,   K::MAXMIN_CLEAR,     K::ALARM_CLEAR,     K::EVENT_CLEAR};
    rules.catalogueAddresses = ParameterCatalogue::catalogueAddresses();
    rules.keyName = keyName;
    // Violations are collected and printed together, so one run shows all of them.
    const QStringList violations = checkPageModel(m_organizer, map, rules);
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join("\n")));
}

// Repeats the block check for the setting pages with the map a Meter loads and with no exempted
// ids, so an item that is never read can't pass here.
void TestVantrelXSettingPages::valueItemsLieInsideTheirBlocks()
{
    const RegisterMap map = effectiveMap(baseFirmware);
    // An empty map means the meter refused the firmware. Stopping here keeps that apart from an
    // item missing in the map.
    QVERIFY(!map.isEmpty());
    for (const QString &page : settingPages) {
        const QVector<PageReadInfo> blocks = m_organizer.getPageInfo(page).readBlocks;
        for (const PageItem &item : pageItems(m_organizer, page)) {
            QVERIFY2(map.contains(item.registerId), qPrintable(page + ": " + keyName(item.registerId)));
            const RegisterDefinition d = map.value(item.registerId);
            // The whole value must fit in a single block read with the item's own function code.
            // General's first block ends at 0x103A, so a two-register value starting there would
            // fail: 0x103A + 2 is greater than 0x0FFD + 62.
            bool inside = false;
            for (const PageReadInfo &b : blocks)
                inside = inside
                    || (d.readFunctionCode == b.functionCode && d.address >= b.startAddress
                        && d.address + d.count <= b.startAddress + b.count);
            // Every item of these pages is read, the net module's reset button included.
            QVERIFY2(inside, qPrintable(page + ": " + keyName(item.registerId)));
        }
    }
}

// Checks the opposite direction as well: besides items lying inside the blocks, no register may be
// read that no item uses. Every block of these two pages uses function code 3, so plain address
// sets can be compared.
void TestVantrelXSettingPages::touAndAlarmFillTheirBlocksWholly()
{
    const RegisterMap map = effectiveMap(baseFirmware);
    for (const QString &page : QStringList{"TOU", "Alarm"}) {
        QSet<int> read;
        for (const PageReadInfo &b : m_organizer.getPageInfo(page).readBlocks)
            read += cells(b.startAddress, b.count);
        // A set, because several items may share a register: the Alarm page has 170 different ids
        // in 88 registers.
        QSet<int> held;
        // Counts different ids, not items. Alarm has 178 items, and eight AND bits that each stand
        // in two rows bring that down to 170.
        QSet<int> keys;
        for (const PageItem &item : pageItems(m_organizer, page)) {
            held += cells(map.value(item.registerId).address, map.value(item.registerId).count);
            keys.insert(item.registerId);
        }
        QVERIFY2(held == read, qPrintable(page));
        if (page == "TOU")
            QCOMPARE(keys.size(), 585); // all distinct
        else
            QCOMPARE(keys.size(), 170); // each AND bit twice
    }
}

// Pins the exact layout of General and the item kinds of four of its groups.
void TestVantrelXSettingPages::generalPlacesItsGroupsByLayout()
{
    const QVector<GroupLayout> layout = m_organizer.getSettingGroupLayout("General");
    QCOMPARE(layout.size(), 1);
    QCOMPARE(layout[0].section, QString("Main"));
    // The 17 groups of the page are spread over nine rows. The text before the semicolon is the
    // group title, and the numbers after it are compared as part of the cell.
    const QVector<QVector<QString>> rows{
        {"Communication Channel 1;1*4"},
        {"Communication Channel 2;1*4"},
        {"Wiring;2*1", "PT / CT Ratios;2*3"},
        {"I N Value Mode;1*1", "I Direction;1*3"},
        {"Real-Time;2*1", "Demand;2*2"},
        {"Energy;1*2", "VAR / PF;1*2"},
        {"DO Energy Pulse Const;2*1", "Load;2*1", "Security;2*1", "SOE;2*1"},
        {"Display;2*1", "Non-Standard Seal Options;2*3"},
        {"Dual Source;2*3"},
    };
    QCOMPARE(layout[0].rows, rows);
    const QVector<ItemGroup> groups = pageGroups(m_organizer, "General");
    QCOMPARE(groups.first().name, QString("Security")); // stored first, shown in row 7
    // Collects the item kinds per group name in stored order. Looking up a name that doesn't exist
    // gives an empty list, so a renamed group fails the comparison below.
    QMap<QString, QVector<int>> kinds;
    for (const ItemGroup &group : groups)
        for (const PageItem &item : group.items)
            kinds[group.name] << item.definition.itemKind;
    QCOMPARE(kinds["PT / CT Ratios"], (QVector<int>{10, 10, 10, 10, 8, 8}));
    QCOMPARE(kinds["Non-Standard Seal Options"], (QVector<int>{5, 5, 5, 5, 5}));
    QCOMPARE(kinds["Dual Source"], (QVector<int>{4, 8, 8, 8, 8, 8}));
    QCOMPARE(kinds["Demand"], (QVector<int>{8, 12, 12}));
}

// Builds the expected keys and kinds of the TOU page from its numbering rules and compares them
// with each section in order.
void TestVantrelXSettingPages::touItemsFollowTheirRules()
{
    const QVector<SectionGroups> sections = m_organizer.getSettingItems("TOU");
    QCOMPARE(sections.size(), 18);
    QCOMPARE(sections[0].section, QString("Setting"));
    QCOMPARE(sections[1].section, QString("TOU Year Segment"));
    // Two sections come before the schedules, so schedule s is at index 1 + s: schedule 1 at index
    // 2 and schedule 14 at index 15.
    for (int s = 1; s <= 14; ++s)
        QCOMPARE(sections[1 + s].section, QString("TOU Schedule #%1").arg(s));
    QCOMPARE(sections[16].section, QString("TOU Special Holidays"));
    QCOMPARE(sections[17].section, QString("Weekends (Alternative)"));

    // Writes each item as key and kind, for example "TOU_YEAR_1_DATE:15", so one string list
    // checks the order, the ids and the kinds together.
    auto keys = [](const ItemGroup &group) {
        QStringList names;
        for (const PageItem &item : group.items)
            names << keyName(item.registerId) + ":" + QString::number(item.definition.itemKind);
        return names;
    };
    QStringList years, holidays, weekends;
    for (int n = 1; n <= 12; ++n)
        years << QString("TOU_YEAR_%1_DATE:15").arg(n) << QString("TOU_YEAR_%1_SCHEDULE:12").arg(n);
    for (int h = 1; h <= 30; ++h)
        holidays << QString("TOU_HOLIDAY_%1_DATE:15").arg(h) << QString("TOU_HOLIDAY_%1_SCHEDULE:12").arg(h);
    // Eight entries for each of the 12 year segments: the weekend setting, then the seven days
    // starting with Sunday. That gives 96 entries, with TOU_YEAR_12_SAT_SCHEDULE as the last item
    // of the page.
    for (int n = 1; n <= 12; ++n) {
        weekends << QString("TOU_YEAR_%1_WEEKEND_SETTING:12").arg(n);
        for (const char *day : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"})
            weekends << QString("TOU_YEAR_%1_%2_SCHEDULE:12").arg(n).arg(day);
    }
    // value(0) returns an empty group if the section has none, so the comparison fails normally
    // instead of indexing out of range.
    QCOMPARE(keys(sections[1].groups.value(0)), years);
    for (int s = 1; s <= 14; ++s) {
        // Each schedule has 14 pairs of time and tariff, 28 entries in all, with the time always
        // before its tariff.
        QStringList schedule;
        for (int k = 1; k <= 14; ++k)
            schedule << QString("TOU_SCHEDULE_%1_%2_TIME:16").arg(s).arg(k)
                     << QString("TOU_SCHEDULE_%1_%2_TARIFF:12").arg(s).arg(k);
        QCOMPARE(keys(sections[1 + s].groups.value(0)), schedule);
    }
    QCOMPARE(keys(sections[16].groups.value(0)), holidays);
    QCOMPARE(sections[17].groups.size(), 2);
    QCOMPARE(keys(sections[17].groups[0]), QStringList{"TOU_SPECIAL_WEEKEND_ENABLE:4"});
    QCOMPARE(keys(sections[17].groups[1]), weekends);

    // The group name is joined to its keys, so an item that moves to another group of this section
    // is noticed even if the overall order stays the same.
    QStringList setting;
    for (const ItemGroup &group : sections[0].groups)
        setting << group.name + "=" + keys(group).join(",");
    QCOMPARE(setting,
             (QStringList{
                 "Enable=TOU_ENABLE:4",
                 "Reset=TOU_DEFAULT_RESET:2",
                 "General=TOU_YEAR_SEGMENT:12,TOU_SCHEDULE_NUMBER:12,TOU_SCHEDULE_SEGMENT:12,TOU_TARIFF:12,"
                 "TOU_WEEKEND_SETTING:12,TOU_WEEKEND_SCHEDULE:12,TOU_HOLIDAY_SETTING:12,TOU_WRONG_INFO:0",
                 "Billing=TOU_BILLING_MODE:6,TOU_BILLING_TIME:17",
             }));
    // Only the first and last sections are spelled out. Billing is stored after General but shown
    // in the row above it.
    const QVector<GroupLayout> layout = m_organizer.getSettingGroupLayout("TOU");
    QCOMPARE(layout[0].rows, (QVector<QVector<QString>>{{"Enable;1*1", "Reset;1*1", "Billing;1*2"}, {"General;2*4"}}));
    QCOMPARE(layout[17].rows, (QVector<QVector<QString>>{{"Enable;1*1"}, {"NULL;12*8"}}));
}

void TestVantrelXSettingPages::alarmRowsShareTheirAndBits()
{
    const TableDefinition table = m_organizer.getSettingTable("Alarm");
    QCOMPARE(table.headers,
             (QStringList{"Limit ID", "Enable", "Alarm Channel", "Setting", "Set Point", "Delay (ms)", "AND",
                          "To DO211", "To DO212", "To DO221", "To DO222", "To RO***"}));
    // Must hold before the loop below, which indexes rows 1 to 16 behind the "Setting" row at
    // index 0.
    QCOMPARE(table.rows.size(), 17);
    QCOMPARE(table.rows[0].name, QString("Setting"));
    for (int n = 1; n <= 16; ++n) {
        const ItemGroup &row = table.rows[n];
        QCOMPARE(row.name, QString("#%1").arg(n));
        QStringList got;
        for (const PageItem &item : row.items)
            got << keyName(item.registerId) + ":" + QString::number(item.definition.itemKind);
        // Two neighbouring rows share one AND bit: (n + 1) / 2 gives 2 for both rows 3 and 4, so
        // both hold ALARM_2_AND_BIT. The odd row has it as kind 5, the even row as kind 28.
        const QString andKind = n % 2 == 1 ? "5" : "28";
        const QStringList expected{
            QString("ALARM_%1_ENABLE_BIT:5").arg(n), QString("ALARM_%1_PARA:8").arg(n),
            QString("ALARM_%1_COMPARE:8").arg(n),    QString("ALARM_%1_SET:10").arg(n),
            QString("ALARM_%1_DELAY:10").arg(n),     QString("ALARM_%1_AND_BIT:").arg((n + 1) / 2) + andKind,
            QString("ALARM_%1_DO1_BIT:5").arg(n),    QString("ALARM_%1_DO2_BIT:5").arg(n),
            QString("ALARM_%1_DO3_BIT:5").arg(n),    QString("ALARM_%1_DO4_BIT:5").arg(n),
            QString("ALARM_%1_RO:8").arg(n)};
        QCOMPARE(got, expected);
    }
    // Each span joins the AND cells of two rows. Column 6 is "AND" in the headers, and the row
    // number counts from "#1" and not from the "Setting" row: j = 0 covers #1 and #2, j = 7 covers
    // #15 and #16.
    QVector<CellSpan> spans;
    for (int j = 0; j < 8; ++j)
        spans.append({2 * j, 6, 2, 1});
    QCOMPARE(m_organizer.getSettingTableSpans("Alarm"), spans);
}

void TestVantrelXSettingPages::itemsTakeTheirOwnProperties()
{
    // Every item carries the properties of its own register, none built in.
    ItemPropertyMap properties;
    // Gives every register its own name as a marker property. The loop takes ids from 0 to
    // keyCount() - 1, so it relies on the enumeration being numbered from 0 without gaps.
    for (int id = 0; id < QMetaEnum::fromType<K::VantrelXV3Modbus>().keyCount(); ++id)
        properties.insert(id, QJsonObject{{"translation", keyName(id)}});
    const PageItemFactory f(properties);
    int items = 0;
    for (const PageRecord &record : vantrelXSettingPages(f)) {
        // Table rows and section groups are joined, so both page kinds pass through the same
        // check.
        QVector<ItemGroup> groups = record.table.rows;
        for (const SectionGroups &section : record.sections)
            groups += section.groups;
        for (const ItemGroup &group : groups) {
            for (const PageItem &item : group.items) {
                QCOMPARE(item.definition.properties, (QJsonObject{{"translation", keyName(item.registerId)}}));
                ++items;
            }
        }
    }
    // Proves that the loop above really visited the items: one number for each of the nine setting
    // pages, 986 in total. It has to change together with the item counts in pageCounts_data().
    QCOMPARE(items, 46 + 51 + 51 + 178 + 10 + 24 + 16 + 585 + 25);
    // Without a Parse file every property object is empty.
    for (const QString &page : settingPages)
        for (const PageItem &item : pageItems(m_organizer, page))
            QVERIFY(item.definition.properties.isEmpty());
}

void TestVantrelXSettingPages::sampleParseDescribesEveryItem()
{
    QFile file(QStringLiteral(QV_DATA_DIR "/Parse/VantrelXV3/VantrelXV3_Parse.json"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The raw text is kept because the order of keys can't be checked on the parsed document:
    // QJsonObject does not preserve the order in the file.
    const QByteArray text = file.readAll();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    QVERIFY(document.isObject());
    // One key a line, in the order of the register enumeration.
    int previous = -1;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith('"'))
            continue;
        // Takes the text between the first two quotes: in a line starting with "PASSWORD" the
        // second quote is at index 9, so mid(1, 8) returns the name.
        const QByteArray key = trimmed.mid(1, trimmed.indexOf('"', 1) - 1);
        bool ok = false;
        const int id = QMetaEnum::fromType<K::VantrelXV3Modbus>().keyToValue(key.constData(), &ok);
        QVERIFY2(ok, key.constData());
        // Ids must strictly rise, so this catches a key that is repeated as well as one out of
        // order.
        QVERIFY2(id > previous, key.constData());
        previous = id;
    }

    TestWorkFolder folder;
    QVERIFY(folder.activate());
    // A separate organizer, so that the properties loaded here never reach m_organizer, which
    // other tests expect to have none.
    VantrelXV3Organizer organizer;
    organizer.organize(baseFirmware);
    // The working folder is set back right after organize(), before the checks below, because a
    // failing check returns from the function at once.
    AppSetting::instance()->initializeAt(m_base.path());

    // Faults are gathered over all pages and reported at the end, so one run lists every
    // incomplete entry.
    QStringList faults;
    for (const QString &page : settingPages) {
        const bool tableRow = organizer.getPageInfo(page).pageKind == PageKind::SettingTable;
        for (const ItemGroup &group : pageGroups(organizer, page)) {
            for (const PageItem &item : group.items) {
                const QJsonObject &p = item.definition.properties;
                const QString where = page + ": " + keyName(item.registerId);
                // Table cells stand under their column header and carry no caption.
                const bool captioned = !(tableRow && group.name.startsWith('#'));
                // The "translation" entry itself is required everywhere. Only the cells in the "#"
                // rows of the Alarm table may leave it empty; the "Setting" row above them needs a
                // text like any other group.
                if (!p.contains("translation") || (captioned && p.value("translation").toString().isEmpty()))
                    faults << where + " has no caption";
                // Each kind needs the properties that give it its bit, choices, range or command.
                // Kinds not listed need no more than the caption entry checked above.
                switch (item.definition.itemKind) {
                case BitCheckBox:
                case BitRadio:
                    if (!p.contains("bitmapName") || !p.contains("bitPosition"))
                        faults << where + " has no bit";
                    break;
                case Radio:
                case ComboBox:
                    if (!p.contains("intToStringTable") && !p.contains("rawToStringTable"))
                        faults << where + " has no choices";
                    break;
                // One of the four range forms is enough. MODULE_DESCRIBE is the only line edit
                // accepted without a range.
                case LineEdit:
                    if (!p.contains("range") && !p.contains("floatRange") && !p.contains("passwordRange")
                        && !p.contains("hexRange") && item.registerId != K::MODULE_DESCRIBE)
                        faults << where + " has no range";
                    break;
                case SpinBox:
                    if (!p.contains("range"))
                        faults << where + " has no range";
                    break;
                case Button:
                    if (!p.contains("command"))
                        faults << where + " has no command";
                    break;
                default:
                    break;
                }
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
}

// Runs the tests on a QCoreApplication, without a display. A test that creates widgets could not
// run under this main.
QTEST_GUILESS_MAIN(TestVantrelXSettingPages)
#include "tst_vantrelxsettingpages.moc"
