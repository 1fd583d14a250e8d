// The VantrelM page model: the shared model check against the register map a
// "6.13" meter loads, the figures of every page, the menus and the pages the
// family has alike with VantrelX.

#include "config/AppSetting.h"
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4Organizer.h"
#include "models/vantrelm/VantrelMV4RegisterMap.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "support/PageModelCheck.h"
#include "VantrelMModelCheck.h"
#include "support/TestWorkFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QtTest>

#include <memory>

namespace {

using K = VantrelMV4ModbusDefs;
// The lowest firmware the family accepts, at which a meter has just its base map. The figures
// below hold for this version.
const QString baseFirmware = QStringLiteral("6.13");

// Key names for the test's messages.
const auto keyName = vantrelMKeyName;

} // namespace

// All tests read one organizer, which initTestCase fills and no later test organizes again, so the
// page model is the same for each of them. A test that needs another firmware or family should use
// an organizer of its own, as pagesAlikeWithVantrelX does.
class TestVantrelMPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sharedModelCheck();
    void pageFigures_data();
    void pageFigures();
    void totals();
    void menus();
    void margins();
    void alarmTable();
    void catalogues();
    void pagesAlikeWithVantrelX();
    void everyItemHasParseProperties();
    void everyItemCarriesItsOwnProperties();

private:
    // Held by the class so that the work folder lasts through all tests and not just through
    // initTestCase. Being declared first, it is also destroyed after the organizer.
    std::unique_ptr<TestWorkFolder> m_folder;
    VantrelMV4Organizer m_organizer;
};

void TestVantrelMPages::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    // The work folder has to be active before organize runs. Qt Test skips the remaining tests
    // when initTestCase fails, so none of them meets a half-filled organizer.
    QVERIFY(m_folder->activate());
    QCOMPARE(m_organizer.organize(baseFirmware), 0);
}

void TestVantrelMPages::sharedModelCheck()
{
    // This is the map of a "6.13" meter, so registers that only the "6.15" patches bring are not
    // in it, and the pages are checked without them.
    const RegisterMap map = effectiveRegisterMap(vantrelMV4RegisterMap(), vantrelMV4RegisterPatches(), baseFirmware);
    const PageModelCheckRules rules = vantrelMModelCheckRules();
    const QStringList violations = checkPageModel(m_organizer, map, rules);
    // The check returns a list instead of stopping at the first problem, so one failed run names
    // all violations.
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join("\n")));
}

void TestVantrelMPages::pageFigures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("ids");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // One expected page: its kind, the number of its read blocks, the number of its ids and the
    // key names of the first and last id. A last name of "0" is not a register but an empty cell
    // with id 0, which keyName writes as "0".
    struct Row
    {
        const char *page;
        int kind, blocks, ids;
        const char *first, *last;
    };
    // totals() prints lines in this form when QV_PRINT_FIGURES is set, which saves counting by
    // hand after a page has changed on purpose.
    static const Row rows[] = {
        {"Alarm", 1, 1, 178, "ALARM_MAIN", "ALARM_16_RO"},
        {"Alarm Log", 10, 3, 68, "ALARM_NUMBER", "0"},
        {"Amplitude/Angle", 10, 12, 745, "V1_H_AMP_2_200MS", "0"},
        {"Current Month TOU", 10, 4, 96, "TOU_CA_EP_IMP_SHARP_1S", "0"},
        {"Current Spectrum", 8, 6, 186, "I1_HR_2_3S", "I3_HR_63_3S"},
        {"Custom Read", 2, 1, 34, "CUSTOM_SET_BYTE", "CUSTOM_WRITE_ALL"},
        {"Data Log 1", 3, 2, 123, "LOG1_SET_1", "LOG1_CLEAR"},
        {"Data Log 1 Reading", 4, 3, 11, "LOG1_MAX_RECORD", "LOG123_READ_WINDOW"},
        {"Data Log 2", 3, 2, 123, "LOG2_SET_1", "LOG2_CLEAR"},
        {"Data Log 2 Reading", 4, 3, 11, "LOG2_MAX_RECORD", "LOG123_READ_WINDOW"},
        {"Data Log 3", 3, 2, 123, "LOG3_SET_1", "LOG3_CLEAR"},
        {"Data Log 3 Reading", 4, 3, 11, "LOG3_MAX_RECORD", "LOG123_READ_WINDOW"},
        {"Data Log 4", 3, 2, 47, "LOG4_SET_1", "LOG4_CLEAR"},
        {"Data Log 4 Reading", 4, 3, 11, "LOG4_MAX_RECORD", "LOG4_READ_WINDOW"},
        {"Daylight Saving Time", 0, 1, 16, "DST_ENABLE", "DST_2_END_ADJUST"},
        {"Device Information", 0, 6, 25, "SERIAL_NUMBER", "IO32_SOFTWARE"},
        {"Dual Source", 6, 2, 56, "GRID_ENERGY1", "DUAL_5_GEN_3"},
        {"Event Log", 5, 1, 56, "EVENT_LATEST_NUMBER", "EVENT_CLEAR"},
        {"Event Setting", 0, 1, 6, "RATED_VOLTAGE", "V_SWELL_THRESHOLD"},
        {"General", 0, 3, 50, "PASSWORD", "DUAL_ENERGY3"},
        {"High-Speed Metering", 7, 1, 30, "UA_100MS", "IN_100MS"},
        {"I/O Module 1", 0, 4, 51, "IO11_DI1_TYPE", "IO31_SWITCH"},
        {"I/O Module 1 Reading", 7, 4, 44, "IO11_RO1", "IO31_AI2_REAL"},
        {"I/O Module 2", 0, 4, 51, "IO12_DI1_TYPE", "IO32_SWITCH"},
        {"I/O Module 2 Reading", 7, 4, 44, "IO12_RO1", "IO32_AI2_REAL"},
        {"Independent Wiring", 0, 5, 20, "INDEPENDENT_ENABLE", "SUMMATION2_CHN"},
        {"Independent Wiring Demand", 10, 4, 31, "V_ID_IA", "DEMAND_CLEAR"},
        {"Independent Wiring Energy", 10, 4, 61, "V_ID_IA", "ENERGY_CLEAR"},
        {"Independent Wiring Real-Time", 10, 3, 42, "V_ID_IA", "LOAD_TYPE_SUM2_IIC_1S"},
        {"Independent Wiring System", 10, 2, 18, "V_ID_IA", "FREQ_1S"},
        {"Max/Min", 10, 5, 108, "V1_MAX_VALUE", "0"},
        {"Net Module", 0, 3, 10, "DHCP_FLAG", "NET_RESTORE_DEFAULT"},
        {"Phase Angles", 9, 1, 5, "PA_AN_V_BN", "PA_AN_I_C"},
        {"Prior Month TOU", 10, 4, 96, "TOU_PA_EP_IMP_SHARP_1S", "0"},
        {"Real-Time Energy", 7, 5, 43, "EP_IMP_1S", "ES_Q4_MV4_1S"},
        {"Real-Time Metering", 7, 4, 43, "UA_1S", "DEMAND_CLEAR"},
        {"SOE Log", 10, 4, 44, "SOE_ENABLED", "0"},
        {"Sequence Components", 9, 2, 14, "UNBAL_U_1S", "SEQ_ZERO_IA_I"},
        {"System Status", 7, 3, 11, "METER_TIME", "PROFIBUS_ADDR"},
        {"THD", 7, 2, 29, "THD_V1_3S", "THD_I3_K_3S"},
        {"TOU", 0, 11, 585, "TOU_ENABLE", "TOU_YEAR_12_SAT_SCHEDULE"},
        {"Voltage Spectrum", 8, 6, 186, "V1_HR_2_3S", "V3_HR_63_3S"},
    };
    // The page name becomes the tag of the row, and pageFigures takes it back from there, so it
    // must match the organizer's page name exactly.
    for (const Row &r : rows)
        QTest::newRow(r.page) << r.kind << r.blocks << r.ids << QString::fromLatin1(r.first)
                              << QString::fromLatin1(r.last);
}

void TestVantrelMPages::pageFigures()
{
    QFETCH(int, kind);
    QFETCH(int, blocks);
    QFETCH(int, ids);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QString page = QString::fromLatin1(QTest::currentDataTag());
    const PageInfo info = m_organizer.getPageInfo(page);
    const QVector<int> enumVec = m_organizer.getPageEnumVec(page);
    // first() and last() below need a vector that is not empty. An unknown or misspelt page name
    // should fail here.
    QVERIFY(!enumVec.isEmpty());
    QCOMPARE(info.pageKind, kind);
    // The sizes are cast to int because QCOMPARE wants both sides of the same type, and the type
    // of size() differs between Qt versions.
    QCOMPARE(int(info.readBlocks.size()), blocks);
    QCOMPARE(int(enumVec.size()), ids);
    QCOMPARE(keyName(enumVec.first()), first);
    QCOMPARE(keyName(enumVec.last()), last);
}

void TestVantrelMPages::totals()
{
    // Prints the figures as they are now and decides nothing. value() is used instead of first()
    // and last(), so a page without ids prints "0" and does not stop the run.
    if (qEnvironmentVariableIsSet("QV_PRINT_FIGURES")) {
        for (const QString &page : m_organizer.pageNames()) {
            const QVector<int> v = m_organizer.getPageEnumVec(page);
            qInfo("        {\"%s\", %d, %d, %d, \"%s\", \"%s\"},", qPrintable(page),
                  m_organizer.getPageInfo(page).pageKind, int(m_organizer.getPageInfo(page).readBlocks.size()),
                  int(v.size()), qPrintable(keyName(v.value(0))), qPrintable(keyName(v.value(v.size() - 1))));
        }
    }
    // Equals the number of rows in pageFigures_data. That test visits only the pages it lists, so
    // a new page without a row shows up here.
    QCOMPARE(m_organizer.pageNames().size(), 42);
    int blocks = 0;
    for (const QString &page : m_organizer.pageNames())
        blocks += m_organizer.getPageInfo(page).readBlocks.size();
    // The sum of the blocks column in pageFigures_data; a changed block count in a row needs this
    // figure changed as well.
    QCOMPARE(blocks, 146);
    // Every page of the menus and of the initial list is in the page table;
    // the folders are not.
    for (const NavigationEntry &entry : m_organizer.getMenuListUnfiltered()) {
        // An entry without sub-pages is a page itself, so its title must be in the page table. One
        // with sub-pages is a folder, and its title must lead to no read blocks.
        if (entry.pages.isEmpty())
            QVERIFY2(m_organizer.pageNames().contains(entry.title), qPrintable(entry.title));
        else
            QVERIFY2(m_organizer.getPageInfo(entry.title).readBlocks.isEmpty(), qPrintable(entry.title));
        for (const QString &page : entry.pages)
            QVERIFY2(m_organizer.pageNames().contains(page), qPrintable(page));
    }
    // The comparison includes the order. Logs 1 to 3 belong in the list because the data log pages
    // work out the sectors that remain from the setting words of all three.
    QCOMPARE(m_organizer.getInitialPageListUnfiltered(),
             QVector<QString>({"Device Information", "General", "Independent Wiring", "Data Log 1", "Data Log 2",
                               "Data Log 3", "Data Log 4"}));
}

void TestVantrelMPages::menus()
{
    const QVector<NavigationEntry> all = m_organizer.getMenuListUnfiltered();
    QCOMPARE(all.size(), 24);
    // The same subject has a setting entry at index 1 and a reading entry at index 12; an entry
    // inserted before either one shifts these positions.
    QCOMPARE(all.at(1).title, QStringLiteral("Independent Wiring"));
    QCOMPARE(all.at(12).title, QStringLiteral("Independent Wiring Reading"));

    // Variant 8 loses two entries, 24 - 2 = 22, and the two are named below: the event setting and
    // the event log. Both independent-wiring entries must survive the filter.
    ModelInfo variant8;
    variant8.family = 1;
    variant8.variant = 8;
    QStringList titles;
    for (const NavigationEntry &entry : m_organizer.getMenuList(variant8))
        titles << entry.category + "/" + entry.title;
    QCOMPARE(titles.size(), 22);
    QVERIFY(!titles.contains("Setting/Event Setting"));
    QVERIFY(!titles.contains("Reading/Event Log"));
    QVERIFY(titles.contains("Setting/Independent Wiring"));
    QVERIFY(titles.contains("Reading/Independent Wiring Reading"));

    // The variant is left at its default, for which nothing is filtered and all 24 entries remain.
    ModelInfo variant0;
    variant0.family = 1;
    QCOMPARE(m_organizer.getMenuList(variant0).size(), 24);
}

void TestVantrelMPages::margins()
{
    // Every page of a grouped layout has equal margins: 10 pixels on
    // "Device Information" and the numeric reading pages, 5 on the other
    // setting pages; no other page has a margins entry.
    for (const QString &page : m_organizer.pageNames()) {
        const int kind = m_organizer.getPageInfo(page).pageKind;
        const LayoutMargins setting = m_organizer.getSettingMargins(page);
        const LayoutMargins reading = m_organizer.getReadingMargins(page);
        if (kind == PageKind::Setting) {
            const int m = page == QLatin1String("Device Information") ? 10 : 5;
            QVERIFY2(setting == (LayoutMargins{m, m, m, m, m, m}), qPrintable(page));
            // The set of margins a page does not use must equal a default LayoutMargins, so an
            // entry made in the wrong one of the two tables fails too.
            QVERIFY2(reading == LayoutMargins(), qPrintable(page));
        } else if (kind == PageKind::ReadingNumber) {
            QVERIFY2(reading == (LayoutMargins{10, 10, 10, 10, 10, 10}), qPrintable(page));
            QVERIFY2(setting == LayoutMargins(), qPrintable(page));
        } else {
            QVERIFY2(setting == LayoutMargins() && reading == LayoutMargins(), qPrintable(page));
        }
    }
}

void TestVantrelMPages::alarmTable()
{
    const TableDefinition table = m_organizer.getSettingTable("Alarm");
    QCOMPARE(table.headers.size(), 12);
    QCOMPARE(table.headers.last(), QStringLiteral("To RO***"));
    QCOMPARE(m_organizer.getSettingTableSpans("Alarm").size(), 8);
    const QVector<int> ids = m_organizer.getPageEnumVec("Alarm");
    QCOMPARE(ids.size(), 178);
    int noWidget = 0;
    for (const ItemGroup &group : table.rows) {
        // The comparison gives a bool that adds as 0 or 1, so this counts the cells without a
        // widget.
        for (const PageItem &item : group.items)
            noWidget += item.definition.itemKind == ItemKind::NoWidget;
    }
    // 178 - 170 leaves 8 cells without a widget, the same number as the table's spans. They stay
    // in the page's id list, so the id count alone does not tell how many cells show something.
    QCOMPARE(ids.size() - noWidget, 170);
}

void TestVantrelMPages::catalogues()
{
    // Gives the number of classes and the number of entries over all classes, so an entry moved
    // from one class to another does not change the result.
    auto count = [](const ParaSelectDefinition &def) {
        int entries = 0;
        for (const ParaCatalogueClass &c : def.catalogue)
            entries += c.entries.size();
        return qMakePair(int(def.catalogue.size()), entries);
    };
    QCOMPARE(count(m_organizer.getParaSelect("Custom Read")), qMakePair(11, 192));
    for (const char *log : {"Data Log 1", "Data Log 2", "Data Log 3"})
        QCOMPARE(count(m_organizer.getDataLogSelect(log)), qMakePair(15, 525));
    const ParaSelectDefinition log4 = m_organizer.getDataLogSelect("Data Log 4");
    // Log 4 offers less than logs 1 to 3: 15 - 11 = 4 classes and 525 - 462 = 63 entries fewer.
    // The loop below names one class and one register that must not be among them.
    QCOMPARE(count(log4), qMakePair(11, 462));
    // The number of selection registers. The "Data Log 4" page has 47 ids, 9 more than this, just
    // as the pages of logs 1 to 3 have 123 ids for 114 selection registers.
    QCOMPARE(log4.maxSpace, 38);
    for (const ParaCatalogueClass &c : log4.catalogue) {
        QVERIFY(c.className != QLatin1String("AO/AI Raw Value"));
        for (const ParaCatalogueEntry &e : c.entries)
            QVERIFY(e.registerId != K::LOAD_TYPE_1S);
    }
}

void TestVantrelMPages::pagesAlikeWithVantrelX()
{
    // The pages the two families have alike are the VantrelX records themselves.
    VantrelXV3Organizer vantrelX;
    // VantrelX is organized for a version text of its own family, not for baseFirmware.
    vantrelX.organize(QStringLiteral("6.06"));
    const QStringList alike{"I/O Module 1",
                            "I/O Module 2",
                            "Alarm",
                            "Net Module",
                            "Daylight Saving Time",
                            "TOU",
                            "Device Information",
                            "High-Speed Metering",
                            "THD",
                            "Current Month TOU",
                            "Prior Month TOU",
                            "Amplitude/Angle",
                            "Max/Min",
                            "SOE Log",
                            "Alarm Log",
                            "Event Log",
                            "Dual Source",
                            "Voltage Spectrum",
                            "Current Spectrum",
                            "Sequence Components",
                            "Phase Angles",
                            "Data Log 1 Reading",
                            "Data Log 4 Reading"};
    for (const QString &page : alike) {
        PageRecord m = m_organizer.pageRecord(page);
        PageRecord x = vantrelX.pageRecord(page);
        // The layout is left out of this comparison; where it matters, as for "System Status"
        // below, it is compared on its own. The page name in the message tells which of the
        // records differs.
        QVERIFY2(m.info == x.info && m.sections == x.sections && m.table == x.table
                     && m.readingTables == x.readingTables && m.barCharts == x.barCharts,
                 qPrintable(page));
    }
    // "System Status" is the VantrelX page with equal margins, and its clock
    // editor carries the properties of its own register.
    const PageRecord status = m_organizer.pageRecord("System Status");
    const PageRecord statusX = vantrelX.pageRecord("System Status");
    QCOMPARE(status.info, statusX.info);
    QCOMPARE(status.layout, statusX.layout);
    QCOMPARE(m_organizer.getReadingMargins("System Status"), (LayoutMargins{10, 10, 10, 10, 10, 10}));
    // Comparing plain ids across the families works only because both enums give these registers
    // the same numbers. Renumbering one of them breaks the pages they share.
    QCOMPARE(m_organizer.getPageEnumVec("System Status"), vantrelX.getPageEnumVec("System Status"));
    // The second item of the first group. It stands for METER_WRITE_TIME, while the page's first
    // id is METER_TIME, so the properties must come from the register that is written and not from
    // the one that is read.
    const PageItem clock = status.sections.at(0).groups.at(0).items.at(1);
    QCOMPARE(clock.registerId, int(K::METER_WRITE_TIME));
    QCOMPARE(clock.definition.itemKind, int(ItemKind::Clock));
    QCOMPARE(clock.definition.properties.value("translation").toString(), QStringLiteral("Set Device Clock"));

    // "General" is the VantrelX page with the phase selection added.
    const PageRecord general = m_organizer.pageRecord("General");
    QCOMPARE(general.info.readBlocks.size(), 3);
    // The 4 in this block agrees with the four ids the page has beyond the VantrelX one, 50
    // against 46.
    QCOMPARE(general.info.readBlocks.at(1), (PageReadInfo{0x10F4, 4, 3}));
    QCOMPARE(m_organizer.getPageEnumVec("General").size(), vantrelX.getPageEnumVec("General").size() + 4);
    QCOMPARE(general.layout.first().rows.size(), 10);
    // The added row is the fifth of ten, so rows put in above it shift this index.
    QCOMPARE(general.layout.first().rows.at(4), QVector<QString>{"I Phase Selection;2*2"});
}

void TestVantrelMPages::everyItemHasParseProperties()
{
    // The sample Parse file covers every register the pages show.
    QStringList missing;
    for (const QString &page : m_organizer.pageNames()) {
        const int kind = m_organizer.getPageInfo(page).pageKind;
        if (kind == PageKind::SettingPara || kind == PageKind::SettingDataLog)
            continue; // selection registers: no captions of their own
        // Cells with id 0 have no register and NoWidget cells show nothing, so neither needs
        // properties here.
        for (const PageItem &item : pageModelItems(m_organizer.pageRecord(page))) {
            if (item.registerId != 0 && item.definition.itemKind != ItemKind::NoWidget
                && item.definition.properties.isEmpty())
                missing << page + ": " + keyName(item.registerId);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join("\n")));
}

void TestVantrelMPages::everyItemCarriesItsOwnProperties()
{
    // Items and catalogue entries take the Parse object of their own register
    // id; the "Save Button" entries carry none.
    const ItemPropertyMap parse = m_organizer.loadParseJson(1, baseFirmware);
    // Without this check an empty Parse result would make every expected object empty, and items
    // that had received no properties would pass as correct.
    QVERIFY(!parse.isEmpty());
    QStringList wrong;
    for (const QString &page : m_organizer.pageNames()) {
        const PageRecord record = m_organizer.pageRecord(page);
        for (const PageItem &item : pageModelItems(record)) {
            // Id 0 expects an empty object. An id the Parse file does not have also expects one,
            // because value() then gives a default object; that such an id is not shown is the
            // concern of everyItemHasParseProperties. NoWidget cells are compared here as well.
            const QJsonObject expected = item.registerId == 0 ? QJsonObject() : parse.value(item.registerId);
            if (item.definition.properties != expected)
                wrong << page + ": " + keyName(item.registerId);
        }
        // Catalogue entries are not among the items, so they need a loop of their own. For a page
        // without a selection the catalogue is empty and the loop does nothing.
        for (const ParaCatalogueClass &c : record.selection.catalogue) {
            for (const ParaCatalogueEntry &e : c.entries) {
                if (e.properties != parse.value(e.registerId))
                    wrong << page + " catalogue: " + keyName(e.registerId);
            }
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
}

QTEST_MAIN(TestVantrelMPages)
#include "tst_vantrelmpages.moc"
