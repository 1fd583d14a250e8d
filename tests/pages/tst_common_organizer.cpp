#include "pages/CommonOrganizer.h"

#include <QJsonObject>

#include <functional>
#include <QMetaType>
#include <QtTest>

namespace {

PageItem item(int id, int kind = 0) { return {id, {kind, QJsonObject{{"translation", QString::number(id)}}}}; }

// An organizer whose containers a test fills directly.
class ModelUnderTest : public CommonOrganizer
{
public:
    using CommonOrganizer::barChartMap;
    using CommonOrganizer::dataLogReadMap;
    using CommonOrganizer::dataLogSelectMap;
    using CommonOrganizer::dualReadMap;
    using CommonOrganizer::eventReadMap;
    using CommonOrganizer::initialPageList;
    using CommonOrganizer::navigationList;
    using CommonOrganizer::pageInfoMap;
    using CommonOrganizer::paraSelectMap;
    using CommonOrganizer::polarItemMap;
    using CommonOrganizer::polarLabelMap;
    using CommonOrganizer::readingItemMap;
    using CommonOrganizer::readingTableMap;
    using CommonOrganizer::settingItemMap;
    using CommonOrganizer::settingTableMap;
};

// Which page patches ran, in order, across one organize call.
QStringList appliedPatches;

// A patcher with three page patches that exercise every merge rule.
class TestPatcher : public CommonOrganizer
{
    Q_OBJECT
public:
    using PagePatchFunction = PagePatchFunctionOf<TestPatcher>;

    explicit TestPatcher(QObject *parent = nullptr) : CommonOrganizer(parent) {}

    int registerPatches()
    {
        patchMap = {
            {"6.08", &TestPatcher::patch608},
            {"6.13", &TestPatcher::patch613},
            {"6.15", &TestPatcher::patch615},
        };
        clearAll();
        return 0;
    }
    QMap<QString, PagePatchFunction> getPatchMap() const { return patchMap; }
    void clearAll() { clearPatchContainers(); }

private:
    // Redefines "Meter" and names "Margins", for which it only gives margins
    // that carry no page margin.
    QVector<QString> patch608(const ItemPropertyMap &)
    {
        clearAll();
        appliedPatches << "6.08";
        pageInfoMap.insert("Meter", {7, {{0x608, 8, 3}}});
        readingItemMap.insert("Meter", {{"Main", {{"Basic", {item(608)}}}}});
        readingMarginsMap.insert("Margins", {9, 0, 9, 9, 9, 9});
        return {"Meter", "Margins"};
    }

    // Redefines "Meter" again, gives "Table" a kind without read blocks and
    // new items, and replaces the menu.
    QVector<QString> patch613(const ItemPropertyMap &)
    {
        clearAll();
        appliedPatches << "6.13";
        pageInfoMap.insert("Meter", {7, {{0x613, 13, 3}}});
        pageInfoMap.insert("Table", {4, {}});
        settingItemMap.insert("Table", {{"Main", {{"Patched", {item(613)}}}}});
        settingTableMap.insert("Table", {{"Never"}, {{"Row", {item(999)}}}});
        navigationList = {{"Reading", "Patched Menu", {}}};
        return {"Meter", "Table", "Unknown"};
    }

    // Only replaces the initial list.
    QVector<QString> patch615(const ItemPropertyMap &)
    {
        clearAll();
        appliedPatches << "6.15";
        initialPageList = {"Meter"};
        polarLabelMap.insert("Meter", {1, {{"Never", 1}}});
        return {};
    }

    QMap<QString, PagePatchFunction> patchMap;
};

// A family organizer built on the shared organize step.
class TestOrganizer : public CommonOrganizer
{
public:
    int organize(const QString &firmwareVersion)
    {
        // Model 3 has no Parse folder: the properties are empty.
        return organizeWith<TestPatcher>(3, firmwareVersion,
                                         [this](const ItemPropertyMap &properties) { buildPages(properties); });
    }

    void buildPages(const ItemPropertyMap &)
    {
        navigationList = {{"Setting", "Table", {}}, {"Reading", "Meter", {}}};
        pageInfoMap = {
            {"Meter", {7, {{0x100, 2, 3}}}}, {"Table", {1, {{0x200, 4, 3}}}}, {"Margins", {7, {{0x300, 1, 3}}}}};
        initialPageList = {"Table"};
        readingItemMap = {{"Meter", {{"Main", {{"Basic", {item(1)}}}}}}};
        readingMarginsMap = {{"Margins", {4, 4, 4, 4, 4, 4}}};
        settingTableMap = {{"Table", {{"Header"}, {{"Row", {item(2)}}}}}};
    }
};

// A patcher with one patch ("1.0") for the page "P", whose records a test sets.
class ConfigurablePatcher : public CommonOrganizer
{
    Q_OBJECT
public:
    using PagePatchFunction = PagePatchFunctionOf<ConfigurablePatcher>;
    using CommonOrganizer::barChartMap;
    using CommonOrganizer::dataLogReadMap;
    using CommonOrganizer::dataLogSelectMap;
    using CommonOrganizer::dualReadMap;
    using CommonOrganizer::eventReadMap;
    using CommonOrganizer::pageInfoMap;
    using CommonOrganizer::paraSelectMap;
    using CommonOrganizer::polarChartMap;
    using CommonOrganizer::polarItemMap;
    using CommonOrganizer::polarLabelMap;
    using CommonOrganizer::readingGroupLayoutMap;
    using CommonOrganizer::readingItemMap;
    using CommonOrganizer::readingMarginsMap;
    using CommonOrganizer::readingTableMap;
    using CommonOrganizer::settingGroupLayoutMap;
    using CommonOrganizer::settingItemMap;
    using CommonOrganizer::settingMarginsMap;
    using CommonOrganizer::settingTableMap;
    using CommonOrganizer::settingTableSpanMap;

    static std::function<void(ConfigurablePatcher &)> fill;

    explicit ConfigurablePatcher(QObject *parent = nullptr) : CommonOrganizer(parent) {}
    int registerPatches()
    {
        patchMap = {{"1.0", &ConfigurablePatcher::patch}};
        clearAll();
        return 0;
    }
    QMap<QString, PagePatchFunction> getPatchMap() const { return patchMap; }
    void clearAll() { clearPatchContainers(); }

private:
    QVector<QString> patch(const ItemPropertyMap &)
    {
        clearAll();
        fill(*this);
        return {"P"};
    }
    QMap<QString, PagePatchFunction> patchMap;
};

std::function<void(ConfigurablePatcher &)> ConfigurablePatcher::fill;

// An organizer with a record for "P" in every container.
class FullOrganizer : public CommonOrganizer
{
public:
    int organize(const QString &firmwareVersion)
    {
        return organizeWith<ConfigurablePatcher>(3, firmwareVersion, [this](const ItemPropertyMap &) { buildPages(); });
    }
    void buildPages()
    {
        const QString p = "P";
        pageInfoMap.insert(p, {0, {{0x10, 1, 3}}});
        settingGroupLayoutMap.insert(p, {{"Main", {{"A;1*1"}}}});
        settingMarginsMap.insert(p, {1, 1, 1, 1, 1, 1});
        settingItemMap.insert(p, {{"Main", {{"A", {item(1)}}}}});
        settingTableSpanMap.insert(p, {{0, 0, 1, 2}});
        settingTableMap.insert(p, {{"h"}, {{"r", {item(2)}}}});
        paraSelectMap.insert(p, {4, {{"c", {{3, 0x20, 1, {}}}}}, {{"g", {item(3)}}}});
        dataLogSelectMap.insert(p, {4, {{"c", {{4, 0x30, 2, {}}}}}, {{"g", {item(4)}}}});
        dataLogReadMap.insert(p, {{"s", {item(5)}}});
        eventReadMap.insert(p, {{"h"}, {{"e", {item(6)}}}});
        dualReadMap.insert(p, {{"h"}, {{"d", {item(7)}}}});
        readingGroupLayoutMap.insert(p, {{"Main", {{"B;1*1"}}}});
        readingMarginsMap.insert(p, {2, 2, 2, 2, 2, 2});
        readingItemMap.insert(p, {{"Main", {{"B", {item(8)}}}}});
        readingTableMap.insert(p, {{"t", {"h"}, {{"r", {item(9)}}}}});
        barChartMap.insert(p, {{"c", {"a"}, {item(10)}}});
        polarChartMap.insert(p, {PhaseAngles, {{"tab", {{"V", Qt::red, 2, true}}}}});
        polarItemMap.insert(p, {1, {item(11)}});
        polarLabelMap.insert(p, {0, {{"Unbalance V (%):", 12}}});
    }
};

// The lookups of page "P" in which two organizers differ.
QStringList differences(const CommonOrganizer &a, const CommonOrganizer &b)
{
    const QString p = "P";
    QStringList names;
    const auto check = [&names](bool same, const char *name) {
        if (!same)
            names << name;
    };
    check(a.getPageInfo(p) == b.getPageInfo(p), "PageInfo");
    check(a.getSettingGroupLayout(p) == b.getSettingGroupLayout(p), "SettingGroupLayout");
    check(a.getSettingMargins(p) == b.getSettingMargins(p), "SettingMargins");
    check(a.getSettingItems(p) == b.getSettingItems(p), "SettingItems");
    check(a.getSettingTableSpans(p) == b.getSettingTableSpans(p), "SettingTableSpans");
    check(a.getSettingTable(p) == b.getSettingTable(p), "SettingTable");
    check(a.getParaSelect(p) == b.getParaSelect(p), "ParaSelect");
    check(a.getDataLogSelect(p) == b.getDataLogSelect(p), "DataLogSelect");
    check(a.getDataLogRead(p) == b.getDataLogRead(p), "DataLogRead");
    check(a.getEventRead(p) == b.getEventRead(p), "EventRead");
    check(a.getDualRead(p) == b.getDualRead(p), "DualRead");
    check(a.getReadingGroupLayout(p) == b.getReadingGroupLayout(p), "ReadingGroupLayout");
    check(a.getReadingMargins(p) == b.getReadingMargins(p), "ReadingMargins");
    check(a.getReadingItems(p) == b.getReadingItems(p), "ReadingItems");
    check(a.getReadingTable(p) == b.getReadingTable(p), "ReadingTable");
    check(a.getBarCharts(p) == b.getBarCharts(p), "BarCharts");
    check(a.getPolarChart(p) == b.getPolarChart(p), "PolarChart");
    check(a.getPolarItems(p) == b.getPolarItems(p), "PolarItems");
    check(a.getPolarLabels(p) == b.getPolarLabels(p), "PolarLabels");
    check(a.getMenuListUnfiltered() == b.getMenuListUnfiltered(), "Menu");
    check(a.getInitialPageListUnfiltered() == b.getInitialPageListUnfiltered(), "InitialPages");
    return names;
}

ModelInfo modelInfo(int family, int edition, int variant)
{
    ModelInfo info;
    info.family = family;
    info.edition = edition;
    info.variant = variant;
    return info;
}

} // namespace

class TestCommonOrganizer : public QObject
{
    Q_OBJECT
private slots:
    void lookupsOfUnknownPageGiveDefaults();
    void pageEnumVecWalksTheContainerOfTheKind();
    void hiddenPageList_data();
    void hiddenPageList();
    void menuListDropsFirstEntryPerHiddenName();
    void initialListDropsOnlyEqualNames();
    void organizeMergesPatches_data();
    void organizeMergesPatches();
    void mergeRules();
    void mergeTestsEachContainer();
    void layoutStringsParse_data();
    void layoutStringsParse();
    void metaTypesAreRegisteredByName();
};

void TestCommonOrganizer::lookupsOfUnknownPageGiveDefaults()
{
    const CommonOrganizer organizer;
    const QString page = "Waveform";
    QCOMPARE(organizer.getPageInfo(page).pageKind, 0);
    QVERIFY(organizer.getPageInfo(page).readBlocks.isEmpty());
    QVERIFY(organizer.getPageEnumVec(page).isEmpty());
    QVERIFY(organizer.getSettingGroupLayout(page).isEmpty());
    QCOMPARE(organizer.getSettingMargins(page), LayoutMargins({0, 0, 0, 0, 0, 0}));
    QCOMPARE(organizer.getReadingMargins(page), LayoutMargins({0, 0, 0, 0, 0, 0}));
    QVERIFY(organizer.getSettingItems(page).isEmpty());
    QVERIFY(organizer.getSettingTableSpans(page).isEmpty());
    QCOMPARE(organizer.getSettingTable(page), TableDefinition());
    QCOMPARE(organizer.getParaSelect(page), ParaSelectDefinition());
    QCOMPARE(organizer.getParaSelect(page).maxSpace, 0);
    QCOMPARE(organizer.getDataLogSelect(page), ParaSelectDefinition());
    QVERIFY(organizer.getDataLogRead(page).isEmpty());
    QCOMPARE(organizer.getEventRead(page), TableDefinition());
    QCOMPARE(organizer.getDualRead(page), TableDefinition());
    QVERIFY(organizer.getReadingGroupLayout(page).isEmpty());
    QVERIFY(organizer.getReadingItems(page).isEmpty());
    QVERIFY(organizer.getReadingTable(page).isEmpty());
    QVERIFY(organizer.getBarCharts(page).isEmpty());
    QCOMPARE(organizer.getPolarChart(page).chartType, SequenceComponents);
    QVERIFY(organizer.getPolarChart(page).tabs.isEmpty());
    QCOMPARE(organizer.getPolarItems(page), PolarItemSet());
    QCOMPARE(organizer.getPolarLabels(page), PolarLabelSet());
    QVERIFY(organizer.getMenuListUnfiltered().isEmpty());
    QVERIFY(organizer.getInitialPageListUnfiltered().isEmpty());
}

void TestCommonOrganizer::pageEnumVecWalksTheContainerOfTheKind()
{
    ModelUnderTest m;
    for (int kind = 0; kind <= 11; ++kind)
        m.pageInfoMap.insert(QString("K%1").arg(kind), {kind, {{0, 1, 3}}});

    m.settingItemMap.insert("K0", {{"A", {{"g1", {item(1), item(2)}}, {"g2", {item(3)}}}}, {"B", {{"g3", {item(1)}}}}});
    m.settingTableMap.insert("K1", {{"h"}, {{"r1", {item(5)}}, {"r2", {item(6, 28)}}}});
    ParaSelectDefinition select{
        40, {{"class", {{77, 0x3000, 2, {}}}}}, {{"Read Sequence", {item(10), item(11)}}, {"Basic", {item(12)}}}};
    m.paraSelectMap.insert("K2", select);
    m.dataLogSelectMap.insert("K3", select);
    m.dataLogReadMap.insert("K4", {{"s", {item(20)}}, {"r", {item(21)}}});
    m.eventReadMap.insert("K5", {{"h"}, {{"e", {item(30), item(31)}}}});
    m.dualReadMap.insert("K6", {{"h"}, {{"d", {item(32)}}}});
    m.readingItemMap.insert("K7", {{"Main", {{"g", {item(40), item(41)}}}}});
    m.barChartMap.insert("K8", {{"c1", {"a"}, {item(50)}}, {"c2", {"b", "c"}, {item(51), item(52)}}});
    m.polarItemMap.insert("K9", {2, {item(60), item(61)}});
    m.polarLabelMap.insert("K9", {0, {{"Unbalance V (%):", 88}}});
    m.readingTableMap.insert("K10",
                             {{"t1", {"h"}, {{"Volts", {item(70)}}, {"Save Button", {item(0, 3)}}}},
                              {"t2", {"h"}, {{"Button", {item(71, 2)}}}}});
    // A kind no template has, with items filed under another kind's container.
    m.settingItemMap.insert("K11", {{"Main", {{"g", {item(90)}}}}});

    QCOMPARE(m.getPageEnumVec("K0"), QVector<int>({1, 2, 3, 1}));
    QCOMPARE(m.getPageEnumVec("K1"), QVector<int>({5, 6}));
    QCOMPARE(m.getPageEnumVec("K2"), QVector<int>({10, 11, 12}));
    QCOMPARE(m.getPageEnumVec("K3"), QVector<int>({10, 11, 12}));
    QCOMPARE(m.getPageEnumVec("K4"), QVector<int>({20, 21}));
    QCOMPARE(m.getPageEnumVec("K5"), QVector<int>({30, 31}));
    QCOMPARE(m.getPageEnumVec("K6"), QVector<int>({32}));
    QCOMPARE(m.getPageEnumVec("K7"), QVector<int>({40, 41}));
    QCOMPARE(m.getPageEnumVec("K8"), QVector<int>({50, 51, 52}));
    QCOMPARE(m.getPageEnumVec("K9"), QVector<int>({60, 61}));
    QCOMPARE(m.getPageEnumVec("K10"), QVector<int>({70, 0, 71}));
    QVERIFY(m.getPageEnumVec("K11").isEmpty());

    // A page without a PageInfo is kind 0; one whose kind's container lacks it gives nothing.
    m.settingItemMap.insert("NoInfo", {{"Main", {{"g", {item(7)}}}}});
    QCOMPARE(m.getPageEnumVec("NoInfo"), QVector<int>({7}));
    m.pageInfoMap.insert("Empty", {7, {{0, 1, 3}}});
    QVERIFY(m.getPageEnumVec("Empty").isEmpty());

    // Lookups hand out copies.
    QVector<SectionGroups> copy = m.getReadingItems("K7");
    copy[0].groups.clear();
    QCOMPARE(m.getReadingItems("K7").at(0).groups.size(), 1);
}

void TestCommonOrganizer::hiddenPageList_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QVector<QString>>("hidden");

    const QString iw = "Independent Wiring", iwr = "Independent Wiring Reading";
    QTest::newRow("0/0/0") << 0 << 0 << 0 << QVector<QString>{"Waveform", "Event Log"};
    QTest::newRow("0/0/2") << 0 << 0 << 2
                           << QVector<QString>{"Data Log", "Waveform", "Event Log", "TOU Setting", "TOU Reading"};
    QTest::newRow("0/0/1") << 0 << 0 << 1 << QVector<QString>{};
    QTest::newRow("0/1/7") << 0 << 1 << 7 << QVector<QString>{iw, iwr, "Waveform", "Event Log"};
    QTest::newRow("0/2/3") << 0 << 2 << 3 << QVector<QString>{iw,          iwr,           "Data Log",   "Waveform",
                                                              "Event Log", "TOU Setting", "TOU Reading"};
    QTest::newRow("0/2/4") << 0 << 2 << 4
                           << QVector<QString>{iw, iwr, "Waveform", "Event Log", "TOU Setting", "TOU Reading"};
    QTest::newRow("0/2/5") << 0 << 2 << 5 << QVector<QString>{iw, iwr, "Waveform", "Event Log"};
    QTest::newRow("0/2/6") << 0 << 2 << 6 << QVector<QString>{iw, iwr, "TOU Setting", "TOU Reading"};
    QTest::newRow("0/2/0") << 0 << 2 << 0 << QVector<QString>{iw, iwr};
    QTest::newRow("0/3/0") << 0 << 3 << 0 << QVector<QString>{};
    QTest::newRow("1/0/8") << 1 << 0 << 8 << QVector<QString>{"Event Setting", "Event Log"};
    QTest::newRow("1/2/8") << 1 << 2 << 8 << QVector<QString>{"Event Setting", "Event Log"};
    QTest::newRow("1/0/0") << 1 << 0 << 0 << QVector<QString>{};
    QTest::newRow("2/0/0") << 2 << 0 << 0 << QVector<QString>{};
    QTest::newRow("2/2/3") << 2 << 2 << 3 << QVector<QString>{};
    QTest::newRow("5/0/0") << 5 << 0 << 0 << QVector<QString>{};
}

void TestCommonOrganizer::hiddenPageList()
{
    QFETCH(int, family);
    QFETCH(int, edition);
    QFETCH(int, variant);
    QFETCH(QVector<QString>, hidden);
    const CommonOrganizer organizer;
    QCOMPARE(organizer.getHiddenPageList(modelInfo(family, edition, variant)), hidden);
}

void TestCommonOrganizer::menuListDropsFirstEntryPerHiddenName()
{
    ModelUnderTest m;
    m.navigationList = {
        {"Setting", "General", {}},
        {"Setting", "Data Log", {"Data Log 1"}},
        {"Reading", "Data Log", {"Data Log 1 Reading"}},
        {"Reading", "Waveform", {}},
        {"Reading", "data log", {}},
    };
    // VantrelX edition 0 variant 2 hides "Data Log" once, and "Waveform".
    const QVector<NavigationEntry> menu = m.getMenuList(modelInfo(0, 0, 2));
    QCOMPARE(menu.size(), 3);
    QCOMPARE(menu.at(0).title, QString("General"));
    QCOMPARE(menu.at(1), NavigationEntry({"Reading", "Data Log", {"Data Log 1 Reading"}}));
    QCOMPARE(menu.at(2).title, QString("data log"));
    QCOMPARE(m.getMenuListUnfiltered().size(), 5);
    // An OvriDC EV meter loses nothing.
    QCOMPARE(m.getMenuList(modelInfo(2, 0, 2)), m.navigationList);
}

void TestCommonOrganizer::initialListDropsOnlyEqualNames()
{
    ModelUnderTest m;
    m.initialPageList = {"Data Log 1", "Event Setting", "Event Log", "Event Log", "General"};
    QCOMPARE(m.getInitialPageList(modelInfo(1, 0, 8)), QVector<QString>({"Data Log 1", "Event Log", "General"}));
    QCOMPARE(m.getInitialPageListUnfiltered(), m.initialPageList);
    // "Data Log" removes neither "Data Log 1" nor a second "Data Log".
    m.initialPageList = {"Data Log 1", "Data Log", "Data Log"};
    QCOMPARE(m.getInitialPageList(modelInfo(0, 0, 2)), QVector<QString>({"Data Log 1", "Data Log"}));
}

void TestCommonOrganizer::organizeMergesPatches_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QStringList>("applied");
    QTest::newRow("below all") << "6.07" << QStringList{};
    QTest::newRow("6.08") << "6.08" << QStringList{"6.08"};
    QTest::newRow("6.14") << "6.14" << QStringList{"6.08", "6.13"};
    QTest::newRow("6.15") << "6.15" << QStringList{"6.08", "6.13", "6.15"};
    // Versions compare as text: "10.0" sorts before "6.08", "6.9" after "6.15".
    QTest::newRow("10.0") << "10.0" << QStringList{};
    QTest::newRow("6.9") << "6.9" << QStringList{"6.08", "6.13", "6.15"};
}

void TestCommonOrganizer::organizeMergesPatches()
{
    QFETCH(QString, firmware);
    QFETCH(QStringList, applied);
    appliedPatches.clear();
    TestOrganizer organizer;
    QCOMPARE(organizer.organize(firmware), 0);
    QCOMPARE(appliedPatches, applied);
}

void TestCommonOrganizer::mergeRules()
{
    TestOrganizer built;
    built.buildPages({});
    TestOrganizer organizer;
    organizer.organize("6.15");

    // Later versions win where their records pass the test.
    QCOMPARE(organizer.getPageInfo("Meter"), PageInfo({7, {{0x613, 13, 3}}}));
    QCOMPARE(organizer.getReadingItems("Meter").at(0).groups.at(0).items.at(0).registerId, 608);
    // Margins without a page margin change nothing.
    QCOMPARE(organizer.getReadingMargins("Margins"), LayoutMargins({4, 4, 4, 4, 4, 4}));
    // A kind without read blocks leaves the PageInfo, kind included, as it was;
    // other records of the page are still merged; settings tables never are.
    QCOMPARE(organizer.getPageInfo("Table"), built.getPageInfo("Table"));
    QCOMPARE(organizer.getSettingItems("Table").at(0).groups.at(0).name, QString("Patched"));
    QCOMPARE(organizer.getSettingTable("Table"), built.getSettingTable("Table"));
    // A named page the patch did not define gains nothing.
    QCOMPARE(organizer.getPageInfo("Unknown"), PageInfo());
    // A menu or initial list replaces the one in force; label rows are never merged.
    QCOMPARE(organizer.getMenuListUnfiltered(), QVector<NavigationEntry>({{"Reading", "Patched Menu", {}}}));
    QCOMPARE(organizer.getInitialPageListUnfiltered(), QVector<QString>({"Meter"}));
    QCOMPARE(organizer.getPolarLabels("Meter"), PolarLabelSet());

    // Below every patch the model is the built one.
    TestOrganizer unpatched;
    unpatched.organize("6.00");
    QCOMPARE(unpatched.getMenuListUnfiltered(), built.getMenuListUnfiltered());
    QCOMPARE(unpatched.getPageInfo("Meter"), built.getPageInfo("Meter"));
    QCOMPARE(unpatched.getReadingItems("Meter"), built.getReadingItems("Meter"));
    QCOMPARE(unpatched.getInitialPageListUnfiltered(), built.getInitialPageListUnfiltered());
}

void TestCommonOrganizer::mergeTestsEachContainer()
{
    using Fill = std::function<void(ConfigurablePatcher &)>;
    struct Case
    {
        const char *name;
        Fill fill;
        QStringList changed;
    };
    const QString p = "P";
    const QVector<Case> cases = {
        {"page info with blocks",
         [p](ConfigurablePatcher &c) {
             c.pageInfoMap.insert(p, {4, {{1, 1, 3}}});
         },
         {"PageInfo"}},
        {"page info without blocks",
         [p](ConfigurablePatcher &c) {
             c.pageInfoMap.insert(p, {4, {}});
         },
         {}},
        {"setting layout",
         [p](ConfigurablePatcher &c) {
             c.settingGroupLayoutMap.insert(p, {{"Main", {{"X;1*1"}}}});
         },
         {"SettingGroupLayout"}},
        {"empty setting layout", [p](ConfigurablePatcher &c) { c.settingGroupLayoutMap.insert(p, {}); }, {}},
        {"setting margins",
         [p](ConfigurablePatcher &c) {
             c.settingMarginsMap.insert(p, {0, 7, 0, 0, 0, 0});
         },
         {"SettingMargins"}},
        {"setting margins without page margin",
         [p](ConfigurablePatcher &c) {
             c.settingMarginsMap.insert(p, {7, 0, 7, 7, 7, 7});
         },
         {}},
        {"setting items",
         [p](ConfigurablePatcher &c) {
             c.settingItemMap.insert(p, {{"Main", {}}});
         },
         {"SettingItems"}},
        {"empty setting items", [p](ConfigurablePatcher &c) { c.settingItemMap.insert(p, {}); }, {}},
        {"spans",
         [p](ConfigurablePatcher &c) {
             c.settingTableSpanMap.insert(p, {{1, 1, 1, 1}});
         },
         {"SettingTableSpans"}},
        {"empty spans", [p](ConfigurablePatcher &c) { c.settingTableSpanMap.insert(p, {}); }, {}},
        {"settings table never",
         [p](ConfigurablePatcher &c) {
             c.settingTableMap.insert(p, {{"x"}, {{"y", {item(99)}}}});
         },
         {}},
        {"para select",
         [p](ConfigurablePatcher &c) {
             c.paraSelectMap.insert(p, {0, {{"x", {}}}, {}});
         },
         {"ParaSelect"}},
        {"para select without catalogue",
         [p](ConfigurablePatcher &c) {
             c.paraSelectMap.insert(p, {40, {}, {{"g", {item(99)}}}});
         },
         {}},
        {"data log select",
         [p](ConfigurablePatcher &c) {
             c.dataLogSelectMap.insert(p, {0, {{"x", {}}}, {}});
         },
         {"DataLogSelect"}},
        {"data log select without catalogue",
         [p](ConfigurablePatcher &c) {
             c.dataLogSelectMap.insert(p, {40, {}, {{"g", {item(99)}}}});
         },
         {}},
        {"data log read",
         [p](ConfigurablePatcher &c) {
             c.dataLogReadMap.insert(p, {{"x", {}}});
         },
         {"DataLogRead"}},
        {"empty data log read", [p](ConfigurablePatcher &c) { c.dataLogReadMap.insert(p, {}); }, {}},
        {"event read",
         [p](ConfigurablePatcher &c) {
             c.eventReadMap.insert(p, {{}, {{"x", {}}}});
         },
         {"EventRead"}},
        {"event read without rows",
         [p](ConfigurablePatcher &c) {
             c.eventReadMap.insert(p, {{"x"}, {}});
         },
         {}},
        {"dual read",
         [p](ConfigurablePatcher &c) {
             c.dualReadMap.insert(p, {{}, {{"x", {}}}});
         },
         {"DualRead"}},
        {"dual read without rows",
         [p](ConfigurablePatcher &c) {
             c.dualReadMap.insert(p, {{"x"}, {}});
         },
         {}},
        {"reading layout",
         [p](ConfigurablePatcher &c) {
             c.readingGroupLayoutMap.insert(p, {{"Main", {}}});
         },
         {"ReadingGroupLayout"}},
        {"empty reading layout", [p](ConfigurablePatcher &c) { c.readingGroupLayoutMap.insert(p, {}); }, {}},
        {"reading margins",
         [p](ConfigurablePatcher &c) {
             c.readingMarginsMap.insert(p, {0, 7, 0, 0, 0, 0});
         },
         {"ReadingMargins"}},
        {"reading margins without page margin",
         [p](ConfigurablePatcher &c) {
             c.readingMarginsMap.insert(p, {7, 0, 7, 7, 7, 7});
         },
         {}},
        {"reading items",
         [p](ConfigurablePatcher &c) {
             c.readingItemMap.insert(p, {{"Main", {}}});
         },
         {"ReadingItems"}},
        {"empty reading items", [p](ConfigurablePatcher &c) { c.readingItemMap.insert(p, {}); }, {}},
        {"reading table",
         [p](ConfigurablePatcher &c) {
             c.readingTableMap.insert(p, {{"x", {}, {}}});
         },
         {"ReadingTable"}},
        {"empty reading table", [p](ConfigurablePatcher &c) { c.readingTableMap.insert(p, {}); }, {}},
        {"bar charts",
         [p](ConfigurablePatcher &c) {
             c.barChartMap.insert(p, {{"x", {}, {}}});
         },
         {"BarCharts"}},
        {"empty bar charts", [p](ConfigurablePatcher &c) { c.barChartMap.insert(p, {}); }, {}},
        {"polar chart",
         [p](ConfigurablePatcher &c) {
             c.polarChartMap.insert(p, {SequenceComponents, {{"x", {}}}});
         },
         {"PolarChart"}},
        {"polar chart without tabs",
         [p](ConfigurablePatcher &c) {
             c.polarChartMap.insert(p, {SequenceComponents, {}});
         },
         {}},
        {"polar items",
         [p](ConfigurablePatcher &c) {
             c.polarItemMap.insert(p, {0, {item(99)}});
         },
         {"PolarItems"}},
        {"polar items without items",
         [p](ConfigurablePatcher &c) {
             c.polarItemMap.insert(p, {9, {}});
         },
         {}},
        {"polar labels never",
         [p](ConfigurablePatcher &c) {
             c.polarLabelMap.insert(p, {1, {{"x", 99}}});
         },
         {}},
    };

    FullOrganizer built;
    built.buildPages();
    for (const Case &c : cases) {
        ConfigurablePatcher::fill = c.fill;
        FullOrganizer organizer;
        organizer.organize("1.0");
        QVERIFY2(differences(organizer, built) == c.changed,
                 qPrintable(QString("%1: changed %2").arg(c.name, differences(organizer, built).join(", "))));
    }
    // Below the patch's version nothing is merged.
    ConfigurablePatcher::fill = cases.first().fill;
    FullOrganizer old;
    old.organize("0.9");
    QVERIFY(differences(old, built).isEmpty());
    ConfigurablePatcher::fill = nullptr;
}

void TestCommonOrganizer::layoutStringsParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("plain") << "Network Setting;2*3"
                           << "Network Setting" << 2 << 3;
    QTest::newRow("NULL") << "NULL;2*14"
                          << "NULL" << 2 << 14;
    QTest::newRow("slash") << "PT/CT Ratios;2*2"
                           << "PT/CT Ratios" << 2 << 2;
    QTest::newRow("no size") << "Title"
                             << "Title" << 0 << 0;
}

void TestCommonOrganizer::layoutStringsParse()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const LayoutCell cell = LayoutCell::parse(text);
    QCOMPARE(cell.title, title);
    QCOMPARE(cell.rows, rows);
    QCOMPARE(cell.columns, columns);
}

void TestCommonOrganizer::metaTypesAreRegisteredByName()
{
    const CommonOrganizer organizer;
    QVERIFY(QMetaType::type("PolarChartType") != QMetaType::UnknownType);
    QCOMPARE(QMetaType::type("SettingParaSelectVec"), qMetaTypeId<SettingParaSelectVec>());

    const SettingParaSelectVec catalogue{{"Energy", {{1, 0x4000, 2, {}}}}};
    QObject carrier;
    carrier.setProperty("paraSelectVec", QVariant::fromValue(catalogue));
    QCOMPARE(carrier.property("paraSelectVec").value<SettingParaSelectVec>(), catalogue);
    carrier.setProperty("polarChartType", QVariant::fromValue(PhaseAngles));
    QCOMPARE(carrier.property("polarChartType").value<PolarChartType>(), PhaseAngles);
}

QTEST_GUILESS_MAIN(TestCommonOrganizer)
#include "tst_common_organizer.moc"
