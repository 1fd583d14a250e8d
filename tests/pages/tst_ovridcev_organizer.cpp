#include "config/AppSetting.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVRegisterMap.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "models/ovridcev/OvriDCEVPatcher.h"
#include "support/PageModelCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using K = OvriDCEVModbusDefs;

// Opens the protected builder for tests.
class Organizer : public OvriDCEVOrganizer
{
public:
    using OvriDCEVOrganizer::buildPages;
};

QString keyName(int id) { return QString::fromLatin1(QMetaEnum::fromType<K::OvriDCEVModbus>().valueToKey(id)); }

int keyId(const QString &name)
{
    bool ok = false;
    const int id = QMetaEnum::fromType<K::OvriDCEVModbus>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? id : -1;
}

QStringList pageNames(const CommonOrganizer &organizer)
{
    QStringList pages;
    for (const NavigationEntry &entry : organizer.getMenuListUnfiltered()) {
        if (entry.pages.isEmpty())
            pages << entry.title;
        for (const QString &page : entry.pages)
            pages << page;
    }
    return pages;
}

// Every item group of a page, from the container its kind selects.
QVector<ItemGroup> pageGroups(const CommonOrganizer &organizer, const QString &page)
{
    QVector<ItemGroup> groups;
    switch (organizer.getPageInfo(page).pageKind) {
    case 0:
        for (const SectionGroups &section : organizer.getSettingItems(page))
            groups += section.groups;
        break;
    case 2:
        groups = organizer.getParaSelect(page).items;
        break;
    case 3:
        groups = organizer.getDataLogSelect(page).items;
        break;
    case 4:
        groups = organizer.getDataLogRead(page);
        break;
    case 7:
        for (const SectionGroups &section : organizer.getReadingItems(page))
            groups += section.groups;
        break;
    case 10:
        for (const ReadingTableDefinition &table : organizer.getReadingTable(page))
            groups += table.rows;
        break;
    default:
        break;
    }
    return groups;
}

QVector<PageItem> pageItems(const CommonOrganizer &organizer, const QString &page)
{
    QVector<PageItem> items;
    for (const ItemGroup &group : pageGroups(organizer, page))
        items += group.items;
    return items;
}

QVector<ParaCatalogueClass> pageCatalogue(const CommonOrganizer &organizer, const QString &page)
{
    return organizer.getParaSelect(page).catalogue + organizer.getDataLogSelect(page).catalogue;
}

QVector<GroupLayout> pageLayouts(const CommonOrganizer &organizer, const QString &page)
{
    return organizer.getSettingGroupLayout(page) + organizer.getReadingGroupLayout(page);
}

// The shared model check as this family needs it: the clear buttons of the
// reading pages are commands, read by no block.
PageModelCheckRules checkRules()
{
    PageModelCheckRules rules;
    rules.unreadIds = {K::DEMAND_CLEAR, K::ENERGY_CLEAR, K::MAXMIN_CLEAR};
    rules.keyName = keyName;
    return rules;
}

// Copies the shipped sample Parse folder into a fresh working folder, so the
// settings can point at it without touching the source tree.
bool copySampleParse(const QString &base)
{
    const QString source = QStringLiteral(QV_DATA_DIR "/Parse");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    bool any = false;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = base + "/Parse/" + QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            return false;
        any = true;
    }
    QDir(base).mkpath("User");
    QFile ini(base + "/User/setting.ini");
    return any && ini.open(QIODevice::WriteOnly);
}

} // namespace

class TestOvriDCEVOrganizer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyPropertiesBuildTheWholeModel();
    void menuPagesAndInitialPages();
    void itemsLieInsideTheirReadBlocks();
    void catalogueMatchesTheRegisterMap();
    void catalogueClassesHoldTheListedKeys();
    void keyRunsAreContiguous_data();
    void keyRunsAreContiguous();
    void dataLogReadPagesKeepTheirInvariants();
    void clockTakesTheMeterTimeProperties();
    void organizeEqualsTheBuiltModel();
    void sampleParseCoversEveryItem();

private:
    QTemporaryDir m_base;
};

void TestOvriDCEVOrganizer::initTestCase()
{
    QVERIFY(m_base.isValid());
    QVERIFY(copySampleParse(m_base.path()));
    AppSetting::instance()->initializeAt(m_base.path());
}

void TestOvriDCEVOrganizer::emptyPropertiesBuildTheWholeModel()
{
    Organizer organizer;
    organizer.buildPages({});

    const QStringList pages = pageNames(organizer);
    QCOMPARE(organizer.getMenuListUnfiltered().size(), 8);
    QCOMPARE(pages.size(), 15);
    QMap<int, int> kinds;
    int items = 0, groups = 0, entries = 0, classes = 0, layoutStrings = 0;
    for (const QString &page : pages) {
        QVERIFY2(!organizer.getPageInfo(page).readBlocks.isEmpty(), qPrintable(page));
        groups += pageGroups(organizer, page).size();
        for (const PageItem &item : pageItems(organizer, page)) {
            ++items;
            ++kinds[item.definition.itemKind];
            QVERIFY(item.definition.properties.isEmpty());
        }
        for (const ParaCatalogueClass &catalogueClass : pageCatalogue(organizer, page)) {
            ++classes;
            entries += catalogueClass.entries.size();
            for (const ParaCatalogueEntry &entry : catalogueClass.entries)
                QVERIFY(entry.properties.isEmpty());
        }
        for (const GroupLayout &layout : pageLayouts(organizer, page)) {
            QCOMPARE(layout.section, QString("Main"));
            for (const QVector<QString> &row : layout.rows)
                layoutStrings += row.size();
        }
        // The register ids a read requests are exactly the page's items.
        QCOMPARE(organizer.getPageEnumVec(page).size(), pageItems(organizer, page).size());
    }
    QCOMPARE(items, 634);
    QCOMPARE(groups, 67);
    QCOMPARE(entries, 234);
    QCOMPARE(classes, 13);
    QCOMPARE(layoutStrings, 21);
    const QMap<int, int> expectedKinds{{0, 75}, {2, 7},  {4, 3},  {6, 1},   {8, 5},   {10, 7},
                                       {11, 5}, {12, 4}, {13, 1}, {18, 52}, {28, 474}};
    QCOMPARE(kinds, expectedKinds);

    // Every group of a laid-out page has a layout string of its title, in order.
    for (const QString &page : pages) {
        const QVector<GroupLayout> layouts = pageLayouts(organizer, page);
        if (layouts.isEmpty())
            continue;
        QStringList titles;
        for (const QVector<QString> &row : layouts.first().rows)
            for (const QString &text : row)
                titles << LayoutCell::parse(text).title;
        QStringList names;
        for (const ItemGroup &group : pageGroups(organizer, page))
            names << group.name;
        QCOMPARE(names, titles);
    }

    // The family has none of these pages.
    QVERIFY(organizer.getSettingTable("General").headers.isEmpty());
    QVERIFY(organizer.getEventRead("Data Log 1 Reading").rows.isEmpty());
    QVERIFY(organizer.getBarCharts("Real-Time Metering").isEmpty());
    QVERIFY(organizer.getPolarItems("Real-Time Metering").items.isEmpty());
    QCOMPARE(organizer.getPageInfo("Waveform"), PageInfo());

    // Organizer and patcher are page models of the common kind.
    QCOMPARE(OvriDCEVOrganizer::staticMetaObject.superClass(), &CommonOrganizer::staticMetaObject);
    QCOMPARE(OvriDCEVPatcher::staticMetaObject.superClass(), &CommonOrganizer::staticMetaObject);
    OvriDCEVPatcher patcher;
    QCOMPARE(patcher.registerPatches(), 0);
    QVERIFY(patcher.getPatchMap().isEmpty());
}

void TestOvriDCEVOrganizer::menuPagesAndInitialPages()
{
    Organizer organizer;
    organizer.buildPages({});
    const QStringList pages = pageNames(organizer);
    QCOMPARE(QSet<QString>(pages.begin(), pages.end()).size(), pages.size()); // each page in one menu entry only

    QCOMPARE(
        organizer.getInitialPageListUnfiltered(),
        QVector<QString>({"Device Information", "General", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}));
    QCOMPARE(organizer.getPageInfo("Custom Read"), PageInfo({2, {{0x6B00, 41, 3}}}));
    QCOMPARE(organizer.getPageInfo("Max/Min").pageKind, 10);
    QCOMPARE(organizer.getSettingMargins("General"), LayoutMargins({5, 5, 5, 5, 5, 5}));
    QCOMPARE(organizer.getReadingMargins("System Status"), LayoutMargins({10, 10, 10, 10, 10, 10}));
    QCOMPARE(organizer.getParaSelect("Custom Read").maxSpace, 40);
    QCOMPARE(organizer.getDataLogSelect("Data Log 3").maxSpace, 114);
    QCOMPARE(organizer.getDataLogSelect("Data Log 4").maxSpace, 38);
    QCOMPARE(organizer.getParaSelect("Custom Read").items.at(0).items.size(), 42);

    // No model of the family hides anything.
    ModelInfo info;
    info.family = 2;
    for (int variant = 0; variant < 10; ++variant) {
        info.variant = variant;
        QCOMPARE(organizer.getMenuList(info), organizer.getMenuListUnfiltered());
        QCOMPARE(organizer.getInitialPageList(info), organizer.getInitialPageListUnfiltered());
    }
}

void TestOvriDCEVOrganizer::itemsLieInsideTheirReadBlocks()
{
    // The family has no patches: the base map and the built pages are its only
    // firmware state, and the organized model is checked at each version the
    // check knows of.
    const QStringList states = firmwareStates(ovriDCEVRegisterPatches());
    QCOMPARE(states, QStringList{QString()});
    for (const QString &firmware : states) {
        OvriDCEVOrganizer organizer;
        organizer.organize(firmware);
        const RegisterMap map = effectiveRegisterMap(ovriDCEVRegisterMap(), ovriDCEVRegisterPatches(), firmware);
        QCOMPARE(map, ovriDCEVRegisterMap());
        const QStringList violations = checkPageModel(organizer, map, checkRules());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join("\n")));
    }

    // Exactly the three clear buttons lie outside their read blocks.
    Organizer organizer;
    organizer.buildPages({});
    PageModelCheckRules strict = checkRules();
    strict.unreadIds.clear();
    QStringList outside = checkPageModel(organizer, ovriDCEVRegisterMap(), strict);
    QCOMPARE(outside.size(), 3);
    outside.sort();
    QVERIFY2(outside.at(0).startsWith("Max/Min: item inside a read block: MAXMIN_CLEAR"), qPrintable(outside.at(0)));
    QVERIFY2(outside.at(1).startsWith("Real-Time Energy: item inside a read block: ENERGY_CLEAR"),
             qPrintable(outside.at(1)));
    QVERIFY2(outside.at(2).startsWith("Real-Time Metering: item inside a read block: DEMAND_CLEAR"),
             qPrintable(outside.at(2)));
}

void TestOvriDCEVOrganizer::catalogueMatchesTheRegisterMap()
{
    // Every selection page has a catalogue, which the shared check compares
    // with the map (itemsLieInsideTheirReadBlocks runs it).
    Organizer organizer;
    organizer.buildPages({});
    int pages = 0;
    for (const QString &page : pageNames(organizer)) {
        if (!pageCatalogue(organizer, page).isEmpty())
            ++pages;
    }
    QCOMPARE(pages, 5);
    QVERIFY(checkPageModel(organizer, ovriDCEVRegisterMap(), checkRules()).isEmpty());
}

void TestOvriDCEVOrganizer::catalogueClassesHoldTheListedKeys()
{
    const QStringList metering{"U_200MS",         "I1_200MS",     "I2_200MS",     "I_SUM_200MS",
                               "P1_200MS",        "P2_200MS",     "P_SUM_200MS",  "RF_U_200MS",
                               "RF_I1_200MS",     "RF_I2_200MS",  "DMD_I1_200MS", "DMD_I2_200MS",
                               "DMD_I_SUM_200MS", "DMD_P1_200MS", "DMD_P2_200MS", "DMD_P_SUM_200MS"};
    QStringList meteringInt;
    for (const QString &key : metering)
        meteringInt << QString(key).replace("_200MS", "_INT_200MS");
    QStringList energy;
    for (const char *quantity : {"E", "C"})
        for (const char *channel : {"1", "2", "_SUM"})
            for (const char *part : {"IMP", "EXP", "NET", "TOTAL"})
                energy << QString("%1%2_%3_1S").arg(quantity, channel, part);

    Organizer organizer;
    organizer.buildPages({});
    const auto keysOf = [](const ParaCatalogueClass &catalogueClass) {
        QStringList keys;
        for (const ParaCatalogueEntry &entry : catalogueClass.entries)
            keys << keyName(entry.registerId);
        return keys;
    };
    for (const QString &page : QStringList{"Custom Read", "Data Log 1", "Data Log 2", "Data Log 3"}) {
        const QVector<ParaCatalogueClass> catalogue = pageCatalogue(organizer, page);
        QCOMPARE(catalogue.size(), 3);
        QCOMPARE(catalogue.at(0).className, QString("Real-Time Metering (float)"));
        QCOMPARE(keysOf(catalogue.at(0)), metering);
        QCOMPARE(catalogue.at(1).className, QString("Real-Time Metering (int)"));
        QCOMPARE(keysOf(catalogue.at(1)), meteringInt);
        QCOMPARE(catalogue.at(2).className, QString("Energy"));
        QCOMPARE(keysOf(catalogue.at(2)), energy);
    }
    const QVector<ParaCatalogueClass> log4 = pageCatalogue(organizer, "Data Log 4");
    QCOMPARE(log4.size(), 1);
    QCOMPARE(keysOf(log4.at(0)), metering.mid(0, 10));
}

void TestOvriDCEVOrganizer::keyRunsAreContiguous_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("count");
    QTest::newRow("custom") << "CUSTOM_SET_" << 40;
    QTest::newRow("log 1") << "LOG1_SET_" << 114;
    QTest::newRow("log 2") << "LOG2_SET_" << 114;
    QTest::newRow("log 3") << "LOG3_SET_" << 114;
    QTest::newRow("log 4") << "LOG4_SET_" << 38;
}

void TestOvriDCEVOrganizer::keyRunsAreContiguous()
{
    QFETCH(QString, prefix);
    QFETCH(int, count);
    const int first = keyId(prefix + "1");
    QVERIFY(first >= 0);
    for (int n = 1; n <= count; ++n)
        QCOMPARE(keyId(prefix + QString::number(n)), first + n - 1);
    QCOMPARE(keyId(prefix + QString::number(count + 1)), -1);

    // The built selection group holds exactly the run, then the write-all registers.
    Organizer organizer;
    organizer.buildPages({});
    const QString page = prefix == "CUSTOM_SET_" ? QString("Custom Read")
                                                 : QString("Data Log %1").arg(prefix.mid(3, 1));
    ParaSelectDefinition select = organizer.getParaSelect(page);
    if (select.items.isEmpty())
        select = organizer.getDataLogSelect(page);
    QStringList keys;
    for (const PageItem &item : select.items.at(0).items)
        keys << keyName(item.registerId);
    QStringList expected;
    for (int n = 1; n <= count; ++n)
        expected << prefix + QString::number(n);
    if (prefix == "CUSTOM_SET_")
        expected = QStringList{"CUSTOM_SET_BYTE"} + expected + QStringList{"CUSTOM_WRITE_ALL"};
    else
        expected << prefix.left(5) + "WRITE_ALL_1" << prefix.left(5) + "WRITE_ALL_2";
    QCOMPARE(keys, expected);
}

void TestOvriDCEVOrganizer::dataLogReadPagesKeepTheirInvariants()
{
    Organizer organizer;
    organizer.buildPages({});
    for (int log = 1; log <= 4; ++log) {
        const QString page = QString("Data Log %1 Reading").arg(log);
        const QVector<ItemGroup> groups = organizer.getDataLogRead(page);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).name.at(9), QChar('0' + log));
        QCOMPARE(groups.at(1).name, QString("Read Setting"));
        QCOMPARE(groups.at(2).name, QString("Read Area"));

        QVector<int> ids = organizer.getPageEnumVec(page);
        std::sort(ids.begin(), ids.end());
        const QString area = log == 4 ? "LOG4_" : "LOG123_";
        QCOMPARE(keyName(ids.at(ids.size() - 2)), area + "READ_ALL");
        QCOMPARE(keyName(ids.last()), area + "READ_WINDOW");

        const QVector<ItemGroup> select = organizer.getDataLogSelect(QString("Data Log %1").arg(log)).items;
        QCOMPARE(select.size(), 4);
        QCOMPARE(select.at(3).name, QString("Clear Data Log %1").arg(log));
        QCOMPARE(keyName(select.at(3).items.at(0).registerId), QString("LOG%1_CLEAR").arg(log));
    }
}

void TestOvriDCEVOrganizer::clockTakesTheMeterTimeProperties()
{
    const QJsonObject meterTime{{"translation", "Meter Time"}};
    Organizer organizer;
    organizer.buildPages({{K::METER_TIME, meterTime}, {K::METER_WRITE_TIME, QJsonObject{{"translation", "own"}}}});
    const ItemGroup clock = organizer.getReadingItems("System Status").at(0).groups.at(0);
    QCOMPARE(clock.items.size(), 2);
    QCOMPARE(clock.items.at(1).registerId, int(K::METER_WRITE_TIME));
    QCOMPARE(clock.items.at(1).definition, ItemDefinition({13, meterTime}));

    Organizer without;
    without.buildPages({{K::METER_WRITE_TIME, QJsonObject{{"translation", "own"}}}});
    QVERIFY(without.getReadingItems("System Status").at(0).groups.at(0).items.at(1).definition.properties.isEmpty());
}

void TestOvriDCEVOrganizer::organizeEqualsTheBuiltModel()
{
    for (const QString &firmware : QStringList{"0.01", "1.05", "9.99", ""}) {
        OvriDCEVOrganizer organized;
        QCOMPARE(organized.organize(firmware), 0);
        Organizer built;
        built.buildPages(built.loadParseJson(2, firmware));

        QCOMPARE(organized.getMenuListUnfiltered(), built.getMenuListUnfiltered());
        QCOMPARE(organized.getInitialPageListUnfiltered(), built.getInitialPageListUnfiltered());
        for (const QString &page : pageNames(built)) {
            QCOMPARE(organized.getPageInfo(page), built.getPageInfo(page));
            QCOMPARE(organized.getSettingGroupLayout(page), built.getSettingGroupLayout(page));
            QCOMPARE(organized.getSettingMargins(page), built.getSettingMargins(page));
            QCOMPARE(organized.getSettingItems(page), built.getSettingItems(page));
            QCOMPARE(organized.getParaSelect(page), built.getParaSelect(page));
            QCOMPARE(organized.getDataLogSelect(page), built.getDataLogSelect(page));
            QCOMPARE(organized.getDataLogRead(page), built.getDataLogRead(page));
            QCOMPARE(organized.getReadingGroupLayout(page), built.getReadingGroupLayout(page));
            QCOMPARE(organized.getReadingMargins(page), built.getReadingMargins(page));
            QCOMPARE(organized.getReadingItems(page), built.getReadingItems(page));
            QCOMPARE(organized.getReadingTable(page), built.getReadingTable(page));
        }
    }
}

void TestOvriDCEVOrganizer::sampleParseCoversEveryItem()
{
    // Every member of the sample names a register key of the family.
    QFile file(QStringLiteral(QV_DATA_DIR "/Parse/OvriDCEV/OvriDCEV_Parse.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QVERIFY(document.isObject());
    for (const QString &key : document.object().keys()) {
        QVERIFY2(keyId(key) >= 0, qPrintable(key));
        QVERIFY2(document.object().value(key).isObject(), qPrintable(key));
    }

    OvriDCEVOrganizer organizer;
    organizer.organize("1.00");
    QStringList missing;
    for (const QString &page : pageNames(organizer)) {
        for (const PageItem &item : pageItems(organizer, page)) {
            if (item.definition.properties.value("translation").toString().isEmpty())
                missing << page + ": " + keyName(item.registerId);
        }
        for (const ParaCatalogueClass &catalogueClass : pageCatalogue(organizer, page))
            for (const ParaCatalogueEntry &entry : catalogueClass.entries)
                if (entry.properties.value("translation").toString().isEmpty())
                    missing << page + " catalogue: " + keyName(entry.registerId);
    }
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join("\n")));

    // The sample overlay widens the demand window from firmware 1.05 on.
    const auto demandWindowMax = [](const QString &firmware) {
        OvriDCEVOrganizer organizer;
        organizer.organize(firmware);
        const ItemGroup demand = organizer.getSettingItems("General").at(0).groups.at(9);
        return demand.items.at(1).definition.properties.value("range").toObject().value("max").toString();
    };
    QCOMPARE(demandWindowMax("1.04"), QString("30"));
    QCOMPARE(demandWindowMax("1.05"), QString("60"));
}

QTEST_GUILESS_MAIN(TestOvriDCEVOrganizer)
#include "tst_ovridcev_organizer.moc"
