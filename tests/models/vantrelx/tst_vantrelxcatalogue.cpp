/*
 * Pins down which registers the selection pages offer, by comparing the catalogues the program
 * builds with tables written out here by hand. The tables are compact runs of keys; `expected`
 * unrolls them into full entries, and `diff` reports the first place where the program's list
 * departs from them. `catalogues_data` must run before `catalogues`, which Qt Test sees to,
 * because it leaves the class lists in `written` under each row's tag. The remaining tests look at
 * the item groups and read blocks of the pages, at the firmware where the catalogues switch, and
 * at the shared page-model rules.
 */
#include "meter/RegisterMapLoader.h"
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4RegisterMap.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3ParameterClasses.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"
#include "models/vantrelx/VantrelXV3SelectionPages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "support/PageModelCheck.h"

#include <QMetaEnum>
#include <QtTest>

using K = VantrelXV3ModbusDefs;

namespace {

// A run of the written catalogue tables: `count` keys in enumeration order from
// `first`, the k-th starting at start + k * step, each `width` registers wide.
struct Run
{
    // `first` is an enumeration value, and the run counts up from it, so the keys of a run must be
    // consecutive in the enumeration; a gap there needs a new run. In the tables below `step`
    // equals `width`, so a run fills its registers without holes: {K::P_DMD_1S, 3, 0x4042, 2, 2}
    // puts its three keys at 0x4042, 0x4044 and 0x4046 and ends at 0x4047.
    int first, count, start, step, width;
};
struct WrittenClass
{
    // Compared with the class name in the catalogue character by character, so the "(float)" and
    // "(int)" endings count.
    const char *name;
    QVector<Run> runs;
};

// The classes as the written tables give them.
const WrittenClass rtm{"Real-Time Metering", {{K::FREQ_1S, 33, 0x4000, 2, 2}}};
// Same keys and registers as `rtm` under another caption. The runs are copied while the program
// starts, so `rtm` has to be defined earlier in this file, as `demand` and `iicMetering` must be
// for their float twins.
const WrittenClass rtmFloat{"Real-Time Metering (float)", rtm.runs};
// The list for "Data Log 4" stops one key earlier than `rtm` but keeps its class name: 32 keys of
// two registers end at 0x403F, where the 33 of `rtm` end at 0x4041, just before `demand` begins at
// 0x4042.
const WrittenClass rtm32{"Real-Time Metering", {{K::FREQ_1S, 32, 0x4000, 2, 2}}};
const WrittenClass rtmInt{"Real-Time Metering (int)", {{K::FREQ_INT_100MS, 33, 0x3200, 1, 1}}};
const WrittenClass demand{"Demand", {{K::P_DMD_1S, 3, 0x4042, 2, 2}, {K::IA_DMD_1S, 3, 0x4600, 2, 2}}};
const WrittenClass demandFloat{"Demand (float)", demand.runs};
const WrittenClass demandInt{"Demand (int)", {{K::P_DMD_INT_100MS, 6, 0x3221, 1, 1}}};
const WrittenClass energy{"Energy", {{K::EP_IMP_1S, 8, 0x4048, 2, 2}, {K::EPA_IMP_1S, 12, 0x4620, 2, 2}}};
// Many short runs, because the registers of this class lie between those of the harmonic classes.
// The first run covers 0x405A to 0x4061, `harmonicV1` takes 0x4062 to 0x407F, the next runs here
// take 0x4080 to 0x4083, and `harmonicV2` goes on at 0x4084. A wrong count in either class
// therefore shows up as an overlap or a shifted address. The runs add up to 29 entries.
const WrittenClass thd{"THD",
                       {{K::THD_V1_3S, 8, 0x405A, 1, 1},
                        {K::THD_V1_ODD_3S, 2, 0x4080, 1, 1},
                        {K::THD_V1_THFF_3S, 1, 0x4082, 1, 1},
                        {K::THD_V1_FACT_3S, 1, 0x4083, 1, 1},
                        {K::THD_V2_ODD_3S, 2, 0x40A2, 1, 1},
                        {K::THD_V2_THFF_3S, 1, 0x40A4, 1, 1},
                        {K::THD_V2_FACT_3S, 1, 0x40A5, 1, 1},
                        {K::THD_V3_ODD_3S, 2, 0x40C4, 1, 1},
                        {K::THD_V3_THFF_3S, 1, 0x40C6, 1, 1},
                        {K::THD_V3_FACT_3S, 1, 0x40C7, 1, 1},
                        {K::THD_I1_ODD_3S, 3, 0x40E6, 1, 1},
                        {K::THD_I2_ODD_3S, 3, 0x4107, 1, 1},
                        {K::THD_I3_ODD_3S, 3, 0x4128, 1, 1}}};
// Each harmonic class has two runs in separate register areas, 30 keys and then 32, so 62 entries.
// The second runs of the six classes follow one another in blocks of 0x20: 0x4500 to 0x451F here,
// then 0x4520 for `harmonicV2`, up to 0x45A0 for `harmonicI3`.
const WrittenClass harmonicV1{"Harmonic Volts AN/AB",
                              {{K::V1_HR_2_3S, 30, 0x4062, 1, 1}, {K::V1_HR_32_3S, 32, 0x4500, 1, 1}}};
const WrittenClass harmonicV2{"Harmonic Volts BN/CA",
                              {{K::V2_HR_2_3S, 30, 0x4084, 1, 1}, {K::V2_HR_32_3S, 32, 0x4520, 1, 1}}};
const WrittenClass harmonicV3{"Harmonic Volts CN/BC",
                              {{K::V3_HR_2_3S, 30, 0x40A6, 1, 1}, {K::V3_HR_32_3S, 32, 0x4540, 1, 1}}};
const WrittenClass harmonicI1{"Harmonic I A", {{K::I1_HR_2_3S, 30, 0x40C8, 1, 1}, {K::I1_HR_32_3S, 32, 0x4560, 1, 1}}};
const WrittenClass harmonicI2{"Harmonic I B", {{K::I2_HR_2_3S, 30, 0x40E9, 1, 1}, {K::I2_HR_32_3S, 32, 0x4580, 1, 1}}};
const WrittenClass harmonicI3{"Harmonic I C", {{K::I3_HR_2_3S, 30, 0x410A, 1, 1}, {K::I3_HR_32_3S, 32, 0x45A0, 1, 1}}};
const WrittenClass sequence{"Sequence Component", {{K::SEQ_POS_UA_R, 12, 0x4294, 1, 1}}};
const WrittenClass angles{"Phase Angles", {{K::PA_AN_V_BN, 9, 0x42A0, 1, 1}}};
// The next three classes share one unbroken stretch of registers. The 28 counters of two registers
// each take 0x4349 to 0x4380, the eight raw values take 0x4381 to 0x4388, and the eight
// two-register values take 0x4389 to 0x4398.
const WrittenClass diCounter{"DI Counter",
                             {{K::IO11_DI1_COUNT, 6, 0x4349, 2, 2},
                              {K::IO21_DI1_COUNT, 4, 0x4355, 2, 2},
                              {K::IO31_DI1_COUNT, 4, 0x435D, 2, 2},
                              {K::IO12_DI1_COUNT, 6, 0x4365, 2, 2},
                              {K::IO22_DI1_COUNT, 4, 0x4371, 2, 2},
                              {K::IO32_DI1_COUNT, 4, 0x4379, 2, 2}}};
const WrittenClass aoAiRaw{"AO/AI Raw Value",
                           {{K::IO21_AO1_SIM, 2, 0x4381, 1, 1},
                            {K::IO22_AO1_SIM, 2, 0x4383, 1, 1},
                            {K::IO31_AI1_SIM, 2, 0x4385, 1, 1},
                            {K::IO32_AI1_SIM, 2, 0x4387, 1, 1}}};
const WrittenClass aoAi{"AO/AI Value",
                        {{K::IO21_AO1_REAL, 2, 0x4389, 2, 2},
                         {K::IO22_AO1_REAL, 2, 0x438D, 2, 2},
                         {K::IO31_AI1_REAL, 2, 0x4391, 2, 2},
                         {K::IO32_AI1_REAL, 2, 0x4395, 2, 2}}};
// One run for each key, although the addresses are evenly spaced: the grid and generator keys
// alternate by address, and a run may only join keys that are neighbours in the enumeration.
const WrittenClass dualSource{"Dual Source",
                              {{K::GRID_ENERGY1, 1, 0x4930, 2, 2},
                               {K::GEN_ENERGY1, 1, 0x4932, 2, 2},
                               {K::GRID_ENERGY2, 1, 0x4934, 2, 2},
                               {K::GEN_ENERGY2, 1, 0x4936, 2, 2},
                               {K::GRID_ENERGY3, 1, 0x4938, 2, 2},
                               {K::GEN_ENERGY3, 1, 0x493A, 2, 2}}};
const WrittenClass iicMetering{"Independent Input Channel Metering", {{K::IN_IIC_1S, 32, 0x2600, 2, 2}}};
const WrittenClass iicMeteringFloat{"Independent Input Channel Metering (float)", iicMetering.runs};
const WrittenClass iicMeteringInt{"Independent Input Channel Metering (int)", {{K::IN_IIC_INT_1S, 32, 0x2400, 1, 1}}};
const WrittenClass iicEnergy{"Independent Input Channel Energy", {{K::EPN_IMP_IIC_1S, 35, 0x2500, 2, 2}}};
const WrittenClass iicInThd{"Independent Input Channel I N THD",
                            {{K::THD_IN_IIC_3S, 1, 0x5220, 1, 1}, {K::THD_IN_ODD_IIC_3S, 3, 0x523F, 1, 1}}};
// Wraps around `iicInThd` in the same way as the phase harmonics do around `thd`: 0x5220 belongs
// to that class, 0x5221 to 0x523E to the first run here, 0x523F to 0x5241 to that class again, and
// 0x5242 to 0x5261 to the second run.
const WrittenClass iicHarmonicIn{"Independent Input Channel Harmonic I N",
                                 {{K::IN_HR_2_IIC_3S, 30, 0x5221, 1, 1}, {K::IN_HR_32_IIC_3S, 32, 0x5242, 1, 1}}};

// Unrolls the written runs into the entries a catalogue should hold, keeping the order of classes,
// runs and keys, since `diff` compares by position. Each entry gets the properties stored under
// its own id, or an empty object where the map has none.
QVector<ParaCatalogueClass> expected(const QVector<WrittenClass> &classes, const ItemPropertyMap &properties)
{
    QVector<ParaCatalogueClass> result;
    for (const WrittenClass &c : classes) {
        ParaCatalogueClass cls{QString::fromLatin1(c.name), {}};
        for (const Run &run : c.runs) {
            for (int k = 0; k < run.count; ++k) {
                const int id = run.first + k;
                cls.entries.append({id, run.start + k * run.step, run.width, properties.value(id)});
            }
        }
        result.append(cls);
    }
    return result;
}

int entryCount(const QVector<ParaCatalogueClass> &catalogue)
{
    int n = 0;
    for (const ParaCatalogueClass &c : catalogue)
        n += c.entries.size();
    return n;
}

// The register map as it stands at one firmware version: the base map with the patches applied by
// the loader. The loader also fills a map of values, which is of no use to these tests and is
// dropped.
RegisterMap effectiveMap(const RegisterMap &base, const RegisterPatchMap &patches, const QString &version)
{
    RegisterMap map;
    QMap<int, QVariant> values;
    RegisterMapLoader::load(base, patches, version, map, values);
    return map;
}

// Every register id gets an object of its own, so an entry that carried another
// key's properties would show.
ItemPropertyMap ownProperties()
{
    ItemPropertyMap properties;
    // Covers the ids 0 to 4033. An id beyond that would get an empty object from `value()`, the
    // same as any other unknown id, and the entries could no longer be told apart by their
    // properties, so raise the limit when the enumeration grows past it.
    for (int id = 0; id < 4034; ++id)
        properties.insert(id, QJsonObject{{"id", id}});
    return properties;
}

// Returns an empty string when both lists agree, otherwise a text for the first difference found.
// The sizes are compared before the contents at both levels, which also keeps `wanted.at(c)` and
// `w.entries.at(e)` within range.
QString diff(const QVector<ParaCatalogueClass> &actual, const QVector<ParaCatalogueClass> &wanted)
{
    const QMetaEnum keys = QMetaEnum::fromType<K::VantrelXV3Modbus>();
    if (actual.size() != wanted.size())
        return QStringLiteral("%1 classes, expected %2").arg(actual.size()).arg(wanted.size());
    for (int c = 0; c < actual.size(); ++c) {
        const ParaCatalogueClass &a = actual.at(c), &w = wanted.at(c);
        if (a.className != w.className)
            return QStringLiteral("class %1 is \"%2\", expected \"%3\"").arg(c).arg(a.className, w.className);
        if (a.entries.size() != w.entries.size())
            return QStringLiteral("\"%1\" has %2 entries, expected %3")
                .arg(a.className)
                .arg(a.entries.size())
                .arg(w.entries.size());
        for (int e = 0; e < a.entries.size(); ++e) {
            const ParaCatalogueEntry &x = a.entries.at(e), &y = w.entries.at(e);
            // The text gives key, address in hexadecimal and width for both sides, but not the
            // properties. If the two halves of a message read the same, look for the difference in
            // the properties.
            if (x != y)
                return QStringLiteral("\"%1\" entry %2: %3 0x%4/%5, expected %6 0x%7/%8")
                    .arg(a.className)
                    .arg(e)
                    .arg(QString::fromLatin1(keys.valueToKey(x.registerId)))
                    .arg(x.startAddress, 0, 16)
                    .arg(x.width)
                    .arg(QString::fromLatin1(keys.valueToKey(y.registerId)))
                    .arg(y.startAddress, 0, 16)
                    .arg(y.width);
        }
    }
    return QString();
}

// The selection pages of an organized model, alone, for the shared page-model check.
class SelectionPagesOf : public CommonOrganizer
{
public:
    // Copies the five records out of an organizer that has already been organized for a firmware;
    // the copy does not follow a later change of the model. Without the narrowing, the rule check
    // would also report on pages that this test is not about.
    explicit SelectionPagesOf(const CommonOrganizer &model)
    {
        for (const char *page : {"Custom Read", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"})
            add(model.pageRecord(QString::fromLatin1(page)));
    }
};

} // namespace

// The selection catalogues of both families against the written catalogue
// tables, and the item groups of the five VantrelX selection pages.
class TestVantrelXCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void catalogues_data();
    void catalogues();
    void keysNameTheSameRegisterInBothFamilies();
    void selectionPages();
    void missingKeyIsLeftOut();
    void organizerTakes615CataloguesFrom615_data();
    void organizerTakes615CataloguesFrom615();
    void pagesKeepThePageModelRules();

private:
    // Filled as a side effect of `catalogues_data` and read only by `catalogues`. The tags must be
    // unique, because a second insert under the same tag would replace the first list.
    QMap<QString, QVector<WrittenClass>> written; // by data tag
};

void TestVantrelXCatalogue::catalogues_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("entries");

    const QVector<WrittenClass> customRead{rtmFloat, rtmInt, demandFloat, demandInt, energy, thd,
                                           sequence, angles, diCounter,   aoAiRaw,   aoAi};
    const QVector<WrittenClass> dataLog{rtm,        demand,     energy,     thd,        harmonicV1,
                                        harmonicV2, harmonicV3, harmonicI1, harmonicI2, harmonicI3,
                                        sequence,   angles,     diCounter,  aoAiRaw,    aoAi};
    const QVector<WrittenClass> dataLog4{rtm32,      thd,        harmonicV1, harmonicV2, harmonicV3, harmonicI1,
                                         harmonicI2, harmonicI3, sequence,   angles,     aoAiRaw,    aoAi};
    // The built-in "Data Log 4" of family 1 has no raw AO/AI class, which makes 462 entries
    // instead of 470. The 6.15 row of that family uses the common list, where the raw class is
    // present.
    const QVector<WrittenClass> dataLog4M{rtm32,      thd,        harmonicV1, harmonicV2, harmonicV3, harmonicI1,
                                          harmonicI2, harmonicI3, sequence,   angles,     aoAi};
    // The 6.15 lists only append classes at the end and leave the earlier ones in place. "Custom
    // Read" gains 32 + 32 + 35 + 4 = 103 entries and goes from 192 to 295; a data log gains 6 + 32
    // + 35 + 4 + 62 = 139 and goes from 525 to 664; "Data Log 4" gains 32 + 4 + 62 = 98 and goes
    // from 470 to 568.
    const QVector<WrittenClass> customRead615 = customRead
        + QVector<WrittenClass>{iicMeteringFloat, iicMeteringInt, iicEnergy, iicInThd};
    const QVector<WrittenClass> dataLog615 = dataLog
        + QVector<WrittenClass>{dualSource, iicMetering, iicEnergy, iicInThd, iicHarmonicIn};
    const QVector<WrittenClass> dataLog4615 = dataLog4 + QVector<WrittenClass>{iicMetering, iicInThd, iicHarmonicIn};

    struct Case
    {
        const char *tag;
        int family;
        const char *firmware;
        const char *page;
        QVector<WrittenClass> classes;
        // A total stated separately from the runs, so that a slip in a run's count is caught in
        // the tables themselves before the program's catalogue is compared with them.
        int entries;
    };
    const Case cases[] = {
        {"X built-in Custom Read", 0, "6.00", "Custom Read", customRead, 192},
        {"X built-in Data Log 1", 0, "6.00", "Data Log 1", dataLog, 525},
        {"X built-in Data Log 2 at 6.13", 0, "6.13", "Data Log 2", dataLog, 525},
        {"X built-in Data Log 3", 0, "6.00", "Data Log 3", dataLog, 525},
        {"X built-in Data Log 4", 0, "6.00", "Data Log 4", dataLog4, 470},
        {"X 6.15 Custom Read", 0, "6.15", "Custom Read", customRead615, 295},
        {"X 6.15 Data Log 1", 0, "6.15", "Data Log 1", dataLog615, 664},
        {"X 6.15 Data Log 3", 0, "6.15", "Data Log 3", dataLog615, 664},
        {"X 6.15 Data Log 4", 0, "6.15", "Data Log 4", dataLog4615, 568},
        {"M built-in Custom Read", 1, "6.00", "Custom Read", customRead, 192},
        {"M built-in Data Log 1", 1, "6.00", "Data Log 1", dataLog, 525},
        {"M built-in Data Log 4", 1, "6.00", "Data Log 4", dataLog4M, 462},
        {"M 6.15 Custom Read", 1, "6.15", "Custom Read", customRead615, 295},
        {"M 6.15 Data Log 2", 1, "6.15", "Data Log 2", dataLog615, 664},
        {"M 6.15 Data Log 4", 1, "6.15", "Data Log 4", dataLog4615, 568},
    };
    for (const Case &c : cases) {
        QTest::newRow(c.tag) << c.family << QString::fromLatin1(c.firmware) << QString::fromLatin1(c.page)
                             << int(c.classes.size()) << c.entries;
        written.insert(QString::fromLatin1(c.tag), c.classes);
    }
}

void TestVantrelXCatalogue::catalogues()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    QFETCH(QString, page);
    QFETCH(int, classes);
    QFETCH(int, entries);
    const ItemPropertyMap properties = ownProperties();
    const QVector<ParaCatalogueClass> wanted = expected(written.value(QString::fromLatin1(QTest::currentDataTag())),
                                                        properties);
    // These two checks concern only the written tables. They also catch a tag that is missing from
    // `written`, for which `value()` gives an empty list that would otherwise be taken as the
    // expectation.
    QCOMPARE(wanted.size(), classes);
    QCOMPARE(entryCount(wanted), entries);

    QVector<ParaCatalogueClass> actual;
    // A comparison of text, not of numbers, so "6.2" counts as later than "6.15" and "6.100" as
    // earlier. The rows of `organizerTakes615CataloguesFrom615_data` expect the same order from
    // the organizer.
    const bool at615 = firmware >= QLatin1String("6.15");
    if (family == 0) {
        // The VantrelX pages as their builders give them.
        const PageItemFactory f(properties);
        const QVector<PageRecord> pages = at615 ? vantrelXSelectionPages615(f) : vantrelXSelectionPages(f, firmware);
        for (const PageRecord &record : pages) {
            // If no record carries the name, `actual` stays empty and `diff` reports zero classes,
            // so a renamed page fails here too.
            if (record.name == page)
                actual = record.selection.catalogue;
        }
    } else {
        // For this family the catalogue is asked directly instead of going through page records.
        // It needs the map of the row's firmware, because keys absent from the map are left out of
        // the result. "Data Log 1" to "Data Log 3" share one catalogue, hence the last branch.
        const RegisterMap map = effectiveMap(vantrelMV4RegisterMap(), vantrelMV4RegisterPatches(), firmware);
        const ParameterCatalogue catalogue(ParameterCatalogue::VantrelM, properties, map);
        if (page == QLatin1String("Custom Read"))
            actual = at615 ? catalogue.customRead615() : catalogue.customRead();
        else if (page == QLatin1String("Data Log 4"))
            actual = at615 ? catalogue.dataLog4For615() : catalogue.dataLog4();
        else
            actual = at615 ? catalogue.dataLog615() : catalogue.dataLog();
    }
    const QString difference = diff(actual, wanted);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Within one catalogue no two entries cover a common register.
    QSet<int> covered;
    for (const ParaCatalogueClass &c : actual) {
        for (const ParaCatalogueEntry &e : c.entries) {
            // The whole width of an entry counts, not just its start: an entry at 0x4000 of width
            // 2 occupies 0x4000 and 0x4001, so another one starting at 0x4001 fails. The set is
            // shared by all classes, so overlaps between classes are found as well.
            for (int r = e.startAddress; r < e.startAddress + e.width; ++r)
                QVERIFY2(!covered.contains(r), qPrintable(QString::number(r, 16)));
            for (int r = e.startAddress; r < e.startAddress + e.width; ++r)
                covered.insert(r);
        }
    }
}

void TestVantrelXCatalogue::keysNameTheSameRegisterInBothFamilies()
{
    // The tables are written with VantrelX keys and serve VantrelM too.
    const QMetaEnum x = QMetaEnum::fromType<K::VantrelXV3Modbus>();
    const QMetaEnum m = QMetaEnum::fromType<VantrelMV4ModbusDefs::VantrelMV4Modbus>();
    const ItemPropertyMap none;
    const RegisterMap map = effectiveMap(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), QStringLiteral("6.15"));
    const ParameterCatalogue catalogue(ParameterCatalogue::VantrelX, none, map);
    int checked = 0;
    // These two lists are enough for "Data Log 4" too, since by the written tables its keys all
    // occur in the 6.15 data-log catalogue. The properties play no part here, so an empty map will
    // do.
    for (const auto &cat : {catalogue.customRead615(), catalogue.dataLog615()}) {
        for (const ParaCatalogueClass &c : cat) {
            for (const ParaCatalogueEntry &e : c.entries) {
                // Compares the names behind the same number in both enumerations. Inserting a key
                // into only one of them shifts the later values and makes the names disagree from
                // there on.
                QCOMPARE(QByteArray(m.valueToKey(e.registerId)), QByteArray(x.valueToKey(e.registerId)));
                ++checked;
            }
        }
    }
    // Makes sure the loops really went over every entry; with empty catalogues the comparison
    // above would never run and the test would pass without checking anything.
    QCOMPARE(checked, 295 + 664);
}

void TestVantrelXCatalogue::selectionPages()
{
    const ItemPropertyMap properties = ownProperties();
    const PageItemFactory f(properties);
    const QVector<PageRecord> pages = vantrelXSelectionPages(f, QStringLiteral("6.00"));
    QCOMPARE(pages.size(), 5);

    // "Custom Read": size word, 32 slots, the block; read as one block.
    const PageRecord &custom = pages.at(0);
    QCOMPARE(custom.name, QStringLiteral("Custom Read"));
    QCOMPARE(custom.info.pageKind, int(PageKind::SettingPara));
    // The 33 registers are the size word and the 32 slots. The group has 34 items because the
    // write-all item stands for the block as a whole and adds no register of its own.
    QCOMPARE(custom.info.readBlocks, (QVector<PageReadInfo>{{0x6B00, 33, 3}}));
    QCOMPARE(custom.selection.maxSpace, 32);
    QCOMPARE(custom.selection.items.size(), 1);
    const ItemGroup &sequence = custom.selection.items.first();
    QCOMPARE(sequence.name, QStringLiteral("Read Sequence"));
    QCOMPARE(sequence.items.size(), 34);
    for (int i = 0; i < 34; ++i) {
        QCOMPARE(sequence.items.at(i).registerId, int(K::CUSTOM_SET_BYTE) + i);
        QCOMPARE(sequence.items.at(i).definition.itemKind, int(ItemKind::NoWidget));
        QCOMPARE(sequence.items.at(i).definition.properties, properties.value(int(K::CUSTOM_SET_BYTE) + i));
    }
    QCOMPARE(sequence.items.last().registerId, int(K::CUSTOM_WRITE_ALL));

    // The data logs: groups by position, and the id order the page reads by position.
    struct Log
    {
        // `setFirst` is the id of the first slot and `maxSpace` the number of slots; `settings`
        // and `timing` are the start addresses of the two read blocks. In all four logs the second
        // block starts 0xB2 after the first, for example 0x1100 and 0x11B2.
        int reg, setFirst, maxSpace, writeAll1, writeAll2, settings, timing;
    };
    const Log logs[] = {
        {K::LOG1_REG, K::LOG1_SET_1, 114, K::LOG1_WRITE_ALL_1, K::LOG1_WRITE_ALL_2, 0x1100, 0x11B2},
        {K::LOG2_REG, K::LOG2_SET_1, 114, K::LOG2_WRITE_ALL_1, K::LOG2_WRITE_ALL_2, 0x11C0, 0x1272},
        {K::LOG3_REG, K::LOG3_SET_1, 114, K::LOG3_WRITE_ALL_1, K::LOG3_WRITE_ALL_2, 0x1280, 0x1332},
        {K::LOG4_REG, K::LOG4_SET_1, 38, K::LOG4_WRITE_ALL_1, K::LOG4_WRITE_ALL_2, 0x1500, 0x15B2},
    };
    for (int n = 0; n < 4; ++n) {
        // Index 0 is "Custom Read", so log n sits at n + 1, which is also the number in its name.
        const PageRecord &page = pages.at(n + 1);
        const Log &log = logs[n];
        QCOMPARE(page.name, QStringLiteral("Data Log %1").arg(n + 1));
        QCOMPARE(page.info.pageKind, int(PageKind::SettingDataLog));
        QCOMPARE(page.info.readBlocks, (QVector<PageReadInfo>{{log.settings, 119, 3}, {log.timing, 8, 3}}));
        QCOMPARE(page.selection.maxSpace, log.maxSpace);
        const QVector<ItemGroup> &groups = page.selection.items;
        QCOMPARE(groups.size(), 4);
        QCOMPARE(groups.at(0).name, QStringLiteral("Read Sequence"));
        QCOMPARE(groups.at(1).name, QStringLiteral("Basic Setting"));
        QCOMPARE(groups.at(2).name, QStringLiteral("Record Setting"));
        QCOMPARE(groups.at(3).name, QStringLiteral("Clear Data Log %1").arg(n + 1));
        // The slots come first and the two write-all items last. With 114 slots the group has 116
        // items: slots at 0 to 113, the write-all items at 114 and 115. For "Data Log 4" with 38
        // slots they are at 38 and 39.
        QCOMPARE(groups.at(0).items.size(), log.maxSpace + 2);
        QCOMPARE(groups.at(0).items.at(0).registerId, log.setFirst);
        QCOMPARE(groups.at(0).items.at(log.maxSpace - 1).registerId, log.setFirst + log.maxSpace - 1);
        QCOMPARE(groups.at(0).items.at(log.maxSpace).registerId, log.writeAll1);
        QCOMPARE(groups.at(0).items.at(log.maxSpace + 1).registerId, log.writeAll2);
        QCOMPARE(groups.at(1).items.size(), 2);
        QCOMPARE(groups.at(1).items.at(0).registerId, log.reg);
        QCOMPARE(groups.at(2).items.size(), 4);
        QCOMPARE(groups.at(3).items.size(), 1);
        QCOMPARE(groups.at(3).items.first().definition.itemKind, int(ItemKind::Button));
        QVector<int> ids;
        for (const ItemGroup &g : groups) {
            for (const PageItem &item : g.items) {
                ids.append(item.registerId);
                // The id is taken before the skip, so the clear button still counts in the sorted
                // list; only the widget check leaves it out, as it is a button and was checked
                // above.
                if (g.name.startsWith(QLatin1String("Clear")))
                    continue;
                QCOMPARE(item.definition.itemKind, int(ItemKind::NoWidget));
            }
        }
        std::sort(ids.begin(), ids.end());
        // The groups hold (maxSpace + 2) + 2 + 4 + 1 items, that is 123 for 114 slots and 47 for
        // 38.
        QCOMPARE(ids.size(), log.maxSpace + 9);
        QCOMPARE(ids.first(), log.reg);
        // Positions in the sorted list: three ids lie below the first slot, starting with `reg`.
        // With 114 slots these fill 3 to 116, four more ids take 117 to 120, and the write-all ids
        // come at 121 and 122. Adding or moving a key in the enumeration changes these positions,
        // and with them what the page finds by position.
        QCOMPARE(ids.at(3), log.setFirst);
        QCOMPARE(ids.at(log.maxSpace + 7), log.writeAll1);
        QCOMPARE(ids.last(), log.writeAll2);
    }
    QCOMPARE(pages.at(2).selection.catalogue, pages.at(1).selection.catalogue);
    QCOMPARE(pages.at(3).selection.catalogue, pages.at(1).selection.catalogue);

    // From 6.15 on only the catalogues change.
    const QVector<PageRecord> changed = vantrelXSelectionPages615(f);
    QCOMPARE(changed.size(), 5);
    for (int i = 0; i < 5; ++i) {
        PageRecord same = changed.at(i);
        QVERIFY(same.selection.catalogue != pages.at(i).selection.catalogue);
        // Having shown that the catalogues differ, the copy takes over the old one, so the
        // comparison of the whole record then covers everything else: name, kind, read blocks,
        // slots and item groups.
        same.selection.catalogue = pages.at(i).selection.catalogue;
        QCOMPARE(same, pages.at(i));
    }
}

void TestVantrelXCatalogue::missingKeyIsLeftOut()
{
    // A key the register map does not hold at this firmware has no register to
    // select: below 6.15 the independent input channel classes come out empty.
    const ItemPropertyMap none;
    const RegisterMap map = effectiveMap(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), QStringLiteral("6.00"));
    const ParameterCatalogue catalogue(ParameterCatalogue::VantrelX, none, map);
    const QVector<ParaCatalogueClass> classes = catalogue.customRead615();
    // The classes themselves stay in the list, only their entries go: the first 11 keep their 192
    // entries, and the four appended for 6.15 are present but empty.
    QCOMPARE(classes.size(), 15);
    QCOMPARE(entryCount(classes.mid(0, 11)), 192);
    QCOMPARE(entryCount(classes.mid(11)), 0);
}

void TestVantrelXCatalogue::organizerTakes615CataloguesFrom615_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("at615");
    QTest::newRow("6.13") << QStringLiteral("6.13") << false;
    QTest::newRow("6.15") << QStringLiteral("6.15") << true;
    // The version is compared as text: at the third character "2" is greater than "1", so "6.2"
    // gets the 6.15 catalogues, while in "6.100" the "0" after the "1" is less than "5", so it
    // does not.
    QTest::newRow("6.2") << QStringLiteral("6.2") << true;
    QTest::newRow("6.100") << QStringLiteral("6.100") << false;
}

void TestVantrelXCatalogue::organizerTakes615CataloguesFrom615()
{
    QFETCH(QString, firmware);
    QFETCH(bool, at615);
    VantrelXV3Organizer organizer;
    QCOMPARE(organizer.organize(firmware), 0);
    // The sizes follow from the written lists: 11 + 4 classes for "Custom Read", 15 + 5 for the
    // common data logs and 12 + 3 for "Data Log 4". The slot count of 38 holds for every row.
    QCOMPARE(organizer.getParaSelect(QStringLiteral("Custom Read")).catalogue.size(), at615 ? 15 : 11);
    QCOMPARE(organizer.getDataLogSelect(QStringLiteral("Data Log 2")).catalogue.size(), at615 ? 20 : 15);
    QCOMPARE(organizer.getDataLogSelect(QStringLiteral("Data Log 4")).catalogue.size(), at615 ? 15 : 12);
    QCOMPARE(organizer.getDataLogSelect(QStringLiteral("Data Log 4")).maxSpace, 38);
    // The pages keep their kind and read blocks.
    QCOMPARE(organizer.getPageInfo(QStringLiteral("Custom Read")),
             (PageInfo{PageKind::SettingPara, {{0x6B00, 33, 3}}}));
    QCOMPARE(organizer.getPageInfo(QStringLiteral("Data Log 4")),
             (PageInfo{PageKind::SettingDataLog, {{0x1500, 119, 3}, {0x15B2, 8, 3}}}));
}

void TestVantrelXCatalogue::pagesKeepThePageModelRules()
{
    PageModelCheckRules rules;
    rules.catalogueAddresses = ParameterCatalogue::catalogueAddresses();
    rules.keyName = [](int id) {
        return QString::fromLatin1(QMetaEnum::fromType<K::VantrelXV3Modbus>().valueToKey(id));
    };
    const QStringList states = firmwareStates(vantrelXV3RegisterPatches(), {QStringLiteral("6.15")});
    // The list is fixed on purpose of coverage: a patch for another firmware version changes it
    // and fails here, so the new state has to be added knowingly.
    QCOMPARE(states, (QStringList{QString(), QStringLiteral("6.08"), QStringLiteral("6.13"), QStringLiteral("6.15")}));
    for (const QString &firmware : states) {
        VantrelXV3Organizer organizer;
        organizer.organize(firmware);
        const SelectionPagesOf pages(organizer);
        // Shows that the page really came over into the reduced model before the rules are run on
        // it.
        QCOMPARE(pages.getPageInfo(QStringLiteral("Data Log 4")).pageKind, int(PageKind::SettingDataLog));
        // Must be built for the same firmware as the organizer; with another version's map the
        // catalogue keys and the registers would not belong together.
        const RegisterMap map = effectiveRegisterMap(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), firmware);
        const QStringList violations = checkPageModel(pages, map, rules);
        QVERIFY2(violations.isEmpty(), qPrintable(firmware + QLatin1Char('\n') + violations.join(QLatin1Char('\n'))));
    }
}

// Runs without a GUI application, which is enough because the tests handle only data and create no
// widgets.
QTEST_GUILESS_MAIN(TestVantrelXCatalogue)
#include "tst_vantrelxcatalogue.moc"
