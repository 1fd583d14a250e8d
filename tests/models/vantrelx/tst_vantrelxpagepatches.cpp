// The VantrelX page patches "6.08", "6.13" and "6.15": which of them a meter
// gets by its firmware text, what each leaves in the patcher, how the merged
// pages differ from the built-in ones, and the merged model against the
// register map a meter of that firmware loads.

#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3ParameterClasses.h"
#include "models/vantrelx/VantrelXV3Patcher.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "support/PageModelCheck.h"
#include "support/TestWorkFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QtTest>

#include <memory>

namespace {

using K = VantrelXV3ModbusDefs;

QString keyName(int id) { return QString::fromLatin1(QMetaEnum::fromType<K::VantrelXV3Modbus>().valueToKey(id)); }

// Read blocks as "0x0FFD/62, ..." (every block here reads holding registers).
QString describe(const QVector<PageReadInfo> &blocks)
{
    QStringList parts;
    for (const PageReadInfo &b : blocks) {
        QString part = QStringLiteral("0x%1/%2")
                           .arg(QString::number(b.startAddress, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                           .arg(b.count);
        if (b.functionCode != 3)
            part += QStringLiteral(" fc%1").arg(b.functionCode);
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

QStringList groupNames(const QVector<SectionGroups> &sections)
{
    QStringList names;
    for (const SectionGroups &section : sections) {
        for (const ItemGroup &group : section.groups)
            names << group.name;
    }
    return names;
}

QStringList menuTitles(const QVector<NavigationEntry> &menu)
{
    QStringList titles;
    for (const NavigationEntry &entry : menu)
        titles << entry.category + QLatin1Char('/') + entry.title;
    return titles;
}

QVector<QString> pagesOf(const QVector<NavigationEntry> &menu, const QString &category, const QString &title)
{
    for (const NavigationEntry &entry : menu) {
        if (entry.category == category && entry.title == title)
            return entry.pages;
    }
    return {};
}

// The rows of a reading table that become table rows.
QVector<ItemGroup> dataRows(const ReadingTableDefinition &table)
{
    QVector<ItemGroup> rows;
    for (const ItemGroup &row : table.rows) {
        if (row.name != QLatin1String("Label") && row.name != QLatin1String("Button")
            && row.name != QLatin1String("Save Button"))
            rows << row;
    }
    return rows;
}

// The patcher with its containers open to the test.
class ProbedPatcher : public VantrelXV3Patcher
{
public:
    using VantrelXV3Patcher::add;
    using VantrelXV3Patcher::dataLogSelectMap;
    using VantrelXV3Patcher::initialPageList;
    using VantrelXV3Patcher::navigationList;
    using VantrelXV3Patcher::pageInfoMap;
    using VantrelXV3Patcher::paraSelectMap;
    using VantrelXV3Patcher::polarLabelMap;
    using VantrelXV3Patcher::readingTableMap;
    using VantrelXV3Patcher::settingGroupLayoutMap;
    using VantrelXV3Patcher::settingItemMap;
    using VantrelXV3Patcher::settingMarginsMap;

    // Every built-in page of the family, so that each container holds something.
    void fillWithBuiltInPages()
    {
        const ItemPropertyMap noProperties;
        const PageItemFactory f(noProperties);
        navigationList = vantrelXMenu();
        initialPageList = vantrelXInitialPages();
        for (const PageRecord &page :
             vantrelXSettingPages(f) + vantrelXReadingPages(f) + vantrelXSelectionPages(f, QString()))
            add(page);
    }

    // The names of the page-patch containers that hold something, in member order.
    QStringList filledPatchContainers() const
    {
        QStringList filled;
        const auto note = [&filled](const char *name, bool empty) {
            if (!empty)
                filled << QString::fromLatin1(name);
        };
        note("navigationList", navigationList.isEmpty());
        note("pageInfoMap", pageInfoMap.isEmpty());
        note("initialPageList", initialPageList.isEmpty());
        note("settingGroupLayoutMap", settingGroupLayoutMap.isEmpty());
        note("settingMarginsMap", settingMarginsMap.isEmpty());
        note("settingItemMap", settingItemMap.isEmpty());
        note("settingTableSpanMap", settingTableSpanMap.isEmpty());
        note("settingTableMap", settingTableMap.isEmpty());
        note("paraSelectMap", paraSelectMap.isEmpty());
        note("dataLogSelectMap", dataLogSelectMap.isEmpty());
        note("dataLogReadMap", dataLogReadMap.isEmpty());
        note("eventReadMap", eventReadMap.isEmpty());
        note("dualReadMap", dualReadMap.isEmpty());
        note("readingGroupLayoutMap", readingGroupLayoutMap.isEmpty());
        note("readingMarginsMap", readingMarginsMap.isEmpty());
        note("readingItemMap", readingItemMap.isEmpty());
        note("readingTableMap", readingTableMap.isEmpty());
        note("barChartMap", barChartMap.isEmpty());
        note("polarChartMap", polarChartMap.isEmpty());
        note("polarItemMap", polarItemMap.isEmpty());
        return filled;
    }
};

const QStringList commandButtonKeys = {"DEMAND_CLEAR",     "ENERGY_CLEAR",     "TOU_SHARP_CLEAR", "TOU_PEAK_CLEAR",
                                       "TOU_VALLEY_CLEAR", "TOU_NORMAL_CLEAR", "TOU_TOTAL_CLEAR", "DUAL_ENERGY_CLEAR",
                                       "DUAL_LOG_CLEAR",   "MAXMIN_CLEAR",     "ALARM_CLEAR",     "EVENT_CLEAR"};

// The reading tables of "6.13" whose cells without a quantity hold kind-28
// placeholders, keyed by I/O-module DI counters that these pages never read.
const QStringList placeholderPages = {"Independent Wiring System", "Independent Wiring Demand",
                                      "Independent Wiring Energy"};

} // namespace

class TestVantrelXPagePatches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void patchSelection_data();
    void patchSelection();
    void registryHoldsThreeVersions();
    void clearAllEmptiesThePatchContainers();
    void eachPatchFillsOnlyItsOwnPages();
    void itemPropertiesComeFromTheMapByRegister();
    void generalDiffersFromTheBuiltInByThePhaseSelection();
    void maxMinDiffersFromTheBuiltInByItsCellsAndBlocks();
    void maxMinRecordsLieWhereTheMapPutsThem();
    void independentWiringMaxMinTable();
    void sampleOverlayCaptionsTheNewRecords();
    void sharedModelCheck_data();
    void sharedModelCheck();

private:
    std::unique_ptr<TestWorkFolder> m_folder;
};

void TestVantrelXPagePatches::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
}

void TestVantrelXPagePatches::patchSelection_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<int>("menuLength");
    QTest::addColumn<QStringList>("initialPages");
    QTest::addColumn<int>("settingRow");
    QTest::addColumn<int>("readingRow");
    QTest::addColumn<QStringList>("readingPages");
    QTest::addColumn<int>("generalGroups");
    QTest::addColumn<QString>("generalBlocks");
    QTest::addColumn<int>("maxMinFirstBlock");
    QTest::addColumn<int>("customReadClasses");

    const QStringList none, p608{"6.08"}, p613{"6.08", "6.13"}, all{"6.08", "6.13", "6.15"};
    const QStringList builtInInitial{"Device Information", "General",    "Data Log 1",
                                     "Data Log 2",         "Data Log 3", "Data Log 4"};
    const QStringList initial613{"Device Information", "General",    "Independent Wiring", "Data Log 1",
                                 "Data Log 2",         "Data Log 3", "Data Log 4"};
    const QStringList readings613{"Independent Wiring System", "Independent Wiring Real-Time",
                                  "Independent Wiring Demand", "Independent Wiring Energy"};
    const QStringList readings615 = readings613 + QStringList{"Independent Wiring Max/Min"};
    const QString builtInBlocks = QStringLiteral("0x0FFD/62, 0x1680/6");
    const QString blocks608 = QStringLiteral("0x0FFD/62, 0x10F4/4, 0x1680/6");

    // Versions are compared as text: "10.0" sorts before "6.08", "6.1" and
    // "6.100" between "6.08" and "6.13", "6.2" and "6.9" after "6.15".
    struct Row
    {
        const char *firmware;
        QStringList applied;
    };
    const Row rows[] = {
        {"", none},     {"6.07", none}, {"6.08", p608}, {"6.1", p608}, {"6.12", p608}, {"6.13", p613},
        {"6.14", p613}, {"6.15", all},  {"6.2", all},   {"6.9", all},  {"10.0", none}, {"6.100", p608},
    };
    for (const Row &row : rows) {
        const bool at608 = row.applied.contains("6.08"), at613 = row.applied.contains("6.13"),
                   at615 = row.applied.contains("6.15");
        QTest::newRow(*row.firmware ? row.firmware : "empty")
            << QString::fromLatin1(row.firmware) << row.applied << (at613 ? 24 : 22)
            << (at613 ? initial613 : builtInInitial) << (at613 ? 1 : -1) << (at613 ? 12 : -1)
            << (at615       ? readings615
                    : at613 ? readings613
                            : QStringList())
            << (at608 ? 18 : 17) << (at608 ? blocks608 : builtInBlocks) << (at615 ? 0x5000 : 0x4136)
            << (at615 ? 15 : 11);
    }
}

void TestVantrelXPagePatches::patchSelection()
{
    QFETCH(QString, firmware);
    QFETCH(QStringList, applied);
    QFETCH(int, menuLength);
    QFETCH(QStringList, initialPages);
    QFETCH(int, settingRow);
    QFETCH(int, readingRow);
    QFETCH(QStringList, readingPages);
    QFETCH(int, generalGroups);
    QFETCH(QString, generalBlocks);
    QFETCH(int, maxMinFirstBlock);
    QFETCH(int, customReadClasses);

    VantrelXV3Organizer organizer;
    QCOMPARE(organizer.organize(firmware), 0);

    // Each patch leaves a mark only it makes.
    const QStringList pages = organizer.pageNames();
    QStringList seen;
    if (groupNames(organizer.getSettingItems("General")).contains("I Phase Selection"))
        seen << "6.08";
    if (pages.contains("Independent Wiring"))
        seen << "6.13";
    if (pages.contains("Independent Wiring Max/Min"))
        seen << "6.15";
    QCOMPARE(seen, applied);

    const QVector<NavigationEntry> menu = organizer.getMenuListUnfiltered();
    QCOMPARE(menu.size(), menuLength);
    QCOMPARE(QStringList(organizer.getInitialPageListUnfiltered().toList()), initialPages);
    const QStringList titles = menuTitles(menu);
    QCOMPARE(titles.indexOf("Setting/Independent Wiring"), settingRow);
    QCOMPARE(titles.indexOf("Reading/Independent Wiring Reading"), readingRow);
    QCOMPARE(QStringList(pagesOf(menu, "Reading", "Independent Wiring Reading").toList()), readingPages);
    // Every page the menu names exists in the model.
    for (const NavigationEntry &entry : menu) {
        for (const QString &page : entry.pages.isEmpty() ? QVector<QString>{entry.title} : entry.pages)
            QVERIFY2(pages.contains(page), qPrintable(firmware + ": " + page));
    }

    const QStringList groups = groupNames(organizer.getSettingItems("General"));
    QCOMPARE(groups.size(), generalGroups);
    QCOMPARE(describe(organizer.getPageInfo("General").readBlocks), generalBlocks);
    QCOMPARE(organizer.getSettingMargins("General"), (LayoutMargins{5, 5, 5, 5, 5, 5}));

    const PageInfo maxMin = organizer.getPageInfo("Max/Min");
    QCOMPARE(maxMin.pageKind, int(PageKind::ReadingTable));
    QCOMPARE(maxMin.readBlocks.value(0).startAddress, maxMinFirstBlock);
    QCOMPARE(organizer.getParaSelect("Custom Read").catalogue.size(), customReadClasses);
    // The selection pages keep their built-in kind and read block at every version.
    QCOMPARE(organizer.getPageInfo("Custom Read"), (PageInfo{PageKind::SettingPara, {{0x6B00, 33, 3}}}));
}

void TestVantrelXPagePatches::registryHoldsThreeVersions()
{
    ProbedPatcher patcher;
    QVERIFY(patcher.getPatchMap().isEmpty());
    QCOMPARE(patcher.registerPatches(), 0);
    QCOMPARE(patcher.registerPatches(), 0);
    const QMap<QString, VantrelXV3Patcher::PagePatchFunction> patches = patcher.getPatchMap();
    QCOMPARE(patches.keys(), (QStringList{"6.08", "6.13", "6.15"}));
    QVERIFY(patches.value("6.08") == &VantrelXV3Patcher::patch608);
    QVERIFY(patches.value("6.13") == &VantrelXV3Patcher::patch613);
    QVERIFY(patches.value("6.15") == &VantrelXV3Patcher::patch615);

    // Deleting through the base runs the patcher's destructor (the sanitizer
    // build would report what it left behind).
    CommonOrganizer *base = new VantrelXV3Patcher;
    static_cast<VantrelXV3Patcher *>(base)->registerPatches();
    delete base;
}

void TestVantrelXPagePatches::clearAllEmptiesThePatchContainers()
{
    ProbedPatcher patcher;
    patcher.fillWithBuiltInPages();
    QVERIFY(patcher.filledPatchContainers().size() >= 15);
    const QMap<QString, PolarLabelSet> labels = patcher.polarLabelMap;
    QVERIFY(!labels.isEmpty());

    // Registering empties the twenty page-patch containers and keeps the phasor labels.
    patcher.registerPatches();
    QCOMPARE(patcher.filledPatchContainers(), QStringList());
    QCOMPARE(patcher.polarLabelMap, labels);

    // clearAll never touches the patch map, and on an empty patcher changes nothing.
    patcher.fillWithBuiltInPages();
    patcher.clearAll();
    QCOMPARE(patcher.filledPatchContainers(), QStringList());
    QCOMPARE(patcher.getPatchMap().size(), 3);
    patcher.clearAll();
    QCOMPARE(patcher.filledPatchContainers(), QStringList());
    QCOMPARE(patcher.polarLabelMap, labels);
}

void TestVantrelXPagePatches::eachPatchFillsOnlyItsOwnPages()
{
    ProbedPatcher patcher;
    patcher.registerPatches();
    const ItemPropertyMap none;

    // "6.08" starts empty, whatever the patcher held before: no menu, no
    // initial list, no margins, one page.
    patcher.fillWithBuiltInPages();
    QCOMPARE(patcher.patch608(none), QVector<QString>{"General"});
    QCOMPARE(patcher.filledPatchContainers(), (QStringList{"pageInfoMap", "settingGroupLayoutMap", "settingItemMap"}));
    QCOMPARE(patcher.pageInfoMap.keys(), QStringList{"General"});

    const QStringList independentPages{"Independent Wiring", "Independent Wiring System",
                                       "Independent Wiring Real-Time", "Independent Wiring Demand",
                                       "Independent Wiring Energy"};
    QCOMPARE(QStringList(patcher.patch613(none).toList()), independentPages);
    QCOMPARE(patcher.filledPatchContainers(),
             (QStringList{"navigationList", "pageInfoMap", "initialPageList", "settingGroupLayoutMap",
                          "settingMarginsMap", "settingItemMap", "readingTableMap"}));
    QCOMPARE(patcher.navigationList.size(), 24);
    QCOMPARE(patcher.initialPageList.size(), 7);
    QStringList sorted = independentPages;
    sorted.sort();
    QCOMPARE(patcher.pageInfoMap.keys(), sorted);
    QCOMPARE(patcher.settingItemMap.keys(), QStringList{"Independent Wiring"});
    QCOMPARE(patcher.settingMarginsMap.value("Independent Wiring"), (LayoutMargins{5, 5, 5, 5, 5, 5}));
    QCOMPARE(patcher.readingTableMap.size(), 4);

    // "6.15" sets the menu but no initial list: a "6.15" meter keeps the seven of "6.13".
    const QStringList pages615{
        "Max/Min", "Independent Wiring Max/Min", "Custom Read", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"};
    QCOMPARE(QStringList(patcher.patch615(none).toList()), pages615);
    QCOMPARE(patcher.filledPatchContainers(),
             (QStringList{"navigationList", "pageInfoMap", "paraSelectMap", "dataLogSelectMap", "readingTableMap"}));
    QCOMPARE(patcher.navigationList.size(), 24);
    QCOMPARE(patcher.pageInfoMap.keys(), (QStringList{"Independent Wiring Max/Min", "Max/Min"}));
    QCOMPARE(patcher.readingTableMap.keys(), (QStringList{"Independent Wiring Max/Min", "Max/Min"}));
    QCOMPARE(patcher.paraSelectMap.keys(), QStringList{"Custom Read"});
    QCOMPARE(patcher.dataLogSelectMap.keys(), (QStringList{"Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}));
    QCOMPARE(patcher.pageInfoMap.value("Max/Min"),
             (PageInfo{PageKind::ReadingTable,
                       {{0x5000, 88, 3}, {0x5058, 88, 3}, {0x50B0, 88, 3}, {0x5108, 88, 3}, {0x5160, 72, 3}}}));
    QCOMPARE(describe(patcher.pageInfoMap.value("Independent Wiring Max/Min").readBlocks),
             QStringLiteral("0x1430/9, 0x5000/88, 0x5058/88, 0x50B0/88, 0x5108/88, 0x5160/72, 0x52E0/88, "
                            "0x5338/88, 0x5390/88, 0x53E8/88, 0x5440/88, 0x5498/88, 0x54F0/88"));

    // The "6.15" menu is the "6.13" menu with the fifth independent-wiring reading.
    VantrelXV3Organizer at613, at615;
    at613.organize("6.13");
    at615.organize("6.15");
    QVector<NavigationEntry> expected = at613.getMenuListUnfiltered();
    expected[12].pages.append("Independent Wiring Max/Min");
    QCOMPARE(at615.getMenuListUnfiltered(), expected);
}

void TestVantrelXPagePatches::itemPropertiesComeFromTheMapByRegister()
{
    const QJsonObject caption{{"translation", "From the map"}};
    ItemPropertyMap properties;
    properties.insert(0, caption); // the "Save Button" entries take none of it
    properties.insert(K::V1_MAX_VALUE, caption);
    properties.insert(K::MAXMIN_CLEAR, caption);
    ProbedPatcher patcher;
    patcher.registerPatches();

    patcher.patch615(properties);
    for (const QString &page : {QStringLiteral("Max/Min"), QStringLiteral("Independent Wiring Max/Min")}) {
        const QVector<ItemGroup> rows = patcher.readingTableMap.value(page).value(0).rows;
        QCOMPARE(rows.last().name, QStringLiteral("Save Button"));
        QCOMPARE(rows.last().items.size(), 1);
        QCOMPARE(rows.last().items.first().registerId, 0);
        QCOMPARE(rows.last().items.first().definition, (ItemDefinition{ItemKind::SaveButton, {}}));
        int withCaption = 0;
        for (const ItemGroup &row : rows) {
            for (const PageItem &item : row.items) {
                const bool mapped = item.registerId == K::V1_MAX_VALUE || item.registerId == K::MAXMIN_CLEAR;
                QCOMPARE(item.definition.properties, mapped ? caption : QJsonObject());
                withCaption += mapped ? 1 : 0;
            }
        }
        QCOMPARE(withCaption, 2);
    }

    // Registers the map lacks still get their items, with empty properties.
    patcher.patch608(properties);
    const QVector<ItemGroup> groups = patcher.settingItemMap.value("General").value(0).groups;
    const auto phase = std::find_if(groups.cbegin(), groups.cend(),
                                    [](const ItemGroup &g) { return g.name == QLatin1String("I Phase Selection"); });
    QVERIFY(phase != groups.cend());
    QCOMPARE(phase->items.size(), 4);
    const int ids[] = {K::IA_PHASE, K::IB_PHASE, K::IC_PHASE, K::IN_PHASE};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(phase->items.at(i).registerId, ids[i]);
        QCOMPARE(phase->items.at(i).definition, (ItemDefinition{ItemKind::ComboBox, {}}));
    }
}

void TestVantrelXPagePatches::generalDiffersFromTheBuiltInByThePhaseSelection()
{
    VantrelXV3Organizer builtIn, at608, at615;
    builtIn.organize("6.07");
    at608.organize("6.08");
    at615.organize("6.15");
    const PageRecord before = builtIn.pageRecord("General");
    PageRecord after = at608.pageRecord("General");
    // No later patch changes "General".
    QVERIFY(after == at615.pageRecord("General"));

    // The three differences, each where it belongs.
    QCOMPARE(after.info.readBlocks.value(1), (PageReadInfo{0x10F4, 4, 3}));
    QCOMPARE(after.layout.value(0).rows.value(4), QVector<QString>{"I Phase Selection;2*2"});
    const QStringList groups = groupNames(after.sections);
    QCOMPARE(groups.indexOf("I Phase Selection"), groups.indexOf("SOE") + 1);

    // Taken out again, the built-in page is left.
    after.info.readBlocks.remove(1);
    after.layout[0].rows.remove(4);
    after.sections[0].groups.remove(groups.indexOf("I Phase Selection"));
    QVERIFY(after == before);
}

void TestVantrelXPagePatches::maxMinDiffersFromTheBuiltInByItsCellsAndBlocks()
{
    VantrelXV3Organizer builtIn, at615;
    builtIn.organize("6.14");
    at615.organize("6.15");
    const PageRecord before = builtIn.pageRecord("Max/Min");
    PageRecord after = at615.pageRecord("Max/Min");
    QCOMPARE(after.readingTables.size(), 1);
    const ReadingTableDefinition &table = after.readingTables.first();
    QCOMPARE(table.title, QStringLiteral("Main"));
    QCOMPARE(table.headers, (QStringList{"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}));
    QCOMPARE(table.rows.size(), 30);
    QCOMPARE(dataRows(table).size(), 28);

    // The value and time cells are shown as decoded; the buttons stay.
    int cells = 0;
    for (ItemGroup &row : after.readingTables.first().rows) {
        for (PageItem &item : row.items) {
            if (item.definition.itemKind == ItemKind::PlainCell) {
                item.definition.itemKind = ItemKind::TableCell;
                ++cells;
            }
        }
    }
    QCOMPARE(cells, 106);
    after.info.readBlocks = before.info.readBlocks;
    QVERIFY(after == before);
}

void TestVantrelXPagePatches::maxMinRecordsLieWhereTheMapPutsThem()
{
    VantrelXV3Organizer organizer;
    organizer.organize("6.15");
    const RegisterMap map = effectiveRegisterMap(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), "6.15");
    const QVector<ItemGroup> rows = dataRows(organizer.getReadingTable("Max/Min").value(0));
    QCOMPARE(rows.size(), 28);
    for (int n = 1; n <= 28; ++n) {
        const QVector<PageItem> &items = rows.at(n - 1).items;
        QCOMPARE(items.size(), n <= 25 ? 4 : 2);
        const int maxRecord = 0x5000 + 8 * (n - 1), minRecord = 0x50E0 + 8 * (n - 1);
        const int starts[] = {maxRecord, maxRecord + 2, minRecord, minRecord + 2};
        const int counts[] = {2, 6, 2, 6};
        for (int i = 0; i < items.size(); ++i) {
            const RegisterDefinition d = map.value(items.at(i).registerId);
            QVERIFY2(d.address == starts[i] && d.count == counts[i],
                     qPrintable(rows.at(n - 1).name + ": " + keyName(items.at(i).registerId)));
        }
    }
    // The records of the page's blocks end at 0x51A7.
    const QVector<PageReadInfo> blocks = organizer.getPageInfo("Max/Min").readBlocks;
    QCOMPARE(blocks.last().startAddress + blocks.last().count, 0x51A8);
}

void TestVantrelXPagePatches::independentWiringMaxMinTable()
{
    VantrelXV3Organizer organizer;
    organizer.organize("6.15");
    const RegisterMap map = effectiveRegisterMap(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), "6.15");
    const QVector<ReadingTableDefinition> tables = organizer.getReadingTable("Independent Wiring Max/Min");
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.first().headers, (QStringList{"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}));
    const QVector<ItemGroup> &rows = tables.first().rows;
    QCOMPARE(rows.size(), 65);
    QCOMPARE(rows.first().name, QStringLiteral("Label"));
    QCOMPARE(rows.at(63).name, QStringLiteral("Button"));
    QCOMPARE(rows.at(63).items.value(0).registerId, int(K::MAXMIN_CLEAR));
    QCOMPARE(rows.at(63).items.value(0).definition.itemKind, int(ItemKind::Button));
    QCOMPARE(rows.last().name, QStringLiteral("Save Button"));

    // The status labels lie at 0x1433 to 0x1438, in the page's first block.
    QVector<int> labelAddresses;
    for (const PageItem &item : rows.first().items) {
        QCOMPARE(item.definition.itemKind, int(ItemKind::Label));
        labelAddresses << map.value(item.registerId).address;
    }
    QCOMPARE(labelAddresses, (QVector<int>{0x1433, 0x1434, 0x1435, 0x1436, 0x1437, 0x1438}));

    // 62 rows of four cells: each row's maximum and minimum records, the
    // family's own or those of the independent input channels.
    const QVector<ItemGroup> data = dataRows(tables.first());
    QCOMPARE(data.size(), 62);
    QCOMPARE(data.at(10).name, QStringLiteral("Input Channel 4 Current"));
    QCOMPARE(data.at(61).name, QStringLiteral("Input Channel 4 Current THD"));
    int familyRows = 0, channelRows = 0;
    for (const ItemGroup &row : data) {
        QCOMPARE(row.items.size(), 4);
        const QString stem = keyName(row.items.at(0).registerId).chopped(int(qstrlen("_MAX_VALUE")));
        const char *endings[] = {"_MAX_VALUE", "_MAX_TIME", "_MIN_VALUE", "_MIN_TIME"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(keyName(row.items.at(i).registerId), stem + QLatin1String(endings[i]));
            QCOMPARE(row.items.at(i).definition.itemKind, int(ItemKind::PlainCell));
        }
        const RegisterDefinition maxValue = map.value(row.items.at(0).registerId);
        const RegisterDefinition maxTime = map.value(row.items.at(1).registerId);
        QCOMPARE(maxTime.address, maxValue.address + 2);
        if (maxValue.address < 0x51A8)
            ++familyRows;
        else if (maxValue.address >= 0x52E0 && maxValue.address < 0x5548)
            ++channelRows;
    }
    QCOMPARE(familyRows, 25);
    QCOMPARE(channelRows, 37);
}

// The sample Parse folder's "6.15" overlay gives the records that firmware
// brings their captions and units: exactly the keys of "Independent Wiring
// Max/Min" that the base file lacks, written as the base file is.
void TestVantrelXPagePatches::sampleOverlayCaptionsTheNewRecords()
{
    const QString folder = QStringLiteral(QV_DATA_DIR "/Parse/VantrelXV3/");
    QFile overlayFile(folder + QStringLiteral("Patch Json/6.15_independent_wiring_max_min.json"));
    QVERIFY(overlayFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = overlayFile.readAll();
    QVERIFY(QJsonDocument::fromJson(text).isObject());
    // One key a line, indented by four blanks, in the order of the register enumeration.
    QStringList overlayKeys;
    int previous = -1;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line == "{" || line == "}")
            continue;
        QVERIFY2(line.startsWith("    \"") && !line.startsWith("     "), line.constData());
        const QByteArray key = line.mid(5, line.indexOf('"', 5) - 5);
        bool ok = false;
        const int id = QMetaEnum::fromType<K::VantrelXV3Modbus>().keyToValue(key.constData(), &ok);
        QVERIFY2(ok && id > previous, key.constData());
        previous = id;
        overlayKeys << QString::fromLatin1(key);
    }

    QFile baseFile(folder + QStringLiteral("VantrelXV3_Parse.json"));
    QVERIFY(baseFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QJsonObject base = QJsonDocument::fromJson(baseFile.readAll()).object();
    VantrelXV3Organizer organizer;
    organizer.organize("6.15");
    QMap<int, QString> uncaptioned; // in enumeration order
    for (const ItemGroup &row : organizer.getReadingTable("Independent Wiring Max/Min").value(0).rows) {
        for (const PageItem &item : row.items) {
            if (item.definition.itemKind != ItemKind::PlainCell)
                continue;
            const QString key = keyName(item.registerId);
            if (!base.contains(key))
                uncaptioned.insert(item.registerId, key);
            // Every cell now has its caption, every value its unit.
            QVERIFY2(item.definition.properties.contains("translation"), qPrintable(key));
            QCOMPARE(item.definition.properties.contains("unit"), key.endsWith(QLatin1String("_VALUE")));
        }
    }
    QCOMPARE(overlayKeys, QStringList(uncaptioned.values()));
    QCOMPARE(overlayKeys.size(), 148);

    // Below "6.15" the overlay is not read.
    const ItemPropertyMap at614 = organizer.loadParseJson(0, "6.14");
    QVERIFY(!at614.isEmpty());
    QVERIFY(!at614.contains(K::PA_IIC_MAX_VALUE));
    QCOMPARE(organizer.loadParseJson(0, "6.15").value(K::PA_IIC_MAX_VALUE).value("unit").toString(),
             QStringLiteral("kW"));
}

void TestVantrelXPagePatches::sharedModelCheck_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("placeholders");
    QTest::newRow("6.08") << "6.08" << 0;
    // "Independent Wiring System" 3, "... Demand" 2, "... Energy" 20.
    QTest::newRow("6.13") << "6.13" << 25;
    QTest::newRow("6.15") << "6.15" << 25;
}

// The merged model against the register map a meter of that firmware loads.
// The kind-28 placeholders of the independent-wiring tables are the only items
// a read block does not cover, and they are exempt on those pages only.
void TestVantrelXPagePatches::sharedModelCheck()
{
    QFETCH(QString, firmware);
    QFETCH(int, placeholders);
    VantrelXV3Organizer organizer;
    organizer.organize(firmware);
    const RegisterMap map = effectiveRegisterMap(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), firmware);

    PageModelCheckRules rules;
    for (const QString &key : commandButtonKeys)
        rules.unreadIds.insert(QMetaEnum::fromType<K::VantrelXV3Modbus>().keyToValue(key.toLatin1().constData()));
    QVERIFY(!rules.unreadIds.contains(-1));
    rules.catalogueAddresses = ParameterCatalogue::catalogueAddresses();
    rules.keyName = keyName;

    const QStringList outside = checkPageModel(organizer, map, rules);
    QCOMPARE(outside.size(), placeholders);
    for (const QString &line : outside) {
        const QString page = line.section(QStringLiteral(": "), 0, 0);
        QVERIFY2(placeholderPages.contains(page) && line.contains(QStringLiteral("item inside a read block"))
                     && line.contains(QStringLiteral("_COUNT"))
                     && line.endsWith(QStringLiteral("kind 28) lies outside every read block")),
                 qPrintable(line));
    }

    if (placeholders > 0) {
        for (const QString &page : placeholderPages)
            rules.unreadKindsOnPage.insert(page, {ItemKind::NoWidget});
    }
    const QStringList violations = checkPageModel(organizer, map, rules);
    QVERIFY2(violations.isEmpty(), qPrintable(firmware + QLatin1Char('\n') + violations.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestVantrelXPagePatches)
#include "tst_vantrelxpagepatches.moc"
