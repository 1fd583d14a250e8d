// The VantrelM page patches: the patcher's registry and reset, which firmware
// versions get the "6.15" pages, what those pages hold against the "6.15"
// register map, and what a choice on "Custom Read" composes and a read of it
// chooses.

#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4Organizer.h"
#include "models/vantrelm/VantrelMV4Patcher.h"
#include "models/vantrelm/VantrelMV4RegisterMap.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "support/PageModelCheck.h"
#include "VantrelMModelCheck.h"
#include "support/TestWorkFolder.h"
#include "templates/SettingParaTemplate.h"
#include "view/ViewUpdater.h"
#include "support/SelectionPageActions.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

using K = VantrelMV4ModbusDefs;
// The same text goes to the organizer for the pages and to the register map for the definitions,
// so the shared model check compares both sides at one version.
const QString firmware615 = QStringLiteral("6.15");

// Key names for the test's messages.
const auto keyName = vantrelMKeyName;

// A patcher whose containers the test can fill and look into.
class OpenPatcher : public VantrelMV4Patcher
{
public:
    // One entry under "Filled" in each of the 21 containers.
    void fillAll()
    {
        // One shared key keeps the arithmetic simple: after a fill each container holds exactly
        // one entry, so sizes() gives 21 ones. Maps are filled by insert on this key and the two
        // lists by assignment, so a second fill would still leave one each. The values only have
        // to be present; they do not form a usable page.
        const QString page = QStringLiteral("Filled");
        const PageItem item{K::FREQ_1S, {ItemKind::Label, {}}};
        navigationList = {{QStringLiteral("Setting"), page, {}}};
        pageInfoMap.insert(page, {PageKind::Setting, {{0x4000, 2, 3}}});
        initialPageList = {page};
        settingGroupLayoutMap.insert(page, {{QStringLiteral("Main"), {{QStringLiteral("G;1*1")}}}});
        settingMarginsMap.insert(page, {1, 2, 3, 4, 5, 6});
        settingItemMap.insert(page, {{QStringLiteral("Main"), {{QStringLiteral("G"), {item}}}}});
        settingTableSpanMap.insert(page, {CellSpan{}});
        settingTableMap.insert(page, {{QStringLiteral("H")}, {{QStringLiteral("G"), {item}}}});
        paraSelectMap.insert(page, {1, {{QStringLiteral("C"), {{K::FREQ_1S, 0x4000, 2, {}}}}}, {}});
        dataLogSelectMap.insert(page, {1, {{QStringLiteral("C"), {{K::FREQ_1S, 0x4000, 2, {}}}}}, {}});
        dataLogReadMap.insert(page, {{QStringLiteral("G"), {item}}});
        eventReadMap.insert(page, {{QStringLiteral("H")}, {{QStringLiteral("G"), {item}}}});
        dualReadMap.insert(page, {{QStringLiteral("H")}, {{QStringLiteral("G"), {item}}}});
        readingGroupLayoutMap.insert(page, {{QStringLiteral("Main"), {{QStringLiteral("G;1*1")}}}});
        readingMarginsMap.insert(page, {1, 2, 3, 4, 5, 6});
        readingItemMap.insert(page, {{QStringLiteral("Main"), {{QStringLiteral("G"), {item}}}}});
        readingTableMap.insert(page,
                               {{QStringLiteral("Main"), {QStringLiteral("H")}, {{QStringLiteral("G"), {item}}}}});
        barChartMap.insert(page, {BarChartDefinition{}});
        polarChartMap.insert(page, PolarChartDefinition{});
        polarItemMap.insert(page, {1, {item}});
        polarLabelMap.insert(page, {0, {{QStringLiteral("Label"), K::FREQ_1S}}});
    }

    // How many entries each of the 21 containers holds, in member order.
    QVector<int> sizes() const
    {
        // The expected vectors in the tests are matched by position, so the order here is part of
        // the contract. polarLabelMap has to stay last, because "20 zeros, then 1" is how the
        // tests say that the phasor labels alone survived.
        return {navigationList.size(),        pageInfoMap.size(),           initialPageList.size(),
                settingGroupLayoutMap.size(), settingMarginsMap.size(),     settingItemMap.size(),
                settingTableSpanMap.size(),   settingTableMap.size(),       paraSelectMap.size(),
                dataLogSelectMap.size(),      dataLogReadMap.size(),        eventReadMap.size(),
                dualReadMap.size(),           readingGroupLayoutMap.size(), readingMarginsMap.size(),
                readingItemMap.size(),        readingTableMap.size(),       barChartMap.size(),
                polarChartMap.size(),         polarItemMap.size(),          polarLabelMap.size()};
    }
    // Gives the page names of one container, chosen by its member name. Only the six containers
    // named below can be asked for; another name gives an empty list, so a test on a further
    // container needs its own branch here first.
    QStringList keysOf(const char *container) const
    {
        // Wrapping the argument makes each == below compare text; two bare char pointers would
        // compare addresses.
        const QByteArray c(container);
        if (c == "pageInfoMap")
            return pageInfoMap.keys();
        if (c == "readingTableMap")
            return readingTableMap.keys();
        if (c == "paraSelectMap")
            return paraSelectMap.keys();
        if (c == "dataLogSelectMap")
            return dataLogSelectMap.keys();
        if (c == "dataLogReadMap")
            return dataLogReadMap.keys();
        if (c == "polarLabelMap")
            return polarLabelMap.keys();
        return {};
    }
    // The content of the "Filled" entry, so that a test can compare the labels before and after a
    // reset and not merely count them. Without the entry this is a default label set.
    PolarLabelSet labels() const { return polarLabelMap.value(QStringLiteral("Filled")); }
};

// Round brackets give 21 elements of value 0. Braces would give a list of two elements, 21 and 0.
const QVector<int> allEmpty(21, 0);

// Adds up the widths of the rows, which is the number of registers needed if each row were chosen.
// It differs from rowsOf() wherever a row takes more than one register: "Custom Read" has 295 rows
// but 457 registers.
int registersOf(const QVector<ParaCatalogueClass> &catalogue)
{
    int sum = 0;
    for (const ParaCatalogueClass &c : catalogue) {
        for (const ParaCatalogueEntry &e : c.entries)
            sum += e.width;
    }
    return sum;
}

// Counts rows whatever their width, so it measures the size of the offer and not the space a
// choice would take.
int rowsOf(const QVector<ParaCatalogueClass> &catalogue)
{
    int sum = 0;
    for (const ParaCatalogueClass &c : catalogue)
        sum += c.entries.size();
    return sum;
}

// The names keep catalogue order, which lets a test use mid() to look at the classes that stand
// behind the built-in ones.
QStringList classNames(const QVector<ParaCatalogueClass> &catalogue)
{
    QStringList names;
    for (const ParaCatalogueClass &c : catalogue)
        names << c.className;
    return names;
}

// Gives the cell count of each value row, leaving out the label and button rows by name. Positions
// therefore shift once a row is skipped: in the independent wiring table row 0 is "Label", so
// table row 12 is element 11 here.
QVector<int> valueRowCells(const ReadingTableDefinition &table)
{
    QVector<int> cells;
    for (const ItemGroup &row : table.rows) {
        if (row.name != QLatin1String("Label") && row.name != QLatin1String("Button")
            && row.name != QLatin1String("Save Button"))
            cells.append(row.items.size());
    }
    return cells;
}

} // namespace

// Most tests read two organizers that initTestCase() builds once, one with the built-in pages and
// one with the patch applied, and must leave them unchanged for the tests that follow. Tests of
// the patcher itself, and each row of versionTable(), make their own objects. Qt Test runs
// initTestCase() first and calls a "_data" slot ahead of the slot it feeds.
class TestVantrelMPatches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registryHoldsTheOnePatch();
    void resetEmptiesAllButPhasorLabels();
    void patchOnAFilledPatcher();
    void versionTable_data();
    void versionTable();
    void sharedModelCheck();
    void maxMinPages();
    void selectionPages();
    void customReadComposition();
    void customReadReadBack_data();
    void customReadReadBack();

private:
    // Declared first so that it is destroyed last: members go in reverse order, and the work
    // folder thus outlives both organizers.
    std::unique_ptr<TestWorkFolder> m_folder;
    std::unique_ptr<VantrelMV4Organizer> m_builtIn;
    std::unique_ptr<VantrelMV4Organizer> m_patched;
};

// The folder is activated before an organizer is constructed. A failed check here makes Qt Test
// skip the other tests, so they can use both pointers without testing them for null.
void TestVantrelMPatches::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
    m_builtIn.reset(new VantrelMV4Organizer);
    // "6.14" sorts before "6.15", so this organizer keeps the built-in pages and serves as the
    // reference for what the patch must leave alone.
    QCOMPARE(m_builtIn->organize(QStringLiteral("6.14")), 0);
    m_patched.reset(new VantrelMV4Organizer);
    QCOMPARE(m_patched->organize(firmware615), 0);
}

void TestVantrelMPatches::registryHoldsTheOnePatch()
{
    OpenPatcher patcher;
    QVERIFY(patcher.getPatchMap().isEmpty());
    // The second round shows that registering again does not pile up: there is still one version,
    // bound to the same member function, and no page container has been touched.
    for (int call = 0; call < 2; ++call) {
        QCOMPARE(patcher.registerPatches(), 0);
        const auto patches = patcher.getPatchMap();
        QCOMPARE(patches.keys(), QStringList{QStringLiteral("6.15")});
        QVERIFY(patches.value(QStringLiteral("6.15")) == &VantrelMV4Patcher::patch615);
        QCOMPARE(patcher.sizes(), allEmpty);
    }
    // Registration empties what the patcher held before.
    patcher.fillAll();
    // The fill is gone after registration except for the phasor labels, the same result that
    // clearAll() gives in the next test, while the registry still holds its one patch.
    QCOMPARE(patcher.registerPatches(), 0);
    QCOMPARE(patcher.sizes(), QVector<int>(20, 0) + QVector<int>{1});
    QCOMPARE(patcher.getPatchMap().size(), 1);
}

// Pins what clearAll() touches: 20 containers are emptied, while the phasor labels and the
// registered patch stay. Code that fills the patcher again after a reset can therefore still meet
// labels from before.
void TestVantrelMPatches::resetEmptiesAllButPhasorLabels()
{
    OpenPatcher patcher;
    patcher.registerPatches();
    patcher.fillAll();
    QCOMPARE(patcher.sizes(), QVector<int>(21, 1));
    // Both copies are taken before the reset. The page info must keep its one read block
    // afterwards, which shows that a caller's copy does not depend on the patcher's container.
    const PageInfo copied = patcher.getPageInfo(QStringLiteral("Filled"));
    const PolarLabelSet labels = patcher.labels();
    patcher.clearAll();
    QCOMPARE(patcher.sizes(), QVector<int>(20, 0) + QVector<int>{1});
    QCOMPARE(patcher.labels(), labels);
    QCOMPARE(patcher.getPatchMap().size(), 1);
    QCOMPARE(copied.readBlocks.size(), 1);
    // A page that is no longer held gives a default page info, kind 0 without read blocks, and not
    // an error. Callers have to tell a missing page by that.
    QCOMPARE(patcher.getPageInfo(QStringLiteral("Filled")).pageKind, 0);
    QVERIFY(patcher.getPageInfo(QStringLiteral("Filled")).readBlocks.isEmpty());
    // A second reset on emptied containers must change nothing, and must not take the labels
    // either.
    patcher.clearAll();
    QCOMPARE(patcher.sizes(), QVector<int>(20, 0) + QVector<int>{1});
}

// Runs the patch on a patcher that already holds an entry in each container. The "Filled" entries
// must vanish, apart from the phasor labels, so the patch starts from a reset and does not add to
// what it finds.
void TestVantrelMPatches::patchOnAFilledPatcher()
{
    OpenPatcher patcher;
    patcher.registerPatches();
    patcher.fillAll();
    const QVector<QString> names = patcher.patch615(ItemPropertyMap{});
    // The returned names list seven pages. The four "Data Log n Reading" pages are also defined by
    // the patch, as the container check below shows, but are not among the names.
    QCOMPARE(names,
             (QVector<QString>{"Max/Min", "Independent Wiring Max/Min", "Custom Read", "Data Log 1", "Data Log 2",
                               "Data Log 3", "Data Log 4"}));
    // Menu, pageInfo, paraSelect, dataLogSelect, dataLogRead, readingTable and
    // the untouched phasor labels; nothing else.
    QCOMPARE(patcher.sizes(), (QVector<int>{24, 2, 0, 0, 0, 0, 0, 0, 1, 4, 4, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1}));
    QCOMPARE(patcher.keysOf("pageInfoMap"), (QStringList{"Independent Wiring Max/Min", "Max/Min"}));
    QCOMPARE(patcher.keysOf("readingTableMap"), (QStringList{"Independent Wiring Max/Min", "Max/Min"}));
    QCOMPARE(patcher.keysOf("paraSelectMap"), QStringList{"Custom Read"});
    QCOMPARE(patcher.keysOf("dataLogSelectMap"), (QStringList{"Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}));
    QCOMPARE(patcher.keysOf("dataLogReadMap"),
             (QStringList{"Data Log 1 Reading", "Data Log 2 Reading", "Data Log 3 Reading", "Data Log 4 Reading"}));
    QCOMPARE(patcher.keysOf("polarLabelMap"), QStringList{"Filled"});
    // The two kinds of page are proved in different places: a selection page by a catalogue that
    // is not empty, since it gets no page info from the patch, and a max/min page by the kind in
    // its page info.
    for (const QString &page : names) {
        if (page.startsWith(QLatin1String("Data Log")) || page == QLatin1String("Custom Read"))
            QVERIFY(page == QLatin1String("Custom Read") ? !patcher.getParaSelect(page).catalogue.isEmpty()
                                                         : !patcher.getDataLogSelect(page).catalogue.isEmpty());
        else
            QCOMPARE(patcher.getPageInfo(page).pageKind, int(PageKind::ReadingTable));
    }
    // Without Parse properties the same pages, with empty property objects.
    OpenPatcher again;
    // This patcher was neither registered nor filled. Equal results show that patch615() needs no
    // earlier registerPatches() and that nothing of the earlier fill leaked into the first result.
    QCOMPARE(again.patch615(ItemPropertyMap{}), names);
    QCOMPARE(again.getReadingTable("Max/Min"), patcher.getReadingTable("Max/Min"));
}

void TestVantrelMPatches::versionTable_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("patched");
    // Versions compare as text: "6.150", "6.2", "6.8" and "7.00" sort after
    // "6.15"; "6.100", "6.1", "10.00" and the empty text before it.
    QTest::newRow("6.14") << "6.14" << false;
    QTest::newRow("6.15") << "6.15" << true;
    // A longer text with the same beginning sorts after the shorter one, so "6.150" is patched. In
    // "6.2" the character after the point already decides, '2' against '1'. The patch thus applies
    // from "6.15" upwards in text order, not to that version alone.
    QTest::newRow("6.150") << "6.150" << true;
    QTest::newRow("6.16") << "6.16" << true;
    QTest::newRow("6.2") << "6.2" << true;
    QTest::newRow("6.8") << "6.8" << true;
    QTest::newRow("7.00") << "7.00" << true;
    // "6.100" agrees with "6.15" up to the '1' and then has '0' against '5', so it sorts before.
    // "6.1" is a mere beginning of "6.15", and "10.00" loses at its first character, '1' against
    // '6'.
    QTest::newRow("6.100") << "6.100" << false;
    QTest::newRow("6.1") << "6.1" << false;
    QTest::newRow("10.00") << "10.00" << false;
    QTest::newRow("empty") << "" << false;
}

// Builds a fresh organizer for each version and looks at places where built-in and patched pages
// differ, then at places where they must not. All versions must organize without error, even the
// empty text.
void TestVantrelMPatches::versionTable()
{
    QFETCH(QString, firmware);
    QFETCH(bool, patched);
    VantrelMV4Organizer organizer;
    QCOMPARE(organizer.organize(firmware), 0);

    const QVector<NavigationEntry> menu = organizer.getMenuListUnfiltered();
    // The menu has 24 entries with or without the patch; the patch changes the content of an
    // entry, not their number. The filtered menu for this family and variant drops two of them,
    // again on both sides.
    QCOMPARE(menu.size(), 24);
    ModelInfo variant8;
    variant8.family = 1;
    variant8.variant = 8;
    QCOMPARE(organizer.getMenuList(variant8).size(), 22);
    QCOMPARE(menu.at(12).title, QStringLiteral("Independent Wiring Reading"));
    QCOMPARE(menu.at(12).pages.size(), patched ? 5 : 4);
    QCOMPARE(menu.at(12).pages.contains(QStringLiteral("Independent Wiring Max/Min")), patched);
    // Without the patch the page does not exist, and its default page info gives 0 blocks.
    QCOMPARE(organizer.getPageInfo(QStringLiteral("Independent Wiring Max/Min")).readBlocks.size(), patched ? 14 : 0);

    const PageInfo maxMin = organizer.getPageInfo(QStringLiteral("Max/Min"));
    // Both forms of the page read five blocks, so the count cannot tell them apart; the first and
    // last start addresses do.
    QCOMPARE(maxMin.readBlocks.size(), 5);
    QCOMPARE(maxMin.readBlocks.first().startAddress, patched ? 0x5000 : 0x4136);
    QCOMPARE(maxMin.readBlocks.last().startAddress, patched ? 0x5160 : 0x4606);
    QCOMPARE(
        organizer.getReadingTable(QStringLiteral("Max/Min")).first().rows.first().items.first().definition.itemKind,
        patched ? int(ItemKind::PlainCell) : int(ItemKind::TableCell));

    // The patch adds four classes to "Custom Read" (11 to 15), five to "Data Log 1" (15 to 20) and
    // four to "Data Log 4" (11 to 15).
    QCOMPARE(organizer.getParaSelect(QStringLiteral("Custom Read")).catalogue.size(), patched ? 15 : 11);
    QCOMPARE(organizer.getDataLogSelect(QStringLiteral("Data Log 1")).catalogue.size(), patched ? 20 : 15);
    QCOMPARE(organizer.getDataLogSelect(QStringLiteral("Data Log 4")).catalogue.size(), patched ? 15 : 11);
    // The patch defines no page info of its own for the selection pages, nor an
    // initial page list.
    QCOMPARE(organizer.getPageInfo(QStringLiteral("Custom Read")),
             m_builtIn->getPageInfo(QStringLiteral("Custom Read")));
    QCOMPARE(organizer.getPageInfo(QStringLiteral("Data Log 4")), m_builtIn->getPageInfo(QStringLiteral("Data Log 4")));
    QCOMPARE(organizer.getInitialPageListUnfiltered(), m_builtIn->getInitialPageListUnfiltered());
    // Unlike the pages above, this one is defined by the patch as well, yet the result must equal
    // the built-in reading.
    QCOMPARE(organizer.getDataLogRead(QStringLiteral("Data Log 2 Reading")),
             m_builtIn->getDataLogRead(QStringLiteral("Data Log 2 Reading")));
}

void TestVantrelMPatches::sharedModelCheck()
{
    // The map has to be built for the same version as m_patched. The max/min registers move at
    // "6.15", so an older map would not fit the addresses that the patched pages read.
    const RegisterMap map = effectiveRegisterMap(vantrelMV4RegisterMap(), vantrelMV4RegisterPatches(), firmware615);
    const PageModelCheckRules rules = vantrelMModelCheckRules();
    // The violations are gathered into one list and printed together, so a single run shows them
    // all.
    const QStringList violations = checkPageModel(*m_patched, map, rules);
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join("\n")));
}

void TestVantrelMPatches::maxMinPages()
{
    // The blocks follow each other without a gap: 0x5000 + 88 is 0x5058, and the last ends at
    // 0x5160 + 72 - 1 = 0x51A7. A value and its time stamp take 2 + 6 = 8 registers; 88 is 11 such
    // pairs and 72 is 9, so no pair is split between two reads.
    const QVector<PageReadInfo> records = {
        {0x5000, 88, 3}, {0x5058, 88, 3}, {0x50B0, 88, 3}, {0x5108, 88, 3}, {0x5160, 72, 3}};
    QCOMPARE(m_patched->getPageInfo("Max/Min"), (PageInfo{PageKind::ReadingTable, records}));
    // The leading block covers 0x1430 to 0x1438, the last of which is SUMMATION2_CHA, the final
    // cell of the label row. The comparison covers order as well as content.
    const QVector<PageReadInfo> independent = QVector<PageReadInfo>{{0x1430, 9, 3}} + records
        + QVector<PageReadInfo>{{0x52E0, 88, 3}, {0x5338, 88, 3}, {0x5390, 88, 3}, {0x53E8, 88, 3},
                                {0x5440, 88, 3}, {0x5498, 88, 3}, {0x54F0, 88, 3}, {0x5498, 88, 3}};
    QCOMPARE(m_patched->getPageInfo("Independent Wiring Max/Min"), (PageInfo{PageKind::ReadingTable, independent}));

    // "Max/Min": the built-in table, its cells shown without primary scaling.
    const QVector<ReadingTableDefinition> tables = m_patched->getReadingTable("Max/Min");
    QCOMPARE(tables.size(), 1);
    const ReadingTableDefinition builtIn = m_builtIn->getReadingTable("Max/Min").first();
    QCOMPARE(tables.first().title, QStringLiteral("Main"));
    QCOMPARE(tables.first().headers, (QStringList{"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}));
    QCOMPARE(tables.first().rows.size(), 30);
    // 25 rows hold maximum, time, minimum and time. The three demand rows behind them hold a
    // maximum and its time only.
    QCOMPARE(valueRowCells(tables.first()), QVector<int>(25, 4) + QVector<int>(3, 2));
    QCOMPARE(tables.first().rows.at(25).name, QStringLiteral("I A (Demand)"));
    QCOMPARE(tables.first().rows.last().name, QStringLiteral("Save Button"));
    // The patch may change how a cell is shown but not which register it stands for, so names and
    // ids are compared with the built-in table cell by cell. The first 28 rows are the value rows;
    // the two button rows after them are not held to PlainCell.
    for (int r = 0; r < builtIn.rows.size(); ++r) {
        QCOMPARE(tables.first().rows.at(r).name, builtIn.rows.at(r).name);
        for (int i = 0; i < builtIn.rows.at(r).items.size(); ++i) {
            const PageItem &item = tables.first().rows.at(r).items.at(i);
            QCOMPARE(item.registerId, builtIn.rows.at(r).items.at(i).registerId);
            if (r < 28)
                QCOMPARE(item.definition.itemKind, int(ItemKind::PlainCell));
        }
    }
    const QVector<int> ids = m_patched->getPageEnumVec("Max/Min");
    // 25 rows of 4 cells and 3 of 2 make 106, and the clear button and the "Save" marker bring it
    // to 108. The first row shows the id pattern: maximum 3614 and its time, then minimum 3670 and
    // its time, 56 ids further on.
    QCOMPARE(ids.size(), 108);
    QCOMPARE(ids.mid(0, 5), (QVector<int>{3614, 3615, 3670, 3671, 3616}));
    QCOMPARE(ids.mid(100), (QVector<int>{3664, 3665, 3666, 3667, 3668, 3669, K::MAXMIN_CLEAR, 0}));

    // "Independent Wiring Max/Min": the label row, 62 value rows of four cells,
    // the clear button and "Save".
    const ReadingTableDefinition wiring = m_patched->getReadingTable("Independent Wiring Max/Min").first();
    QCOMPARE(wiring.rows.size(), 65);
    QCOMPARE(wiring.rows.first().name, QStringLiteral("Label"));
    QCOMPARE(wiring.rows.first().items.size(), 6);
    QCOMPARE(valueRowCells(wiring), QVector<int>(62, 4));
    QCOMPARE(wiring.rows.at(12).name, QStringLiteral("Input Channel 1 Active Power"));
    QCOMPARE(wiring.rows.at(12).items.first().registerId, int(K::PA_IIC_MAX_VALUE));
    QCOMPARE(wiring.rows.at(53).name, QStringLiteral("Summation 2 Apparent Power Demand"));
    QCOMPARE(wiring.rows.at(62).name, QStringLiteral("Input Channel 4 Current THD"));
    const QVector<int> wiringIds = m_patched->getPageEnumVec("Independent Wiring Max/Min");
    // 6 label cells, 62 * 4 = 248 value cells and the 2 buttons make 256. The ids come in table
    // order, so the label cells lead and the "Save" marker, id 0, closes the list.
    QCOMPARE(wiringIds.size(), 256);
    QCOMPARE(wiringIds.mid(0, 7),
             (QVector<int>{K::V_ID_IA, K::V_ID_IB, K::V_ID_IC, K::V_ID_IN, K::SUMMATION1_CHA, K::SUMMATION2_CHA,
                           K::V1_MAX_VALUE}));
    QCOMPARE(wiringIds.mid(254), (QVector<int>{K::MAXMIN_CLEAR, 0}));
    // Items carry their own Parse properties, the "Save" marker none.
    QCOMPARE(wiring.rows.at(1).items.first().definition.properties.value("unit").toString(), QStringLiteral("V"));
    QVERIFY(wiring.rows.last().items.first().definition.properties.isEmpty());
}

void TestVantrelMPatches::selectionPages()
{
    struct Expected
    {
        const char *page;
        int maxSpace, classes, rows, items;
    };
    // The items exceed maxSpace by a fixed number for each kind of page. "Custom Read" has two
    // more, the count word and the whole-block text: 32 + 2 = 34. The data logs have nine more:
    // 114 + 9 = 123 and 38 + 9 = 47.
    const Expected expected[] = {
        {"Custom Read", 32, 15, 295, 34},  {"Data Log 1", 114, 20, 664, 123}, {"Data Log 2", 114, 20, 664, 123},
        {"Data Log 3", 114, 20, 664, 123}, {"Data Log 4", 38, 15, 568, 47},
    };
    for (const Expected &e : expected) {
        const QString page = QString::fromLatin1(e.page);
        const bool para = page == QLatin1String("Custom Read");
        // The two kinds of page are kept in separate containers but share one definition type, so
        // once the right getter is picked the same checks serve both.
        const ParaSelectDefinition patched = para ? m_patched->getParaSelect(page) : m_patched->getDataLogSelect(page);
        const ParaSelectDefinition builtIn = para ? m_builtIn->getParaSelect(page) : m_builtIn->getDataLogSelect(page);
        QCOMPARE(patched.maxSpace, e.maxSpace);
        QCOMPARE(patched.catalogue.size(), e.classes);
        QCOMPARE(rowsOf(patched.catalogue), e.rows);
        QCOMPARE(m_patched->getPageEnumVec(page).size(), e.items);
        // Only the catalogue changes; every built-in class stays, in its place.
        QCOMPARE(patched.maxSpace, builtIn.maxSpace);
        QCOMPARE(patched.items, builtIn.items);
        for (const ParaCatalogueClass &c : builtIn.catalogue)
            QVERIFY2(patched.catalogue.contains(c), qPrintable(page + ": " + c.className));
        // Captions and units come from the Parse JSON of each row's own register.
        for (const ParaCatalogueClass &c : patched.catalogue) {
            for (const ParaCatalogueEntry &entry : c.entries)
                QVERIFY2(!entry.properties.value("translation").toString().isEmpty(),
                         qPrintable(page + ": " + keyName(entry.registerId)));
        }
    }
    const QVector<ParaCatalogueClass> customRead = m_patched->getParaSelect("Custom Read").catalogue;
    QCOMPARE(registersOf(customRead), 457);
    QCOMPARE(classNames(customRead).first(), QStringLiteral("Real-Time Metering (float)"));
    // The built-in catalogue has 11 classes, so position 11 is where the added ones begin. Their
    // order counts, because customReadComposition() picks classes by index.
    QCOMPARE(classNames(customRead).mid(11),
             (QStringList{"Independent Input Channel Metering (float)", "Independent Input Channel Metering (int)",
                          "Independent Input Channel Energy", "Independent Input Channel I N THD"}));
    QVERIFY(!classNames(customRead).contains(QStringLiteral("Dual Source")));
    const ParaCatalogueClass iicMetering = customRead.at(11);
    // 32 rows of two registers fill 0x2600 to 0x263F, so the last row starts at 0x263E.
    QCOMPARE(iicMetering.entries.size(), 32);
    QCOMPARE(iicMetering.entries.first().startAddress, 0x2600);
    QCOMPARE(iicMetering.entries.last().startAddress, 0x263E);
    QCOMPARE(iicMetering.entries.last().registerId, int(K::S_DMD_SUM2_IIC_1S));

    const QStringList log1 = classNames(m_patched->getDataLogSelect("Data Log 1").catalogue);
    QCOMPARE(log1.mid(15),
             (QStringList{"Dual Source", "Independent Input Channel Metering", "Independent Input Channel Energy",
                          "Independent Input Channel I N THD", "Independent Input Channel Harmonic I N"}));
    const QVector<ParaCatalogueClass> log4 = m_patched->getDataLogSelect("Data Log 4").catalogue;
    const QStringList log4Names = classNames(log4);
    // "Data Log 4" has far less room, 38 registers against 114, and offers a smaller catalogue.
    // These classes must not slip in from the other logs.
    for (const char *absent : {"Demand", "Energy", "DI Counter", "Dual Source", "Independent Input Channel Energy"})
        QVERIFY2(!log4Names.contains(QLatin1String(absent)), absent);
    QCOMPARE(log4.first().className, QStringLiteral("Real-Time Metering"));
    QCOMPARE(log4.first().entries.size(), 32);
    for (const ParaCatalogueEntry &entry : log4.first().entries)
        QVERIFY(entry.registerId != K::LOAD_TYPE_1S);
    // The units that the data-log reading takes for its column captions.
    QCOMPARE(log4.first().entries.first().properties.value("unit").toString(), QStringLiteral("Hz"));
}

// Drives the page as a user would: choices go in through the widgets, and the composed registers
// are read back from the updater's item info.
void TestVantrelMPatches::customReadComposition()
{
    QWidget window;
    auto *area = new QWidget(&window);
    auto *updater = new ViewUpdater(&window, area, 0);
    SettingParaTemplate tmpl;
    // The page is generated first because the updater needs its item info before updatePage() can
    // place values.
    updater->setItemInfoMap(tmpl.generatePage(area, QStringLiteral("Custom Read"), m_patched.get()));
    QVector<ModbusValuePair> values;
    // Starts from a meter with nothing selected. Each register reads as the number 0, but the
    // whole block is text: 33 words of 4 hex digits, the count word and 32 sequence registers.
    for (int id : m_patched->getPageEnumVec(QStringLiteral("Custom Read")))
        values.append({id, id == K::CUSTOM_WRITE_ALL ? QVariant(QStringLiteral("0000").repeated(33)) : QVariant(0)});
    updater->updatePage(QStringLiteral("Custom Read"), values, 2, area);
    updater->trackPage(values, 2, area);
    // Fetches the item info anew on each call, so every check sees the state after the latest
    // choice.
    auto edited = [updater](int id) { return updater->itemInfoMap().value(id).editedValue; };
    QCOMPARE(area->findChild<QComboBox *>(QStringLiteral("selectBox"))->count(), 15);

    // FREQ_1S is the first row of "Real-Time Metering (float)", THD_V1_3S the
    // first of "THD".
    chooseSelectionRows(area, 0, {0});
    chooseSelectionRows(area, 5, {0});
    QCOMPARE(chosenSelectionIds(area), (QVector<int>{K::FREQ_1S, K::THD_V1_3S}));
    // The count word is twice the number of registers. The float FREQ_1S takes 2 and THD_V1_3S
    // takes 1, so 3 registers give 6, and the int row chosen further down raises it to 8.
    QCOMPARE(edited(K::CUSTOM_SET_BYTE), QVariant(6));
    QCOMPARE(edited(K::CUSTOM_SET_1), QVariant(0x4000));
    QCOMPARE(edited(K::CUSTOM_SET_2), QVariant(0x4001));
    QCOMPARE(edited(K::CUSTOM_SET_3), QVariant(0x405A));
    QCOMPARE(edited(K::CUSTOM_SET_4), QVariant(0));
    // One count word, three addresses and 29 zero words make 33 words again. The composed hex
    // digits are lower case, as in "405a".
    QCOMPARE(edited(K::CUSTOM_WRITE_ALL).toString(),
             QStringLiteral("0006") + "4000" + "4001" + "405a" + QStringLiteral("0000").repeated(29));
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("usedValueLabel"))->text(), QStringLiteral("3"));
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("remainValueLabel"))->text(), QStringLiteral("29"));

    // A class of the independent input channel: its int row takes one register.
    chooseSelectionRows(area, 12, {0});
    QCOMPARE(chosenSelectionIds(area).last(), int(K::IN_IIC_INT_1S));
    QCOMPARE(edited(K::CUSTOM_SET_4), QVariant(0x2400));
    QCOMPARE(edited(K::CUSTOM_SET_BYTE), QVariant(8));

    // "Clear All" composes 132 zeros.
    area->findChild<QPushButton *>(QStringLiteral("clearParaButton"))->click();
    QCOMPARE(edited(K::CUSTOM_WRITE_ALL).toString(), QStringLiteral("0").repeated(132));
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("remainValueLabel"))->text(), QStringLiteral("32"));
}

void TestVantrelMPatches::customReadReadBack_data()
{
    QTest::addColumn<QVector<int>>("words"); // count word, then the sequence registers
    QTest::addColumn<QVector<int>>("chosen");
    QTest::addColumn<int>("used");
    // The float at 0x4000 is two registers wide, so the walk steps over the following word without
    // looking at it. 0x405A is THD_V1_3S, yet it is swallowed here and not chosen.
    QTest::newRow("float takes the next word unseen")
        << QVector<int>{6, 0x4000, 0x405A} << QVector<int>{K::FREQ_1S} << 2;
    // An address at which no row starts is passed over and takes no space. The walk resumes at
    // 0x4002, where UA_1S takes two words, so 2 are used and not 3.
    QTest::newRow("no row starts at 0x4001") << QVector<int>{6, 0x4001, 0x4002, 0x4003} << QVector<int>{K::UA_1S} << 2;
    QTest::newRow("count word 0 ends the walk") << QVector<int>{0, 0x4000, 0x4001} << QVector<int>{} << 0;
    // A count word of 8 would mean four registers, but the walk stops at the first zero after two.
    // Only a count of 0 has an effect.
    QTest::newRow("count word not used") << QVector<int>{8, 0x4000, 0x4001} << QVector<int>{K::FREQ_1S} << 2;
    QTest::newRow("float and int twin") << QVector<int>{6, 0x4000, 0x4001, 0x3200}
                                        << QVector<int>{K::FREQ_1S, K::FREQ_INT_100MS} << 3;
    QTest::newRow("first zero ends the walk")
        << QVector<int>{6, 0x4000, 0x4001, 0x405A, 0, 0x4002} << QVector<int>{K::FREQ_1S, K::THD_V1_3S} << 3;
    QTest::newRow("independent input channel rows")
        << QVector<int>{8, 0x2600, 0x2601, 0x2400, 0x5220}
        << QVector<int>{K::IN_IIC_1S, K::IN_IIC_INT_1S, K::THD_IN_IIC_3S} << 4;
    QTest::newRow("dual source not offered") << QVector<int>{2, 0x4930} << QVector<int>{} << 0;
    // Braces make a vector of one element, the count word 64 = 2 * 32. With all 32 sequence
    // registers filled no zero ends the walk, so this row tests the stop at the end of the block:
    // 16 floats of two registers.
    QVector<int> full{64};
    for (int k = 0; k < 32; ++k)
        full << 0x4000 + k;
    const QVector<int> floats = {K::FREQ_1S,  K::UA_1S, K::UB_1S, K::UC_1S, K::UAVG_1S, K::UAB_1S, K::UBC_1S, K::UCA_1S,
                                 K::ULAVG_1S, K::IA_1S, K::IB_1S, K::IC_1S, K::IAVG_1S, K::IN_1S,  K::PA_1S,  K::PB_1S};
    QTest::newRow("32 sequence registers") << full << floats << 32;
}

void TestVantrelMPatches::customReadReadBack()
{
    QFETCH(QVector<int>, words);
    QFETCH(QVector<int>, chosen);
    QFETCH(int, used);
    QWidget window;
    auto *area = new QWidget(&window);
    auto *updater = new ViewUpdater(&window, area, 0);
    SettingParaTemplate tmpl;
    updater->setItemInfoMap(tmpl.generatePage(area, QStringLiteral("Custom Read"), m_patched.get()));
    // The read gives each register as an integer and the whole block as text.
    QVector<int> block = words;
    // The words added by resize() are zeros, so a short row gets the zero that ends its walk.
    block.resize(33);
    QString text;
    // The text is upper case on purpose of the last check: composing writes lower case, so a
    // read-back that composed again would turn "405A" into "405a" and be noticed.
    for (int w : block)
        text += QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
    QVector<ModbusValuePair> values;
    const QVector<int> ids = m_patched->getPageEnumVec(QStringLiteral("Custom Read"));
    QCOMPARE(ids.size(), 34);
    // The first 33 ids are the count word and the sequence registers in block order; the last is
    // the whole block and takes the text.
    for (int i = 0; i < ids.size(); ++i)
        values.append({ids.at(i), i < 33 ? QVariant(block.at(i)) : QVariant(text)});
    updater->updatePage(QStringLiteral("Custom Read"), values, 2, area);
    QCOMPARE(chosenSelectionIds(area), chosen);
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("usedValueLabel"))->text(), QString::number(used));
    QCOMPARE(area->findChild<QLabel *>(QStringLiteral("remainValueLabel"))->text(), QString::number(32 - used));
    // The read-back composes nothing: the edited values are the values read.
    QCOMPARE(updater->itemInfoMap().value(K::CUSTOM_WRITE_ALL).editedValue.toString(), text);
}

// The tests create widgets, so they need the application object that this macro sets up.
QTEST_MAIN(TestVantrelMPatches)
#include "tst_vantrelmpatches.moc"
