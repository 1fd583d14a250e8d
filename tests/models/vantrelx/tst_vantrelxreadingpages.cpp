#include "meter/MeterModel.h"
#include "meter/RegisterKeys.h"
#include "meter/RegisterMapLoader.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "support/PageModelCheck.h"
#include "support/TestWorkFolder.h"

#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

using K = VantrelXV3ModbusDefs;

QString keyName(int id) { return RegisterKeys::name(0, id); }
int keyId(const QString &name) { return RegisterKeys::id(0, name); }

QStringList keyNames(const QVector<int> &ids)
{
    QStringList names;
    for (int id : ids)
        names << keyName(id);
    return names;
}

QStringList keyNames(const QVector<PageItem> &items)
{
    QStringList names;
    for (const PageItem &item : items)
        names << keyName(item.registerId);
    return names;
}

QString ordinalText(int n)
{
    if (n % 100 >= 11 && n % 100 <= 13)
        return QString::number(n) + "th";
    switch (n % 10) {
    case 1:
        return QString::number(n) + "st";
    case 2:
        return QString::number(n) + "nd";
    case 3:
        return QString::number(n) + "rd";
    default:
        return QString::number(n) + "th";
    }
}

// The pages of this suite with their kinds and item counts.
struct PageShape
{
    const char *page;
    int kind;
    int items;
};

const PageShape pageShapes[] = {
    {"Real-Time Metering", PageKind::ReadingNumber, 40},
    {"High-Speed Metering", PageKind::ReadingNumber, 30},
    {"Real-Time Energy", PageKind::ReadingNumber, 49},
    {"THD", PageKind::ReadingNumber, 29},
    {"I/O Module 1 Reading", PageKind::ReadingNumber, 40},
    {"I/O Module 2 Reading", PageKind::ReadingNumber, 40},
    {"System Status", PageKind::ReadingNumber, 11},
    {"Data Log 1 Reading", PageKind::ReadingDataLog, 11},
    {"Data Log 2 Reading", PageKind::ReadingDataLog, 11},
    {"Data Log 3 Reading", PageKind::ReadingDataLog, 11},
    {"Data Log 4 Reading", PageKind::ReadingDataLog, 11},
    {"Event Log", PageKind::ReadingEvent, 56},
    {"Dual Source", PageKind::ReadingDual, 56},
    {"Current Month TOU", PageKind::ReadingTable, 96},
    {"Prior Month TOU", PageKind::ReadingTable, 96},
    {"Max/Min", PageKind::ReadingTable, 108},
    {"SOE Log", PageKind::ReadingTable, 44},
    {"Alarm Log", PageKind::ReadingTable, 68},
    {"Amplitude/Angle", PageKind::ReadingTable, 745},
    {"Voltage Spectrum", PageKind::ReadingBarChart, 186},
    {"Current Spectrum", PageKind::ReadingBarChart, 186},
    {"Sequence Components", PageKind::ReadingPolarChart, 14},
    {"Phase Angles", PageKind::ReadingPolarChart, 5},
};

// A model that holds only the reading pages, so the shared check judges them alone.
class ReadingPagesOnly : public CommonOrganizer
{
public:
    explicit ReadingPagesOnly(const ItemPropertyMap &properties)
    {
        for (const PageRecord &page : vantrelXReadingPages(PageItemFactory(properties)))
            add(page);
    }
};

} // namespace

// The VantrelX reading pages as the organizer builds them for a meter at firmware
// "6.06" (below every page patch), checked against the register map at that version
// and against the sample Parse file of the working folder.
class TestVantrelXReadingPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sharedModelCheck();
    void pageShape_data();
    void pageShape();
    void headings_data();
    void headings();
    void itemsInsideReadBlocks_data();
    void itemsInsideReadBlocks();
    void blocksCoveredExactly_data();
    void blocksCoveredExactly();
    void keysFollowTheirRules();
    void logWindowsHoldTheirFields();
    void numberPageLayouts();
    void itemProperties();

private:
    // Every item of the page, in getPageEnumVec order, with its kind.
    QVector<PageItem> pageItems(const QString &page) const;

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<VantrelXV3Organizer> organizer;
    RegisterMap map;
    ItemPropertyMap parse;
};

void TestVantrelXReadingPages::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    organizer.reset(new VantrelXV3Organizer);
    QCOMPARE(organizer->organize(QStringLiteral("6.06")), 0);
    parse = organizer->loadParseJson(0, QStringLiteral("6.06"));
    QVERIFY(!parse.isEmpty());
    QMap<int, QVariant> values;
    RegisterMapLoader::load(*RegisterMapLoader::baseMap(0), *RegisterMapLoader::patchMap(0), QStringLiteral("6.06"),
                            map, values);
    QVERIFY(!map.isEmpty());
}

QVector<PageItem> TestVantrelXReadingPages::pageItems(const QString &page) const
{
    QVector<PageItem> items;
    auto addGroups = [&items](const QVector<ItemGroup> &groups) {
        for (const ItemGroup &g : groups)
            items += g.items;
    };
    switch (organizer->getPageInfo(page).pageKind) {
    case PageKind::ReadingNumber:
        for (const SectionGroups &s : organizer->getReadingItems(page))
            addGroups(s.groups);
        break;
    case PageKind::ReadingDataLog:
        addGroups(organizer->getDataLogRead(page));
        break;
    case PageKind::ReadingEvent:
        addGroups(organizer->getEventRead(page).rows);
        break;
    case PageKind::ReadingDual:
        addGroups(organizer->getDualRead(page).rows);
        break;
    case PageKind::ReadingTable:
        for (const ReadingTableDefinition &t : organizer->getReadingTable(page))
            addGroups(t.rows);
        break;
    case PageKind::ReadingBarChart:
        for (const BarChartDefinition &c : organizer->getBarCharts(page))
            items += c.bars;
        break;
    case PageKind::ReadingPolarChart:
        items = organizer->getPolarItems(page).items;
        break;
    default:
        break;
    }
    return items;
}

void TestVantrelXReadingPages::sharedModelCheck()
{
    const ReadingPagesOnly pages(parse);
    QCOMPARE(pages.pageNames().size(), int(sizeof(pageShapes) / sizeof(pageShapes[0])));
    PageModelCheckRules rules;
    // The command buttons write a command and show no read value.
    rules.unreadIds = {K::DEMAND_CLEAR,     K::ENERGY_CLEAR,     K::TOU_SHARP_CLEAR, K::TOU_PEAK_CLEAR,
                       K::TOU_VALLEY_CLEAR, K::TOU_NORMAL_CLEAR, K::TOU_TOTAL_CLEAR, K::DUAL_ENERGY_CLEAR,
                       K::DUAL_LOG_CLEAR,   K::MAXMIN_CLEAR,     K::ALARM_CLEAR,     K::EVENT_CLEAR};
    rules.keyName = keyName;
    const RegisterMap effective = effectiveRegisterMap(*RegisterMapLoader::baseMap(0), *RegisterMapLoader::patchMap(0),
                                                       QStringLiteral("6.06"));
    QCOMPARE(checkPageModel(pages, effective, rules), QStringList());
    // The same pages in the organized model are the ones built here.
    for (const QString &page : pages.pageNames())
        QVERIFY2(organizer->pageRecord(page) == pages.pageRecord(page), qPrintable(page));
}

void TestVantrelXReadingPages::pageShape_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("items");
    for (const PageShape &s : pageShapes)
        QTest::newRow(s.page) << QString::fromLatin1(s.page) << s.kind << s.items;
}

void TestVantrelXReadingPages::pageShape()
{
    QFETCH(QString, page);
    QFETCH(int, kind);
    QFETCH(int, items);
    QCOMPARE(organizer->getPageInfo(page).pageKind, kind);
    const QVector<int> ids = organizer->getPageEnumVec(page);
    QCOMPARE(ids.size(), items);
    QVector<int> walked;
    for (const PageItem &item : pageItems(page))
        walked << item.registerId;
    QCOMPARE(ids, walked);
}

// Every column header, table title and chart heading of these pages, exactly as the
// meter window shows them.
void TestVantrelXReadingPages::headings_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("expected");
    const QStringList tou{"Parameter", "Sharp", "Peak", "Valley", "Normal", "Total"};
    QStringList amplitude{"Channel"};
    for (int n = 2; n <= 63; ++n)
        amplitude << ordinalText(n);
    QStringList orders;
    for (int n = 2; n <= 63; ++n)
        orders << QString::number(n);

    const struct
    {
        const char *page;
        const char *part;
        QStringList expected;
    } rows[] = {
        {"Event Log", "headers", {"No.", "Time Stamp", "Reason", "Rating (V)", "Threshold (%)", "Half-cycle"}},
        {"Dual Source",
         "headers",
         {"No.", "Time Stamp", "Switching Mode", "Metering Direction", "Energy 1 (To Grid)", "Energy 1 (To Generator)",
          "Energy 2 (To Grid)", "Energy 2 (To Generator)", "Energy 3 (To Grid)", "Energy 3 (To Generator)"}},
        {"Current Month TOU", "titles", {"Accumulated", "Incremental", "Maximum Demand"}},
        {"Current Month TOU", "headers 0", tou},
        {"Current Month TOU", "headers 1", tou},
        {"Current Month TOU", "headers 2", tou},
        {"Prior Month TOU",
         "titles",
         {"Prior Month TOU (Accumulated)", "Prior Month TOU (Incremental)", "Maximum Demand"}},
        {"Prior Month TOU", "headers 2", tou},
        {"Max/Min", "titles", {"Main"}},
        {"Max/Min", "headers 0", {"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}},
        {"SOE Log", "titles", {"Main"}},
        {"SOE Log", "headers 0", {"No.", "Time Stamp", "DI 1", "DI 2", "DI 3", "DI 4", "DI 5", "DI 6"}},
        {"Alarm Log", "titles", {"Main"}},
        {"Alarm Log", "headers 0", {"No.", "Time Stamp", "Alarm Channel", "Value", "Status", "Limit ID"}},
        {"Amplitude/Angle", "titles", {"Main"}},
        {"Amplitude/Angle", "headers 0", amplitude},
        {"Amplitude/Angle",
         "header samples",
         {"Channel", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd", "23rd", "31st", "61st", "62nd",
          "63rd"}},
        {"Voltage Spectrum",
         "chart titles",
         {"Harmonic Specturm Volts AN/AB ", "Harmonic Specturm Volts BN/BC ", "Harmonic Specturm Volts CN/CA "}},
        {"Current Spectrum",
         "chart titles",
         {"Harmonic Specturm IA ", "Harmonic Specturm IB ", "Harmonic Specturm IC "}},
        {"Voltage Spectrum", "categories", orders},
        {"Current Spectrum", "categories", orders},
        {"Sequence Components", "tabs", {"Positive Sequence", "Negative Sequence", "Zero Sequence"}},
        {"Sequence Components", "legend 0", {"VA", "IA"}},
        {"Sequence Components", "legend 2", {"VA", "IA"}},
        {"Sequence Components", "captions", {"Unbalance V (%):", "Unbalance I (%):"}},
        {"Phase Angles", "tabs", {"Phase Angles"}},
        {"Phase Angles",
         "legend 0",
         {"V AN(V AN)", "V BN(V AN)", "V CN(V AN)", "I AN(V AN)", "I BN(V AN)", "I CN(V AN)"}},
        {"Phase Angles", "captions", {}},
    };
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(r.page, r.part)))
            << QString::fromLatin1(r.page) << QString::fromLatin1(r.part) << r.expected;
}

void TestVantrelXReadingPages::headings()
{
    QFETCH(QString, page);
    QFETCH(QString, part);
    QFETCH(QStringList, expected);
    QStringList actual;
    const QVector<ReadingTableDefinition> tables = organizer->getReadingTable(page);
    const PolarChartDefinition polar = organizer->getPolarChart(page);
    const int index = part.section(' ', -1).toInt();
    if (part == "headers" && page == "Event Log") {
        actual = organizer->getEventRead(page).headers;
    } else if (part == "headers") {
        actual = organizer->getDualRead(page).headers;
    } else if (part == "titles") {
        for (const ReadingTableDefinition &t : tables)
            actual << t.title;
    } else if (part.startsWith("headers ")) {
        QVERIFY(index < tables.size());
        actual = tables.at(index).headers;
    } else if (part == "header samples") {
        for (const QString &h : tables.value(0).headers) {
            if (expected.contains(h))
                actual << h;
        }
        QCOMPARE(tables.value(0).headers.size(), 63);
    } else if (part == "chart titles") {
        for (const BarChartDefinition &c : organizer->getBarCharts(page))
            actual << c.title;
    } else if (part == "categories") {
        for (const BarChartDefinition &c : organizer->getBarCharts(page)) {
            QCOMPARE(c.categories, expected);
            QCOMPARE(c.bars.size(), c.categories.size());
        }
        actual = expected;
    } else if (part == "tabs") {
        for (const PolarChartTab &t : polar.tabs)
            actual << t.title;
    } else if (part.startsWith("legend ")) {
        QVERIFY(index < polar.tabs.size());
        for (const PolarSeries &s : polar.tabs.at(index).series)
            actual << s.name;
    } else if (part == "captions") {
        for (const PolarLabelRow &r : organizer->getPolarLabels(page).rows)
            actual << r.caption;
    }
    QCOMPARE(actual, expected);
}

void TestVantrelXReadingPages::itemsInsideReadBlocks_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("outside");
    // The only items that no read block of their page holds: the command buttons
    // that write a command and the save marker of the table pages.
    const QStringList tou{"TOU_SHARP_CLEAR",  "TOU_PEAK_CLEAR",  "TOU_VALLEY_CLEAR",
                          "TOU_NORMAL_CLEAR", "TOU_TOTAL_CLEAR", "VESKOR_SERIAL_NUMBER"};
    const QMap<QString, QStringList> outside{
        {"Real-Time Metering", {"DEMAND_CLEAR"}},
        {"Real-Time Energy", {"ENERGY_CLEAR"}},
        {"Current Month TOU", tou},
        {"Prior Month TOU", tou},
        {"Dual Source", {"DUAL_ENERGY_CLEAR", "DUAL_LOG_CLEAR"}},
        {"Max/Min", {"MAXMIN_CLEAR", "VESKOR_SERIAL_NUMBER"}},
        {"Alarm Log", {"ALARM_CLEAR", "VESKOR_SERIAL_NUMBER"}},
        {"SOE Log", {"VESKOR_SERIAL_NUMBER"}},
        {"Amplitude/Angle", {"VESKOR_SERIAL_NUMBER"}},
        {"Event Log", {"EVENT_CLEAR"}},
    };
    for (const PageShape &s : pageShapes)
        QTest::newRow(s.page) << QString::fromLatin1(s.page) << outside.value(QString::fromLatin1(s.page));
}

void TestVantrelXReadingPages::itemsInsideReadBlocks()
{
    QFETCH(QString, page);
    QFETCH(QStringList, outside);
    const QVector<PageReadInfo> blocks = organizer->getPageInfo(page).readBlocks;
    QStringList notRead;
    for (const PageItem &item : pageItems(page)) {
        const RegisterDefinition d = map.value(item.registerId);
        bool inside = false;
        for (const PageReadInfo &b : blocks) {
            inside = inside
                || (d.count > 0 && d.readFunctionCode == b.functionCode && d.address >= b.startAddress
                    && d.address + d.count <= b.startAddress + b.count);
        }
        if (!inside)
            notRead << keyName(item.registerId);
    }
    QCOMPARE(notRead, outside);
}

// On the harmonic and phasor pages the blocks read exactly the items' registers:
// no register is read for nothing and no block overlaps another.
void TestVantrelXReadingPages::blocksCoveredExactly_data()
{
    QTest::addColumn<QString>("page");
    for (const char *page :
         {"Amplitude/Angle", "Voltage Spectrum", "Current Spectrum", "Sequence Components", "Phase Angles"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void TestVantrelXReadingPages::blocksCoveredExactly()
{
    QFETCH(QString, page);
    QMap<int, int> readTimes; // register address -> blocks reading it
    for (const PageReadInfo &b : organizer->getPageInfo(page).readBlocks) {
        QCOMPARE(b.functionCode, 3);
        for (int a = b.startAddress; a < b.startAddress + b.count; ++a)
            readTimes[a] += 1;
    }
    QMap<int, int> usedTimes;
    for (const PageItem &item : pageItems(page)) {
        if (item.definition.itemKind == ItemKind::SaveButton)
            continue;
        const RegisterDefinition d = map.value(item.registerId);
        QVERIFY2(d.count > 0, qPrintable(keyName(item.registerId)));
        for (int a = d.address; a < d.address + d.count; ++a)
            usedTimes[a] += 1;
    }
    QStringList holes, overlaps;
    for (auto it = readTimes.cbegin(); it != readTimes.cend(); ++it) {
        if (!usedTimes.contains(it.key()))
            holes << QString::number(it.key(), 16);
        if (it.value() > 1 || usedTimes.value(it.key()) > 1)
            overlaps << QString::number(it.key(), 16);
    }
    QCOMPARE(holes, QStringList());
    QCOMPARE(overlaps, QStringList());
    QCOMPARE(usedTimes.keys(), readTimes.keys());
}

// The rows built by rule carry exactly the keys the rule names, by key name.
void TestVantrelXReadingPages::keysFollowTheirRules()
{
    // Amplitude/Angle: channel after channel, the amplitude row, then the angle row.
    const QVector<ReadingTableDefinition> amplitude = organizer->getReadingTable("Amplitude/Angle");
    QCOMPARE(amplitude.size(), 1);
    const QVector<ItemGroup> rows = amplitude.first().rows;
    QCOMPARE(rows.size(), 13);
    const char *channels[] = {"V1", "V2", "V3", "I1", "I2", "I3"};
    const char *labels[] = {"V A", "V B", "V C", "I A", "I B", "I C"};
    for (int c = 0; c < 6; ++c) {
        for (int angle = 0; angle < 2; ++angle) {
            const ItemGroup &row = rows.at(2 * c + angle);
            QCOMPARE(row.name, QStringLiteral("Harmonic %1 %2").arg(labels[c], angle ? "Angle" : "Amplitude"));
            QStringList expected;
            for (int n = 2; n <= 63; ++n)
                expected << QStringLiteral("%1_H_%2_%3_200MS").arg(channels[c], angle ? "ANG" : "AMP").arg(n);
            QCOMPARE(keyNames(row.items), expected);
            for (const PageItem &item : row.items)
                QCOMPARE(item.definition.itemKind, int(ItemKind::TableCell));
        }
    }
    QCOMPARE(rows.last().name, QStringLiteral("Save Button"));
    QCOMPARE(rows.last().items, (QVector<PageItem>{{K::VESKOR_SERIAL_NUMBER, {ItemKind::SaveButton, QJsonObject()}}}));

    // Spectra: stem, "_HR_", the order, "_3S", chart after chart.
    const QMap<QString, QStringList> stems{{"Voltage Spectrum", {"V1", "V2", "V3"}},
                                           {"Current Spectrum", {"I1", "I2", "I3"}}};
    for (auto it = stems.cbegin(); it != stems.cend(); ++it) {
        QStringList expected;
        for (const QString &stem : it.value()) {
            for (int n = 2; n <= 63; ++n)
                expected << QStringLiteral("%1_HR_%2_3S").arg(stem).arg(n);
        }
        QCOMPARE(keyNames(organizer->getPageEnumVec(it.key())), expected);
        for (const BarChartDefinition &c : organizer->getBarCharts(it.key())) {
            for (const PageItem &bar : c.bars)
                QCOMPARE(bar.definition.itemKind, int(ItemKind::BarValue));
        }
    }

    // SOE and alarm rows "1" to "n", their keys by record number.
    const QVector<ItemGroup> soe = organizer->getReadingTable("SOE Log").value(0).rows;
    QCOMPARE(soe.size(), 22);
    QCOMPARE(soe.first().name, QStringLiteral("Label"));
    QCOMPARE(keyNames(soe.first().items), (QStringList{"SOE_ENABLED", "SOE_NUMBER", "ALARM_SOE_LOG_STATUS"}));
    for (int n = 1; n <= 20; ++n) {
        QCOMPARE(soe.at(n).name, QString::number(n));
        QCOMPARE(keyNames(soe.at(n).items),
                 (QStringList{QStringLiteral("SOE_%1_TIME").arg(n), QStringLiteral("SOE_%1_STATUS").arg(n)}));
        QCOMPARE(soe.at(n).items.at(1).definition.itemKind, int(ItemKind::SixCells));
    }
    QCOMPARE(soe.last().name, QStringLiteral("Save Button"));
    const QVector<ItemGroup> alarm = organizer->getReadingTable("Alarm Log").value(0).rows;
    QCOMPARE(alarm.size(), 19);
    QCOMPARE(keyNames(alarm.first().items), (QStringList{"ALARM_NUMBER", "ALARM_SOE_LOG_STATUS"}));
    for (int n = 1; n <= 16; ++n) {
        const ItemGroup &row = alarm.at(n);
        QCOMPARE(row.name, QString::number(n));
        QCOMPARE(keyNames(row.items),
                 (QStringList{QStringLiteral("ALARM_%1_TIME").arg(n), QStringLiteral("ALARM_%1_CHANNEL").arg(n),
                              QStringLiteral("ALARM_%1_VALUE").arg(n), QStringLiteral("ALARM_%1_STATUS").arg(n)}));
        QVector<int> kinds;
        for (const PageItem &item : row.items)
            kinds << item.definition.itemKind;
        QCOMPARE(kinds,
                 (QVector<int>{ItemKind::TableCell, ItemKind::TextCell, ItemKind::ScaledCell, ItemKind::TwoCells}));
        // The value cell's channel comes first by id as well.
        QVERIFY(row.items.at(1).registerId < row.items.at(2).registerId);
    }
    QCOMPARE(alarm.at(17).name, QStringLiteral("Button"));
    QCOMPARE(alarm.at(18).name, QStringLiteral("Save Button"));

    // Max/Min: the row's stem with _MAX_VALUE, _MAX_TIME, _MIN_VALUE, _MIN_TIME.
    const QVector<ItemGroup> maxMin = organizer->getReadingTable("Max/Min").value(0).rows;
    QCOMPARE(maxMin.size(), 30);
    QCOMPARE(keyNames(maxMin.at(19).items),
             (QStringList{"THD_V1_MAX_VALUE", "THD_V1_MAX_TIME", "THD_V1_MIN_VALUE", "THD_V1_MIN_TIME"}));
    QCOMPARE(maxMin.at(19).name, QStringLiteral("THD Volts AN/AB"));
    QCOMPARE(maxMin.at(27).name, QStringLiteral("I C (Demand)"));
    QCOMPARE(keyNames(maxMin.at(27).items), (QStringList{"IC_DMD_MAX_VALUE", "IC_DMD_MAX_TIME"}));
    for (int r = 0; r < 28; ++r) {
        const QString stem = keyName(maxMin.at(r).items.first().registerId).section(QStringLiteral("_MAX_VALUE"), 0, 0);
        QStringList expected{stem + "_MAX_VALUE", stem + "_MAX_TIME"};
        if (r < 25)
            expected << stem + "_MIN_VALUE" << stem + "_MIN_TIME";
        QCOMPARE(keyNames(maxMin.at(r).items), expected);
    }

    // TOU: the same five tariffs in every row, the quantity's key stem per page.
    const char *tariffs[] = {"SHARP", "PEAK", "VALLEY", "NORMAL", "TOTAL"};
    const QMap<QString, QStringList> prefixes{{"Current Month TOU", {"TOU_CA_", "TOU_CI_", "TOU_C_"}},
                                              {"Prior Month TOU", {"TOU_PA_", "TOU_PI_", "TOU_P_"}}};
    const QStringList energies{"EP_IMP", "EP_EXP", "EQ_IMP", "EQ_EXP", "ES"};
    const QStringList demands{"EP_IMP", "EP_EXP", "EQ_IMP", "EQ_EXP", "ES", "IA", "IB", "IC"};
    for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it) {
        const QVector<ReadingTableDefinition> tables = organizer->getReadingTable(it.key());
        QCOMPARE(tables.size(), 3);
        for (int t = 0; t < 3; ++t) {
            const QStringList &quantities = t < 2 ? energies : demands;
            for (int r = 0; r < quantities.size(); ++r) {
                QStringList expected;
                for (const char *tariff : tariffs)
                    expected << it.value().at(t) + quantities.at(r) + "_" + tariff + (t < 2 ? "_1S" : "_DMD_1S");
                QCOMPARE(keyNames(tables.at(t).rows.at(r).items), expected);
                QCOMPARE(tables.at(t).rows.at(r).items.first().definition.itemKind,
                         int(t < 2 ? ItemKind::TableCell : ItemKind::UnitCell));
            }
        }
        QCOMPARE(tables.at(2).rows.size(), 10);
        QCOMPARE(tables.at(2).rows.at(8).name, QStringLiteral("Button"));
        QCOMPARE(keyNames(tables.at(2).rows.at(8).items),
                 (QStringList{"TOU_SHARP_CLEAR", "TOU_PEAK_CLEAR", "TOU_VALLEY_CLEAR", "TOU_NORMAL_CLEAR",
                              "TOU_TOTAL_CLEAR"}));
        QCOMPARE(tables.at(2).rows.at(9).name, QStringLiteral("Save Button"));
    }

    // Phasors: the read order is the pairing order of the view updater.
    QCOMPARE(keyNames(organizer->getPageEnumVec("Sequence Components")),
             (QStringList{"UNBAL_U_1S", "UNBAL_I_1S", "SEQ_POS_UA_R", "SEQ_POS_UA_I", "SEQ_NEG_UA_R", "SEQ_NEG_UA_I",
                          "SEQ_ZERO_UA_R", "SEQ_ZERO_UA_I", "SEQ_POS_IA_R", "SEQ_POS_IA_I", "SEQ_NEG_IA_R",
                          "SEQ_NEG_IA_I", "SEQ_ZERO_IA_R", "SEQ_ZERO_IA_I"}));
    QCOMPARE(organizer->getPolarItems("Sequence Components").itemCount, 14);
    QCOMPARE(organizer->getPolarChart("Sequence Components").chartType, SequenceComponents);
    QCOMPARE(organizer->getPolarLabels("Sequence Components").rows,
             (QVector<PolarLabelRow>{{"Unbalance V (%):", K::UNBAL_U_1S}, {"Unbalance I (%):", K::UNBAL_I_1S}}));
    QCOMPARE(keyNames(organizer->getPageEnumVec("Phase Angles")),
             (QStringList{"PA_AN_V_BN", "PA_AN_V_CN", "PA_AN_I_A", "PA_AN_I_B", "PA_AN_I_C"}));
    QCOMPARE(organizer->getPolarItems("Phase Angles").itemCount, 5);
    QCOMPARE(organizer->getPolarChart("Phase Angles").chartType, PhaseAngles);
    const QVector<PolarSeries> angleSeries = organizer->getPolarChart("Phase Angles").tabs.value(0).series;
    QCOMPARE(angleSeries.size(), 6);
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int s = 0; s < 6; ++s) {
        QCOMPARE(angleSeries.at(s).colour, colours[s % 3]);
        QCOMPARE(angleSeries.at(s).seriesCode, s < 3 ? 2 : 1);
        QVERIFY(angleSeries.at(s).visible);
    }
    for (const PolarChartTab &tab : organizer->getPolarChart("Sequence Components").tabs)
        QCOMPARE(tab.series,
                 (QVector<PolarSeries>{{"VA", QColor(255, 0, 0), 1, true}, {"IA", QColor(0, 255, 0), 1, true}}));
}

// Each log window is decoded field after field, so the read sequence must fill the
// window register from its first word without a gap; the pointer and window keys are
// the ones the meter window finds by position.
void TestVantrelXReadingPages::logWindowsHoldTheirFields()
{
    struct Log
    {
        const char *page;
        int window;
        int fields;
        int records;
    };
    for (const Log &log : {Log{"Event Log", K::EVENT_READ_WINDOW, 5, 10}, Log{"Dual Source", K::DUAL_READ_ALL, 9, 5}}) {
        const QString page = QString::fromLatin1(log.page);
        const TableDefinition table = page == "Event Log" ? organizer->getEventRead(page)
                                                          : organizer->getDualRead(page);
        const ItemGroup sequence = table.rows.value(page == "Event Log" ? 3 : 4);
        QCOMPARE(sequence.name, QStringLiteral("Read Sequence"));
        QCOMPARE(sequence.items.size(), log.fields * log.records);
        const RegisterDefinition window = map.value(log.window);
        int address = window.address;
        for (int i = 0; i < sequence.items.size(); ++i) {
            const PageItem &field = sequence.items.at(i);
            QCOMPARE(field.definition.itemKind, int(ItemKind::TableCell));
            const QString expected = keyName(sequence.items.at(i % log.fields).registerId)
                                         .replace(QStringLiteral("_1_"),
                                                  QStringLiteral("_%1_").arg(i / log.fields + 1));
            QCOMPARE(keyName(field.registerId), expected);
            QCOMPARE(map.value(field.registerId).address, address);
            address += map.value(field.registerId).count;
        }
        QCOMPARE(address, window.address + window.count);
    }
    const TableDefinition event = organizer->getEventRead("Event Log");
    QStringList groupNames;
    for (const ItemGroup &g : event.rows)
        groupNames << g.name + ": " + keyNames(g.items).mid(0, 3).join(' ');
    QCOMPARE(groupNames,
             (QStringList{"Event Log Status: EVENT_LATEST_NUMBER",
                          "Read Setting: EVENT_READ_START_NUMBER EVENT_READ_NUMBER EVENT_READ_ALL",
                          "Read Area: EVENT_READ_WINDOW", "Read Sequence: EVENT_1_TIME EVENT_1_REASON EVENT_1_RATED",
                          "Button: EVENT_CLEAR"}));
    const TableDefinition dual = organizer->getDualRead("Dual Source");
    groupNames.clear();
    for (const ItemGroup &g : dual.rows)
        groupNames << g.name + ": " + keyNames(g.items).join(' ');
    groupNames.removeLast();
    QCOMPARE(groupNames,
             (QStringList{"Dual Source Reading: GRID_ENERGY1 GEN_ENERGY1 GRID_ENERGY2 GEN_ENERGY2 GRID_ENERGY3 "
                          "GEN_ENERGY3 DUAL_ENERGY_CLEAR",
                          "Log Status: DUAL_LOG_NUMBER DUAL_LOG_CLEAR", "Read Operation: DUAL_READ_NUMBER",
                          "Read Area: DUAL_READ_ALL"}));

    // The data-log pages: the log number at index 9 of the first group's name, the
    // pointer and window as the two highest keys of the page.
    for (int log = 1; log <= 4; ++log) {
        const QString page = QStringLiteral("Data Log %1 Reading").arg(log);
        const QVector<ItemGroup> groups = organizer->getDataLogRead(page);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).name, QStringLiteral("Data Log %1 Status").arg(log));
        QCOMPARE(groups.at(0).name.at(9), QChar('0' + log));
        const QString own = log == 4 ? "LOG4" : "LOG123";
        const QString status = QStringLiteral("LOG%1_").arg(log);
        QCOMPARE(keyNames(groups.at(0).items),
                 (QStringList{status + "MAX_RECORD", status + "USED_RECORD", status + "RECORD_SIZE",
                              own + "_READ_STATUS", status + "FIRST_TIME", status + "LAST_TIME"}));
        QCOMPARE(keyNames(groups.at(1).items),
                 (QStringList{own + "_READ_LOG", own + "_READ_NUMBER", own + "_READ_OFFSET", own + "_READ_ALL"}));
        QCOMPARE(keyNames(groups.at(2).items), (QStringList{own + "_READ_WINDOW"}));
        QVector<int> ids = organizer->getPageEnumVec(page);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(keyNames(ids.mid(ids.size() - 2)), (QStringList{own + "_READ_ALL", own + "_READ_WINDOW"}));
    }
    QVector<int> eventIds = organizer->getPageEnumVec("Event Log");
    std::sort(eventIds.begin(), eventIds.end());
    QCOMPARE(keyNames(eventIds.mid(eventIds.size() - 2)), (QStringList{"EVENT_READ_ALL", "EVENT_READ_WINDOW"}));
}

// Each layout title names exactly one group of its section, in the same order, and
// each group holds the items of its row in the page tables.
void TestVantrelXReadingPages::numberPageLayouts()
{
    const struct
    {
        const char *page;
        QStringList layout; // "section|layout string" in page order
        QVector<int> groupSizes;
    } pages[] = {
        {"Real-Time Metering",
         {"Main|Basic;4*3", "Main|Power;4*3", "Main|Advanced;3*4", "Main|Demand;2*4"},
         {12, 12, 9, 7}},
        {"High-Speed Metering", {"Main|Basic;4*3", "Main|Power;4*3", "Main|Advanced;2*3"}, {12, 12, 6}},
        {"Real-Time Energy", {"Main|Total;4*3", "Main|Phase;7*3", "Main|Four-Quadrant;4*4"}, {12, 21, 16}},
        {"THD", {"Main|Total;4*2", "Main|Voltage;4*3", "Main|Current;3*3"}, {8, 12, 9}},
        {"I/O Module 1 Reading",
         {"MDX-IO11|RO State;2*2", "MDX-IO11|DI State;2*3", "MDX-IO11|DI Count;2*3", "MDX-IO21|DI State;2*2",
          "MDX-IO21|DI Count;2*2", "MDX-IO21|AO;1*2", "MDX-IO31|RO State;2*2", "MDX-IO31|DI State;2*2",
          "MDX-IO31|DI Count;2*2", "MDX-IO31|AI;1*2"},
         {4, 6, 6, 4, 4, 2, 4, 4, 4, 2}},
        {"I/O Module 2 Reading",
         {"MDX-IO12|RO State;2*2", "MDX-IO12|DI State;2*3", "MDX-IO12|DI Count;2*3", "MDX-IO22|DI State;2*2",
          "MDX-IO22|DI Count;2*2", "MDX-IO22|AO;1*2", "MDX-IO32|RO State;2*2", "MDX-IO32|DI State;2*2",
          "MDX-IO32|DI Count;2*2", "MDX-IO32|AI;1*2"},
         {4, 6, 6, 4, 4, 2, 4, 4, 4, 2}},
        {"System Status",
         {"Main|Device Clock;3*2", "Main|Device Run-Time;1*1", "Main|Status;4*2", "Main|Profibus;1*1"},
         {2, 1, 7, 1}},
    };
    for (const auto &p : pages) {
        const QString page = QString::fromLatin1(p.page);
        QStringList layout;
        for (const GroupLayout &section : organizer->getReadingGroupLayout(page)) {
            for (const QVector<QString> &row : section.rows) {
                QCOMPARE(row.size(), 1);
                layout << section.section + "|" + row.first();
            }
        }
        QCOMPARE(layout, p.layout);
        QStringList groups;
        QVector<int> sizes;
        for (const SectionGroups &section : organizer->getReadingItems(page)) {
            for (const ItemGroup &g : section.groups) {
                groups << section.section + "|" + g.name;
                sizes << g.items.size();
            }
        }
        QStringList titles;
        for (const QString &l : p.layout)
            titles << l.section(';', 0, 0);
        QCOMPARE(groups, titles);
        QCOMPARE(sizes, p.groupSizes);
    }
    QCOMPARE(organizer->getReadingMargins("THD"), (LayoutMargins{10, 10, 10, 10, 10, 10}));
    QCOMPARE(organizer->getReadingMargins("I/O Module 2 Reading"), (LayoutMargins{10, 10, 15, 10, 10, 10}));
    QCOMPARE(organizer->getReadingMargins("System Status"), (LayoutMargins{5, 10, 15, 10, 20, 20}));

    // The kinds other than a value label, by key.
    QMap<QString, int> kinds;
    for (const char *page :
         {"Real-Time Metering", "Real-Time Energy", "I/O Module 1 Reading", "I/O Module 2 Reading", "System Status"}) {
        for (const SectionGroups &section : organizer->getReadingItems(page)) {
            for (const ItemGroup &g : section.groups) {
                for (const PageItem &item : g.items) {
                    if (item.definition.itemKind != ItemKind::Label)
                        kinds.insert(keyName(item.registerId), item.definition.itemKind);
                }
            }
        }
    }
    QMap<QString, int> expected{{"DEMAND_CLEAR", 2}, {"ENERGY_CLEAR", 2}, {"METER_WRITE_TIME", 13}, {"SEAL_STATUS", 1}};
    for (const char *module : {"IO11", "IO31", "IO12", "IO32"}) {
        for (int r = 1; r <= 2; ++r) {
            expected.insert(QStringLiteral("%1_RO%2").arg(module).arg(r), 1);
            expected.insert(QStringLiteral("%1_RO%2_CONTROL").arg(module).arg(r), 2);
        }
    }
    for (const char *module : {"IO11", "IO12"}) {
        for (int d = 1; d <= 6; ++d)
            expected.insert(QStringLiteral("%1_DI%2_STATE").arg(module).arg(d), 1);
    }
    for (const char *module : {"IO21", "IO31", "IO22", "IO32"}) {
        for (int d = 1; d <= 4; ++d)
            expected.insert(QStringLiteral("%1_DI%2_STATE").arg(module).arg(d), 1);
    }
    QCOMPARE(kinds, expected);
}

// Every item carries the sample Parse file's object of its own key, so captions,
// units and value tables show; the exceptions are the save markers and the clock.
void TestVantrelXReadingPages::itemProperties()
{
    QStringList withoutEntry;
    for (const PageShape &s : pageShapes) {
        for (const PageItem &item : pageItems(QString::fromLatin1(s.page))) {
            if (item.definition.itemKind == ItemKind::SaveButton) {
                QCOMPARE(item.registerId, 0);
                QCOMPARE(item.definition.properties, QJsonObject());
                continue;
            }
            const int own = item.registerId == K::METER_WRITE_TIME ? int(K::METER_TIME) : item.registerId;
            QCOMPARE(item.definition.properties, parse.value(own));
            if (parse.value(own).value("translation").toString().isEmpty())
                withoutEntry << keyName(item.registerId);
        }
    }
    QCOMPARE(withoutEntry, QStringList());
    // The tables that turn numbers into text on the log and alarm pages.
    for (int n = 1; n <= 10; ++n)
        QVERIFY(parse.value(keyId(QStringLiteral("EVENT_%1_REASON").arg(n))).value("bitToStringTable").isObject());
    for (int n = 1; n <= 5; ++n) {
        QVERIFY(
            parse.value(keyId(QStringLiteral("DUAL_%1_CONTROL").arg(n))).value("controlIntToStringTable").isObject());
        QVERIFY(parse.value(keyId(QStringLiteral("DUAL_%1_DIRECTION").arg(n)))
                    .value("directionIntToStringTable")
                    .isObject());
    }
    const QJsonObject channel = parse.value(K::ALARM_1_CHANNEL);
    const QJsonObject value = parse.value(K::ALARM_1_VALUE);
    QVERIFY(channel.value("intToStringTable").isObject());
    for (const char *table : {"unitTable", "valueTable", "primaryTable"}) {
        QVERIFY(value.value(table).isObject());
        QCOMPARE(value.value(table).toObject().keys().size(),
                 channel.value("intToStringTable").toObject().keys().size());
    }
    QCOMPARE(value.value("dependent").toString(), QStringLiteral("ALARM_1_CHANNEL"));
    for (const char *button : {"DEMAND_CLEAR", "ENERGY_CLEAR", "EVENT_CLEAR", "DUAL_ENERGY_CLEAR", "DUAL_LOG_CLEAR",
                               "MAXMIN_CLEAR", "ALARM_CLEAR", "TOU_SHARP_CLEAR", "IO11_RO1_CONTROL"})
        QVERIFY2(!parse.value(keyId(button)).value("command").toString().isEmpty(), button);
}

QTEST_GUILESS_MAIN(TestVantrelXReadingPages)
#include "tst_vantrelxreadingpages.moc"
