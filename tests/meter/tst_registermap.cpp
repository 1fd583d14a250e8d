/*
 * Checks how a register map is put together from a base table and patches keyed by version text,
 * and holds the built-in tables to fixed figures. The loader tests run on a small synthetic base
 * and patch set whose outcome for a given version can be worked out by hand. The OvriDCEV tests
 * compare the real table's size, type counts and chosen addresses with literals. The last tests go
 * through Meter, where the model number decides which table fills the meter's map and values. The
 * class has no fields, so no test depends on another having run.
 */
#include "meter/Meter.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVRegisterMap.h"
#include "meter/RegisterMapLoader.h"

#include <QtTest>

class TestRegisterMap : public QObject
{
    Q_OBJECT

private slots:
    void patchesByVersionText_data();
    void patchesByVersionText();
    void loadReplacesCachedValues();
    void baseLoadKeepsEarlierFamilyEntries();
    void ovriDCEVMap();
    void ovriDCEVSpotAddresses_data();
    void ovriDCEVSpotAddresses();
    void ovriDCEVMeterGetsBaseMapOnly();
    void builtInFamiliesLoad();
};

namespace {

// Only the address differs between the synthetic entries; the rest is count 1, read function 3,
// write function 16 and data type 1.
RegisterDefinition def(int address) { return RegisterDefinition{address, 1, 3, 16, 1}; }

// As the patches below use it, operation 0 adds, 1 removes and 2 replaces. Address 0 means "no
// definition", which suits a removal, so this helper cannot describe a register that really sits
// at address 0.
RegisterPatch patch(int op, int id, int address = 0)
{
    RegisterPatch p;
    p.operation = op;
    p.registerId = id;
    p.definition = address ? def(address) : RegisterDefinition();
    return p;
}

// Base ids 1 to 3; "6.08" adds 10; "6.13" adds 11 and replaces 1; "6.15" replaces 1 again,
// removes 2 and an absent 50, and replaces an absent 12 (which adds it).
const RegisterMap syntheticBase = {{1, def(0x100)}, {2, def(0x200)}, {3, def(0x300)}};
// The order of the keys matters: "6.13" and "6.15" both replace id 1, so a version that takes in
// both must end with 0x115 and not 0x113.
const RegisterPatchMap syntheticPatches = {
    {QStringLiteral("6.08"), {patch(0, 10, 0x1000)}},
    {QStringLiteral("6.13"), {patch(0, 11, 0x1100), patch(2, 1, 0x113)}},
    {QStringLiteral("6.15"), {patch(2, 1, 0x115), patch(1, 2), patch(1, 50), patch(2, 12, 0x1200)}},
};

} // namespace

void TestRegisterMap::patchesByVersionText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("addressOf1");
    QTest::newRow("below all") << "6.06" << QList<int>{1, 2, 3} << 0x100;
    // "6.07" and "6.08" differ by one in the last character and mark the edge: a patch applies
    // when its key is equal to or below the version.
    QTest::newRow("just below") << "6.07" << QList<int>{1, 2, 3} << 0x100;
    QTest::newRow("equal applies") << "6.08" << QList<int>{1, 2, 3, 10} << 0x100;
    QTest::newRow("6.13") << "6.13" << QList<int>{1, 2, 3, 10, 11} << 0x113;
    // The third character decides: '9' sorts after '1', so all three patches apply. Id 2 goes,
    // removing the absent 50 changes nothing, replacing the absent 12 adds it, and id 1 passes
    // through 0x113 to 0x115.
    QTest::newRow("6.9 is above 6.15 as text") << "6.9" << QList<int>{1, 3, 10, 11, 12} << 0x115;
    // '1' sorts before '6', so no patch applies although 10.00 is the larger number.
    QTest::newRow("10.00 is below 6.08 as text") << "10.00" << QList<int>{1, 2, 3} << 0x100;
    QTest::newRow("empty") << "" << QList<int>{1, 2, 3} << 0x100;
}

void TestRegisterMap::patchesByVersionText()
{
    QFETCH(QString, version);
    QFETCH(QList<int>, ids);
    QFETCH(int, addressOf1);
    RegisterMap map;
    QMap<int, QVariant> values;
    RegisterMapLoader::load(syntheticBase, syntheticPatches, version, map, values);
    QCOMPARE(map.keys(), ids);
    // The loader gives every id in the map an entry in the values, and a removed id leaves both:
    // after "6.15" id 2 is in neither.
    QCOMPARE(values.keys(), ids);
    QCOMPARE(map.value(1).address, addressOf1);
    for (const QVariant &v : values)
        QVERIFY(!v.isValid());
}

void TestRegisterMap::loadReplacesCachedValues()
{
    // Id 1 is in the base and 99 is not, so one load shows both outcomes: what the base names is
    // overwritten and the rest survives. A caller that wants an empty start has to clear the maps
    // itself.
    RegisterMap map = {{99, def(0x9900)}};
    QMap<int, QVariant> values = {{1, 42}, {99, 7}};
    RegisterMapLoader::load(syntheticBase, syntheticPatches, QStringLiteral("6.08"), map, values);
    QVERIFY(!values.value(1).isValid());   // replaced by an empty value
    QCOMPARE(values.value(99).toInt(), 7); // neither map is emptied first
    QVERIFY(map.contains(99));
}

void TestRegisterMap::baseLoadKeepsEarlierFamilyEntries()
{
    // Id 3 exists on both sides and the base wins, turning 0x7777 into 0x300. Id 42 is unknown to
    // the base and stays.
    RegisterMap map = {{3, def(0x7777)}, {42, def(0x4242)}};
    RegisterMapLoader::loadBase(syntheticBase, map);
    QCOMPARE(map.keys(), (QList<int>{1, 2, 3, 42}));
    QCOMPARE(map.value(3).address, 0x300);
}

void TestRegisterMap::ovriDCEVMap()
{
    QCOMPARE(QMetaEnum::fromType<OvriDCEVModbusDefs::OvriDCEVModbus>().keyCount(), 683);
    // Ids 0 to 682 make 683 numbers, one more than the map has entries, so exactly one id in that
    // range has no register: MODEL_NAME.
    QCOMPARE(ovriDCEVRegisterMap().size(), 682);
    QVERIFY(ovriDCEVRegisterPatches().isEmpty());
    QVERIFY(!ovriDCEVRegisterMap().contains(OvriDCEVModbusDefs::MODEL_NAME));
    QCOMPARE(ovriDCEVRegisterMap().firstKey(), 0);
    QCOMPARE(ovriDCEVRegisterMap().lastKey(), 682);

    int readOnly = 0, readWrite = 0;
    QMap<int, int> dataTypes;
    for (const RegisterDefinition &d : ovriDCEVRegisterMap()) {
        QCOMPARE(d.readFunctionCode, 3);
        // 3 and 16 are the Modbus functions for reading holding registers and writing multiple
        // registers; a write function of 0 marks a read-only entry.
        QVERIFY(d.writeFunctionCode == 0 || d.writeFunctionCode == 16);
        QVERIFY(d.count > 0);
        QVERIFY(d.dataType >= 0 && d.dataType <= 36);
        (d.writeFunctionCode == 0 ? readOnly : readWrite)++;
        dataTypes[d.dataType]++;
    }
    QCOMPARE(readOnly, 10);
    QCOMPARE(readWrite, 672);
    // The list has ten ids and the read-only count above is ten, so a new read-only register needs
    // both changed.
    for (int id :
         {OvriDCEVModbusDefs::SERIAL_NUMBER, OvriDCEVModbusDefs::HARDWARE_VERSION, OvriDCEVModbusDefs::FIRMWARE_VERSION,
          OvriDCEVModbusDefs::RELEASE_DATE, OvriDCEVModbusDefs::FUNCTION_TYPE, OvriDCEVModbusDefs::VOLT_IN_TYPE,
          OvriDCEVModbusDefs::CURRENT_IN_TYPE, OvriDCEVModbusDefs::POWER_SUPPLY_TYPE, OvriDCEVModbusDefs::MAC_ADDRESS,
          OvriDCEVModbusDefs::MODEL_INITIAL})
        QCOMPARE(ovriDCEVRegisterMap().value(id).writeFunctionCode, 0);
    // Counted from the runs of the map: 16 + 20 + 16 value/time pairs... per data type.
    QCOMPARE(dataTypes.value(3), 16 + 16 + 10); // 200 ms values, max and min values
    QCOMPARE(dataTypes.value(29), 16 + 10);     // max and min times
    QCOMPARE(dataTypes.value(18), 24);          // 1 s energies
    QCOMPARE(dataTypes.value(12), 1);
    QCOMPARE(dataTypes.value(14), 15);
    QCOMPARE(dataTypes.value(22), 5); // IP addresses
    QCOMPARE(dataTypes.value(21), 2); // hardware and firmware versions
    QCOMPARE(dataTypes.value(28), 1);
    QCOMPARE(dataTypes.value(33), 1);
    // The types counted up to here cover 133 of the 682 registers; the others are held by the
    // range check in the loop and by the spot rows.
    QCOMPARE(dataTypes.value(32), 16); // log start, end, first and last times
}

void TestRegisterMap::ovriDCEVSpotAddresses_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("dataType");
    QTest::newRow("LOG1_SET_114") << "LOG1_SET_114" << 0x1173 << 1 << 1;
    QTest::newRow("CUSTOM_SET_40") << "CUSTOM_SET_40" << 0x6B28 << 1 << 1;
    QTest::newRow("C_SUM_TOTAL_1S") << "C_SUM_TOTAL_1S" << 0x402E << 2 << 18;
    QTest::newRow("DMD_P_SUM_MAX_TIME") << "DMD_P_SUM_MAX_TIME" << 0x41B0 << 6 << 29;
    QTest::newRow("RF_I2_MIN_TIME") << "RF_I2_MIN_TIME" << 0x422F << 6 << 29;
    QTest::newRow("U_MIN_VALUE") << "U_MIN_VALUE" << 0x41E5 << 2 << 3;
    QTest::newRow("SERIAL_NUMBER") << "SERIAL_NUMBER" << 0xF040 << 16 << 0;
    // MODEL_INITIAL is the first 2 of the 16 registers of SERIAL_NUMBER, so both start at 0xF040.
    // In families 0 and 1 it stands at 0xF000, which is FIRMWARE_VERSION here.
    QTest::newRow("MODEL_INITIAL") << "MODEL_INITIAL" << 0xF040 << 2 << 0;
    QTest::newRow("FIRMWARE_VERSION") << "FIRMWARE_VERSION" << 0xF000 << 2 << 21;
    QTest::newRow("METER_TIME") << "METER_TIME" << 0x103F << 7 << 33;
    // METER_TIME and METER_WRITE_TIME cover the same 7 registers and differ only in data type, so
    // an address does not identify a single id.
    QTest::newRow("METER_WRITE_TIME") << "METER_WRITE_TIME" << 0x103F << 7 << 36;
    QTest::newRow("LOG1_SEC same as LOG1_REG") << "LOG1_SEC" << 0x1100 << 1 << 36;
    QTest::newRow("LOG123_READ_WINDOW") << "LOG123_READ_WINDOW" << 0x6004 << 123 << 36;
    QTest::newRow("LOG4_SET_38") << "LOG4_SET_38" << 0x1527 << 1 << 1;
    QTest::newRow("DNS2_IP") << "DNS2_IP" << 0x100C << 2 << 22;
}

void TestRegisterMap::ovriDCEVSpotAddresses()
{
    QFETCH(QString, key);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(int, dataType);
    bool ok = false;
    const int id = QMetaEnum::fromType<OvriDCEVModbusDefs::OvriDCEVModbus>().keyToValue(key.toLatin1(), &ok);
    // Checked before the lookup, because keyToValue gives -1 for a misspelt key and the
    // comparisons would then run on a default definition.
    QVERIFY(ok);
    const RegisterDefinition d = ovriDCEVRegisterMap().value(id);
    QCOMPARE(d.address, address);
    QCOMPARE(d.count, count);
    QCOMPARE(d.dataType, dataType);
}

void TestRegisterMap::ovriDCEVMeterGetsBaseMapOnly()
{
    for (const QString &version : {QStringLiteral("1.01"), QStringLiteral("9.99"), QString()}) {
        // Each version gets a new meter, since the loader does not empty the maps it fills and
        // entries of an earlier pass could hide a missing one.
        Meter meter;
        meter.setModel(2);
        meter.checkFirmwareVersion(version);
        meter.loadRegisterMap();
        QCOMPARE(meter.registerMap(), ovriDCEVRegisterMap());
        QCOMPARE(meter.values().size(), 682);
        // Asking for an id without a register gives a default definition, not an error.
        QCOMPARE(meter.registerDefinition(OvriDCEVModbusDefs::MODEL_NAME), RegisterDefinition());
    }
}

void TestRegisterMap::builtInFamiliesLoad()
{
    // Families 0 and 1 load their own built-in tables; other models have none.
    for (int model : {0, 1}) {
        const RegisterMap *base = RegisterMapLoader::baseMap(model);
        QVERIFY(base);
        QVERIFY(RegisterMapLoader::patchMap(model));
        Meter meter;
        meter.setModel(model);
        meter.loadBaseRegisterMap();
        QCOMPARE(meter.registerMap(), *base);
        // The base table alone must already hold the three identity registers, since a meter is
        // identified before its version, and with it the patches, is known.
        QCOMPARE(meter.registerDefinitionByName(QStringLiteral("MODEL_INITIAL")),
                 (RegisterDefinition{0xF000, 2, 3, 0, 0}));
        QCOMPARE(meter.registerDefinitionByName(QStringLiteral("FIRMWARE_VERSION")),
                 (RegisterDefinition{0xF004, 2, 3, 0, 0}));
        QCOMPARE(meter.registerDefinitionByName(QStringLiteral("SERIAL_NUMBER")),
                 (RegisterDefinition{0xF040, 16, 3, 0, 0}));
    }
    // A model outside the known range, above or below, gives a null pointer, which a caller has to
    // test before using the table.
    QVERIFY(!RegisterMapLoader::baseMap(3));
    QVERIFY(!RegisterMapLoader::patchMap(-1));
}

QTEST_GUILESS_MAIN(TestRegisterMap)
#include "tst_registermap.moc"
