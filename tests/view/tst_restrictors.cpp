/*
 * Checks what the restrictors derive from a few watched registers: the meter mode, ratios, option
 * lists, fitted modules, free log space and the writes that another write brings along. The
 * helpers create a restrictor with its tables set up, put watched values into a copy of its state
 * and store it back, which works out the results anew. The Vantrel families are addressed with the
 * ids of one of them, which holds only while both enumerations agree. The other families are
 * reached through a ViewUpdater and its model number.
 */
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "view/CommonRestrictor.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVRestrictor.h"
#include "models/vantrelm/VantrelMV4Restrictor.h"
#include "models/vantrelx/VantrelXV3Restrictor.h"
#include "view/ViewUpdater.h"

#include <QWidget>
#include <QtTest>

#include <cmath>
#include <memory>

using K = VantrelXV3ModbusDefs;
using Watched = QMap<int, QVariant>;
using Writes = QVector<ModbusValuePair>;

// Qt Test keeps column values in QVariants, so both types must be known to the meta-type system.
// The short names are needed too: the comma in QMap<int, QVariant> would split the macro's
// argument.
Q_DECLARE_METATYPE(Watched)
Q_DECLARE_METATYPE(Writes)

namespace {

// The arguments are positional: independent wiring unsupported, independent wiring off, wiring
// index, real-time reading, energy reading, CT type. So modeOf(1, 1, 3, 0, 0, 0) is a meter
// without independent wiring at wiring index 3.
MeterMode modeOf(int a, int b, int c, int d, int e, int f)
{
    MeterMode m;
    m.independentUnsupported = a;
    m.independentOff = b;
    m.wiringIndex = c;
    m.realTimeReading = d;
    m.energyReading = e;
    m.ctType = f;
    return m;
}

// Family 0 gives the VantrelX restrictor, any other number the VantrelM one. The tables are set up
// before it is handed over; the caller owns it.
std::unique_ptr<CommonRestrictor> vantrel(int family)
{
    if (family == 0) {
        auto r = std::make_unique<VantrelXV3Restrictor>();
        r->initRestrictionTables();
        return r;
    }
    auto r = std::make_unique<VantrelMV4Restrictor>();
    r->initRestrictionTables();
    return r;
}

// The restrictor after the meter window stored the given watched values.
std::unique_ptr<CommonRestrictor> evaluated(int family, const Watched &watched)
{
    auto r = vantrel(family);
    // Starts from the restrictor's own values, so a watched key the test does not name stays null,
    // as if it had not been read.
    RestrictionValues values = r->values();
    for (auto it = watched.cbegin(); it != watched.cend(); ++it)
        values.watched.insert(it.key(), it.value());
    // Storing the values makes the restrictor work out its results; changing the copy alone would
    // have no effect.
    r->setValues(values);
    return r;
}

} // namespace

class TestRestrictors : public QObject
{
    Q_OBJECT

private slots:
    // evaluated() uses one set of ids for both families, so a shifted id would make it store a
    // value under the wrong register of the other family.
    void watchedKeysAgreeInBothFamilies()
    {
        // The two enumerations must give the watched keys the same ids.
        const QVector<int> ids = {K::BOOT_VERSION,
                                  K::IO11_MODEL,
                                  K::IO21_MODEL,
                                  K::IO31_MODEL,
                                  K::IO12_MODEL,
                                  K::IO22_MODEL,
                                  K::IO32_MODEL,
                                  K::CT2_SPEC,
                                  K::VOLTAGE_WIRING,
                                  K::CURRENT_WIRING,
                                  K::IN_MODE,
                                  K::PT1,
                                  K::PT2,
                                  K::CT1,
                                  K::CT2,
                                  K::CT41,
                                  K::CT42,
                                  K::REALTIME_READING,
                                  K::ENERGY_READING,
                                  K::INDEPENDENT_ENABLE,
                                  K::V_ID_IA,
                                  K::V_ID_IB,
                                  K::V_ID_IC,
                                  K::V_ID_IN,
                                  K::SUMMATION1_CHA,
                                  K::SUMMATION2_CHA,
                                  K::IN_CALIB_FLAG,
                                  K::LOG1_SEC,
                                  K::LOG2_SEC,
                                  K::LOG3_SEC};
        const QVector<int> expected = {14, 15, 18, 21, 24, 27,  30,  34,  43,  44,  45,  46,  47,  48,  49,
                                       50, 51, 63, 64, 97, 102, 103, 104, 105, 106, 110, 114, 492, 620, 748};
        // Compared place by place, so a new key goes into both lists at the same position.
        QCOMPARE(ids, expected);
        QCOMPARE(int(VantrelMV4ModbusDefs::LOG3_SEC), 748);
        QCOMPARE(int(VantrelMV4ModbusDefs::V_ID_IN), 105);
    }

    void freshTables_data()
    {
        QTest::addColumn<int>("family");
        QTest::newRow("VantrelX") << 0;
        QTest::newRow("VantrelM") << 1;
    }

    // Looks at a restrictor before any values were stored in it, which differs from one that
    // stored an empty set.
    void freshTables()
    {
        QFETCH(int, family);
        auto r = vantrel(family);
        const RestrictionValues values = r->values();
        QCOMPARE(values.logParameters.size(), 4);
        for (const auto &list : values.logParameters)
            QVERIFY(list.isEmpty());
        QCOMPARE(values.watched.size(), 29);
        for (const QVariant &v : values.watched)
            QVERIFY(v.isNull());
        // Nothing read yet: independent wiring is not taken to be on.
        QCOMPARE(r->meterMode(), modeOf(0, 1, 0, 0, 0, 0));
        QCOMPARE(r->channelNames().size(), 16);
        QCOMPARE(r->channelNames().first(), QString("Ua"));
        QCOMPARE(r->currentOptions(), QStringList({"5A", "1A"}));
        QCOMPARE(r->voltageLimit(), 400);
        QCOMPARE(r->ctFactor(), 5.0f);
        // The free space is worked out only when values are stored. Before that it is 0, while the
        // VantrelM restrictor gives 100 after storing nothing.
        QCOMPARE(r->remainingLogSpace(), 0);
    }

    void plainAndOvriDCEVRestrictorsStayEmpty_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("OvriDC EV") << 2;
        QTest::newRow("unknown family") << 7;
    }

    // Goes through a ViewUpdater, which picks the restrictor by model number, and stores values
    // from which a Vantrel restrictor would derive options and ratios.
    void plainAndOvriDCEVRestrictorsStayEmpty()
    {
        QFETCH(int, model);
        QWidget area;
        ViewUpdater updater(nullptr, &area, model);
        RestrictionValues values = updater.restrictionValues();
        // For a Vantrel meter PT1 and PT2 would give a voltage ratio of 400 / 100 = 4; here it has
        // to stay 0.
        values.watched.insert(K::CT2_SPEC, 5);
        values.watched.insert(K::PT1, 400.0);
        values.watched.insert(K::PT2, 100.0);
        updater.setRestrictionValues(values);
        const CommonRestrictor *r = updater.restrictorObject();
        QVERIFY(r->channelNames().isEmpty());
        QVERIFY(r->voltageChannelOptions().isEmpty());
        QVERIFY(r->currentOptions().isEmpty());
        QVERIFY(r->moduleRangeOptions("IO11").isEmpty());
        QCOMPARE(r->voltageLimit(), 0);
        QCOMPARE(r->ctFactor(), 0.0f);
        QCOMPARE(r->primaryRatios().volt, 0.0f);
        QCOMPARE(r->primaryRatios().power, 0.0f);
        // An OvriDC EV meter's logs share their sectors as the other families' do: with
        // nothing read all 100 are free. The plain restrictor has no logs.
        QCOMPARE(r->remainingLogSpace(), model == 2 ? 100 : 0);
        // No independent wiring; readings are shown as the meter sends them.
        QCOMPARE(updater.meterMode(), modeOf(1, 1, 0, 1, 1, 0));
        // Both writes would fire a rule for a Vantrel meter, see impliedWrites_data. Here the list
        // has to come back as it was.
        Writes writes = {{K::INDEPENDENT_ENABLE, 1}, {K::VOLTAGE_WIRING, 0}};
        QCOMPARE(updater.appendDependentWrites(writes), 0);
        QCOMPARE(writes.size(), 2);
    }

    void ovriDCEVValues()
    {
        OvriDCEVRestrictor r;
        r.initRestrictionTables();
        QCOMPARE(r.values().logParameters.size(), 4);
        // Only the sector registers of data logs 1 to 3 are watched, none read yet.
        using O = OvriDCEVModbusDefs;
        // QMap returns its keys in ascending order, so the expected list has to be in that order
        // as well.
        QCOMPARE(r.values().watched.keys(), (QList<int>{O::LOG1_SEC, O::LOG2_SEC, O::LOG3_SEC}));
        for (const QVariant &v : r.values().watched)
            QVERIFY(v.isNull());
    }

    void ovriDCEVRemainingSpace_data()
    {
        QTest::addColumn<QStringList>("sectors");
        QTest::addColumn<int>("space");
        // The sector words as an OvriDC EV meter holds them: registers used, then sectors.
        QTest::newRow("40 30 20") << QStringList{"0E28", "0A1E", "0614"} << 10;
        QTest::newRow("1E 0A 00") << QStringList{"031E", "000A", "0000"} << 60;
        // Three times 64 hexadecimal is 300 sectors of 100. The result stays negative instead of
        // being held at 0, so a page can tell by how much the logs exceed the space.
        QTest::newRow("over-committed") << QStringList{"0064", "0064", "0064"} << -200;
        QTest::newRow("never read") << QStringList{} << 100;
    }

    // The same count of free sectors as the VantrelX and VantrelM pages show.
    void ovriDCEVRemainingSpace()
    {
        QFETCH(QStringList, sectors);
        QFETCH(int, space);
        using O = OvriDCEVModbusDefs;
        QWidget area;
        ViewUpdater updater(nullptr, &area, 2);
        RestrictionValues values = updater.restrictionValues();
        const int ids[] = {O::LOG1_SEC, O::LOG2_SEC, O::LOG3_SEC};
        // Runs over the given words only, so the "never read" row stores nothing. A row may hold
        // at most three words, one for each id.
        for (int i = 0; i < sectors.size(); ++i)
            values.watched.insert(ids[i], sectors.at(i));
        updater.setRestrictionValues(values);
        QCOMPARE(updater.restrictorObject()->remainingLogSpace(), space);
        // The VantrelM restrictor counts the same words alike.
        Watched vantrel;
        for (int i = 0; i < sectors.size(); ++i)
            vantrel.insert(QVector<int>{K::LOG1_SEC, K::LOG2_SEC, K::LOG3_SEC}.at(i), sectors.at(i));
        // Family 1 is the VantrelM restrictor.
        QCOMPARE(evaluated(1, vantrel)->remainingLogSpace(), space);
    }

    // The rows name just the registers that matter to them, and the others stay unread. Each
    // expectation holds for both Vantrel families.
    void meterMode_data()
    {
        QTest::addColumn<Watched>("watched");
        QTest::addColumn<MeterMode>("mode");
        // Without a boot version and calibration flag, independent wiring counts as unsupported.
        QTest::newRow("never read") << Watched{} << modeOf(1, 1, 0, 0, 0, 0);
        QTest::newRow("boot 606") << Watched{{K::IN_CALIB_FLAG, 1}, {K::BOOT_VERSION, "V1.606"}}
                                  << modeOf(1, 1, 0, 0, 0, 0);
        // Independent wiring needs the calibration flag and a boot number of at least 607, taken
        // from the end of the text: "V1.606" gives 606 and is too old, "V1.607" is enough. A bare
        // "700" works too, while text that gives no number counts as unsupported.
        QTest::newRow("boot 607") << Watched{{K::IN_CALIB_FLAG, 1}, {K::BOOT_VERSION, "V1.607"}}
                                  << modeOf(0, 1, 0, 0, 0, 0);
        QTest::newRow("boot not numeric")
            << Watched{{K::IN_CALIB_FLAG, 1}, {K::BOOT_VERSION, "6.0x"}} << modeOf(1, 1, 0, 0, 0, 0);
        QTest::newRow("short boot text") << Watched{{K::IN_CALIB_FLAG, 1}, {K::BOOT_VERSION, "700"}}
                                         << modeOf(0, 1, 0, 0, 0, 0);
        // The highest boot number does not help when the calibration flag is 0.
        QTest::newRow("not calibrated") << Watched{{K::IN_CALIB_FLAG, 0}, {K::BOOT_VERSION, "9.999"}}
                                        << modeOf(1, 1, 0, 0, 0, 0);
        // With independent wiring on, the energy reading becomes 2 whatever the register holds,
        // here 1.
        QTest::newRow("independent on") << Watched{{K::INDEPENDENT_ENABLE, 1}, {K::ENERGY_READING, 1}}
                                        << modeOf(1, 0, 0, 0, 2, 0);
        QTest::newRow("energy 1") << Watched{{K::ENERGY_READING, 1}} << modeOf(1, 1, 0, 0, 1, 0);
        // A register value outside the known ones falls back to 0; the rows for wiring 7,
        // real-time 2 and CT 1 do the same.
        QTest::newRow("energy 5") << Watched{{K::ENERGY_READING, 5}} << modeOf(1, 1, 0, 0, 0, 0);
        QTest::newRow("wiring 1") << Watched{{K::VOLTAGE_WIRING, 1}} << modeOf(1, 1, 1, 0, 0, 0);
        // The register value is not the wiring index: 2 gives index 3 and 3 gives index 2, while 1
        // and 4 keep their number.
        QTest::newRow("wiring 2") << Watched{{K::VOLTAGE_WIRING, 2}} << modeOf(1, 1, 3, 0, 0, 0);
        QTest::newRow("wiring 3") << Watched{{K::VOLTAGE_WIRING, 3}} << modeOf(1, 1, 2, 0, 0, 0);
        QTest::newRow("wiring 4") << Watched{{K::VOLTAGE_WIRING, 4}} << modeOf(1, 1, 4, 0, 0, 0);
        QTest::newRow("wiring 7") << Watched{{K::VOLTAGE_WIRING, 7}} << modeOf(1, 1, 0, 0, 0, 0);
        QTest::newRow("real-time 1") << Watched{{K::REALTIME_READING, 1}} << modeOf(1, 1, 0, 1, 0, 0);
        QTest::newRow("real-time 2") << Watched{{K::REALTIME_READING, 2}} << modeOf(1, 1, 0, 0, 0, 0);
        // CT type 1 stands for a specification of 200 and 2 for 333. Others, such as 5 or 1, give
        // 0.
        QTest::newRow("CT 200") << Watched{{K::CT2_SPEC, 200}} << modeOf(1, 1, 0, 0, 0, 1);
        QTest::newRow("CT 333") << Watched{{K::CT2_SPEC, 333}} << modeOf(1, 1, 0, 0, 0, 2);
        QTest::newRow("CT 1") << Watched{{K::CT2_SPEC, 1}} << modeOf(1, 1, 0, 0, 0, 0);
        // Values may arrive as text. "333" is read as a number, and text that is no number counts
        // as 0.
        QTest::newRow("text values") << Watched{{K::CT2_SPEC, "333"}, {K::VOLTAGE_WIRING, "garbage"}}
                                     << modeOf(1, 1, 0, 0, 0, 2);
    }

    void meterMode()
    {
        QFETCH(Watched, watched);
        QFETCH(MeterMode, mode);
        for (int family : {0, 1})
            QCOMPARE(evaluated(family, watched)->meterMode(), mode);
    }

    // The power ratio is the voltage ratio times the current ratio. How the current ratio comes
    // about depends on the CT specification.
    void primaryRatios_data()
    {
        QTest::addColumn<Watched>("watched");
        QTest::addColumn<float>("volt");
        QTest::addColumn<float>("current");
        QTest::addColumn<float>("currentN");
        QTest::addColumn<float>("power");
        // With a 5 A CT both current ratios are divisions: 400 / 100 = 4, 100 / 5 = 20, 50 / 5 =
        // 10, and 4 x 20 = 80.
        QTest::newRow("CT 5A") << Watched{{K::CT2_SPEC, 5}, {K::PT1, 400.0}, {K::PT2, 100.0}, {K::CT1, 100},
                                          {K::CT2, 5},      {K::CT41, 50},   {K::CT42, 5}}
                               << 4.0f << 20.0f << 10.0f << 80.0f;
        // For 333 and 200 the primary value is the ratio itself: CT1 = 200 gives 200, and no CT2
        // or CT42 is needed.
        QTest::newRow("CT 333mV")
            << Watched{{K::CT2_SPEC, 333}, {K::PT1, 220.0}, {K::PT2, 220.0}, {K::CT1, 200}, {K::CT41, 0}} << 1.0f
            << 200.0f << 0.0f << 200.0f;
        // 10000 / 100 = 100 and 100 x 50 = 5000; the neutral ratio is CT41, 20.
        QTest::newRow("CT 200mA")
            << Watched{{K::CT2_SPEC, 200}, {K::PT1, 10000.0}, {K::PT2, 100.0}, {K::CT1, 50}, {K::CT41, 20}} << 100.0f
            << 50.0f << 20.0f << 5000.0f;
        // A specification outside 5, 333 and 200 sets every ratio to 0, the voltage ratio too,
        // although PT1 / PT2 would be 4.
        QTest::newRow("unknown CT") << Watched{{K::CT2_SPEC, 1}, {K::PT1, 400.0}, {K::PT2, 100.0}, {K::CT1, 100}}
                                    << 0.0f << 0.0f << 0.0f << 0.0f;
        // Thirds cannot be held exactly, so the expected values are built with the same float
        // divisions and product.
        QTest::newRow("single precision") << Watched{{K::CT2_SPEC, 5}, {K::PT1, 1.0}, {K::PT2, 3.0}, {K::CT1, 1},
                                                     {K::CT2, 3},      {K::CT41, 1},  {K::CT42, 1}}
                                          << 1.0f / 3.0f << 1.0f / 3.0f << 1.0f << (1.0f / 3.0f) * (1.0f / 3.0f);
    }

    void primaryRatios()
    {
        QFETCH(Watched, watched);
        QFETCH(float, volt);
        QFETCH(float, current);
        QFETCH(float, currentN);
        QFETCH(float, power);
        const PrimaryRatios r = evaluated(1, watched)->primaryRatios();
        QCOMPARE(r.volt, volt);
        QCOMPARE(r.current, current);
        QCOMPARE(r.currentN, currentN);
        QCOMPARE(r.power, power);
    }

    // 400 / 0 gives infinity and 0 / 0 gives NaN. The division has to be done in floating point:
    // with integers a zero CT2 would be undefined behaviour and could end the program.
    void zeroDivisorGivesInfiniteRatio()
    {
        const auto r = evaluated(0, {{K::CT2_SPEC, 5}, {K::PT1, 400.0}, {K::PT2, 0.0}, {K::CT1, 0}, {K::CT2, 0}});
        QVERIFY(std::isinf(r->primaryRatios().volt));
        QVERIFY(std::isnan(r->primaryRatios().current));
    }

    // One stored set of values decides the channel list, the voltage inputs, the current options,
    // the limit and the factor together.
    void tablesFollowTheMode_data()
    {
        QTest::addColumn<Watched>("watched");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("currents");
        QTest::addColumn<int>("voltageLimit");
        QTest::addColumn<float>("ctFactor");
        QTest::newRow("wiring 1, CT 5") << Watched{{K::VOLTAGE_WIRING, 1}, {K::CT2_SPEC, 5}} << 9
                                        << QStringList{"None", "Va"} << QStringList{"5A", "1A"} << 400 << 5.0f;
        // Register value 2 is wiring index 3, where the inputs are the three line-to-line
        // voltages. For comparison, wiring 1 offers a single input besides "None".
        QTest::newRow("wiring 2, CT 200")
            << Watched{{K::VOLTAGE_WIRING, 2}, {K::CT2_SPEC, 200}} << 12 << QStringList{"None", "Vab", "Vbc", "Vca"}
            << QStringList{"RCT/100mA", "80mA", "200mA"} << 690 << 1.2f;
        QTest::newRow("wiring 4, CT 333")
            << Watched{{K::VOLTAGE_WIRING, 4}, {K::CT2_SPEC, 333}} << 12 << QStringList{"None", "Va", "Vb", "Vab"}
            << QStringList{"333mv", "RCT/100mA"} << 690 << 1.2f;
    }

    void tablesFollowTheMode()
    {
        QFETCH(Watched, watched);
        QFETCH(int, channels);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, currents);
        QFETCH(int, voltageLimit);
        QFETCH(float, ctFactor);
        // Checked on the VantrelX family only.
        const auto r = evaluated(0, watched);
        QCOMPARE(r->channelNames().size(), channels);
        QCOMPARE(r->voltageChannelOptions(), inputs);
        QCOMPARE(r->currentOptions(), currents);
        QCOMPARE(r->voltageLimit(), voltageLimit);
        QCOMPARE(r->ctFactor(), ctFactor);
    }

    // Separates three answers about a slot: whether a module is fitted, which ranges its model
    // code offers, and how an unknown slot name is treated.
    void moduleSlots()
    {
        const auto r = evaluated(
            0, {{K::IO11_MODEL, "B0"}, {K::IO21_MODEL, "E1"}, {K::IO31_MODEL, "N/A"}, {K::IO12_MODEL, "ZZ"}});
        // The slots come as IO11, IO21, IO31, then IO12, IO22, IO32, so index 2 is the slot stored
        // as "N/A" and index 5 the last one, which was not read.
        const QVector<ModuleSlot> modules = r->moduleSlots();
        QCOMPARE(modules.size(), 6);
        QVERIFY(modules.at(0).present);
        QVERIFY(!modules.at(2).present);
        QVERIFY(modules.at(5).present); // never read: an empty code counts as fitted
        // The model code picks the ranges: B0 offers voltages and E1 currents. "N/A" and the
        // unknown code "ZZ" offer none.
        QCOMPARE(r->moduleRangeOptions("IO11"), QStringList({"0 ~ 5V", "1 ~ 5V"}));
        QCOMPARE(r->moduleRangeOptions("IO21"), QStringList({"0 ~ 20mA", "4 ~ 20mA"}));
        QVERIFY(r->moduleRangeOptions("IO31").isEmpty());
        QVERIFY(r->moduleRangeOptions("IO12").isEmpty());
        // Slot names are matched with their case, here and in isModuleFitted below.
        QVERIFY(r->moduleRangeOptions("io21").isEmpty());
        QVERIFY(ViewUpdater::isModuleFitted("IO11", modules));
        QVERIFY(!ViewUpdater::isModuleFitted("IO31", modules));
        QVERIFY(!ViewUpdater::isModuleFitted("io11", modules));
        QVERIFY(!ViewUpdater::isModuleFitted("", modules));
        // A name that is not in the list counts as not fitted, the same as the empty name.
        QVERIFY(!ViewUpdater::isModuleFitted("IO13", modules));
    }

    void remainingSpace_data()
    {
        QTest::addColumn<Watched>("watched");
        QTest::addColumn<int>("space");
        // 1E and 0A hexadecimal are 30 and 10 sectors, so 100 - 40 = 60. The 03 in front of 1E is
        // not part of the count.
        QTest::newRow("1E 0A 00") << Watched{{K::LOG1_SEC, "031E"}, {K::LOG2_SEC, "000A"}, {K::LOG3_SEC, "0000"}} << 60;
        QTest::newRow("over-committed") << Watched{{K::LOG1_SEC, "0064"}, {K::LOG2_SEC, "0064"}, {K::LOG3_SEC, "0064"}}
                                        << -200;
        // A word that is not hexadecimal counts as 0 sectors and a short one is still read: 100 -
        // 0 - 5 = 95.
        QTest::newRow("not hexadecimal") << Watched{{K::LOG1_SEC, "00ZZ"}, {K::LOG2_SEC, "5"}} << 95;
        QTest::newRow("never read") << Watched{} << 100;
    }

    void remainingSpace()
    {
        QFETCH(Watched, watched);
        QFETCH(int, space);
        QCOMPARE(evaluated(1, watched)->remainingLogSpace(), space);
    }

    // Each row gives the writes a user has pending and the whole list expected after the
    // restrictor has added its own behind them.
    void impliedWrites_data()
    {
        QTest::addColumn<Watched>("watched");
        QTest::addColumn<Writes>("pending");
        QTest::addColumn<Writes>("result");
        QTest::addColumn<int>("fired");
        // Register value 2 is wiring index 3, and there the current wiring is reset as well. At
        // index 0, in the next row, that write is left out.
        QTest::newRow("independent on, wiring index 3")
            << Watched{{K::VOLTAGE_WIRING, 2}} << Writes{{K::INDEPENDENT_ENABLE, 1}}
            << Writes{{K::INDEPENDENT_ENABLE, 1},
                      {K::IN_MODE, 1},
                      {K::ENERGY_READING, 0},
                      {K::REALTIME_READING, 1},
                      {K::CURRENT_WIRING, 0}}
            << 1;
        QTest::newRow("independent on, wiring index 0")
            << Watched{} << Writes{{K::INDEPENDENT_ENABLE, 1}}
            << Writes{{K::INDEPENDENT_ENABLE, 1}, {K::IN_MODE, 1}, {K::ENERGY_READING, 0}, {K::REALTIME_READING, 1}}
            << 1;
        // A write to the voltage wiring resets the four assignments of voltages to currents, even
        // when the wiring written is 0. They follow after the unrelated PT1 write and not right
        // behind the wiring.
        QTest::newRow("voltage wiring") << Watched{} << Writes{{K::VOLTAGE_WIRING, 0}, {K::PT1, 220}}
                                        << Writes{{K::VOLTAGE_WIRING, 0}, {K::PT1, 220},   {K::V_ID_IA, 0},
                                                  {K::V_ID_IB, 0},        {K::V_ID_IC, 0}, {K::V_ID_IN, 0}}
                                        << 1;
        // The result is the number of rules that fired, 2, and not the number of writes added, 7.
        // The assignments come before the writes for independent wiring.
        QTest::newRow("both rules") << Watched{} << Writes{{K::VOLTAGE_WIRING, 3}, {K::INDEPENDENT_ENABLE, 1}}
                                    << Writes{{K::VOLTAGE_WIRING, 3},  {K::INDEPENDENT_ENABLE, 1},
                                              {K::V_ID_IA, 0},         {K::V_ID_IB, 0},
                                              {K::V_ID_IC, 0},         {K::V_ID_IN, 0},
                                              {K::IN_MODE, 1},         {K::ENERGY_READING, 0},
                                              {K::REALTIME_READING, 1}}
                                    << 2;
        // Switching independent wiring off brings no further writes; the rule fires on the value
        // 1.
        QTest::newRow("independent off") << Watched{} << Writes{{K::INDEPENDENT_ENABLE, 0}}
                                         << Writes{{K::INDEPENDENT_ENABLE, 0}} << 0;
    }

    void impliedWrites()
    {
        QFETCH(Watched, watched);
        QFETCH(Writes, pending);
        QFETCH(Writes, result);
        QFETCH(int, fired);
        auto r = evaluated(0, watched);
        Writes writes = pending;
        QCOMPARE(r->appendDependentWrites(writes), fired);
        QCOMPARE(writes, result);
        // The type is checked by itself, because comparing QVariants can convert between number
        // types and so hide a value stored with another type.
        for (int i = pending.size(); i < writes.size(); ++i)
            QCOMPARE(writes.at(i).second.userType(), int(QMetaType::Int));

        // Growing a list that is already large gives the same tail.
        Writes large;
        // PT1 fires no rule, so these entries only lengthen the list. mid(1000) below then holds
        // the pending writes and the added ones, which must equal the short case.
        for (int i = 0; i < 1000; ++i)
            large.append({K::PT1, i});
        large += pending;
        QCOMPARE(r->appendDependentWrites(large), fired);
        QCOMPARE(large.mid(1000), result);
    }

    // The updater limits the added writes to the registers in its register map, so a meter is not
    // sent a write for one it lacks.
    void wiringWritesOnlyForRegistersTheMeterHas()
    {
        QWidget area;
        ViewUpdater updater(nullptr, &area, 0);
        // A firmware without the voltage-to-current assignment registers.
        RegisterMap map;
        // Of the four assignment registers only V_ID_IA is in the map.
        for (int id : {int(K::VOLTAGE_WIRING), int(K::PT1), int(K::V_ID_IA)})
            map.insert(id, RegisterDefinition{});
        updater.setRegisterMap(map);
        Writes writes = {{K::VOLTAGE_WIRING, 1}};
        // One rule fired, although three of its four writes were left out.
        QCOMPARE(updater.appendDependentWrites(writes), 1);
        QCOMPARE(writes, Writes({{K::VOLTAGE_WIRING, 1}, {K::V_ID_IA, 0}}));

        // An empty map means that the meter has no registers, not that there is no limit: no write
        // is added, and the rule does not count as fired.
        updater.setRegisterMap(RegisterMap{});
        writes = {{K::VOLTAGE_WIRING, 1}};
        QCOMPARE(updater.appendDependentWrites(writes), 0);
        QCOMPARE(writes.size(), 1);
    }
};

QTEST_MAIN(TestRestrictors)
#include "tst_restrictors.moc"
