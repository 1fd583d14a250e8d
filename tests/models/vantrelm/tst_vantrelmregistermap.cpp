// The VantrelM register map is transcribed apart from the VantrelX map, from its own
// tables; the two must agree, so each catches a slip in the other.

#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4RegisterMap.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"

#include <QMetaEnum>
#include <QSet>
#include <QtTest>

#include <functional>

namespace {

// The model number under which both Meter and RegisterKeys find this model's tables.
const MeterModel vantrelM = 1;

// Goes through Meter and not straight to the tables, so the map is what a connected meter of that
// version would use. The model is set before the version is checked, and the map is loaded last. A
// refused version gives an empty map, which a size check then catches.
RegisterMap effectiveMap(const QString &firmware)
{
    Meter meter;
    meter.setModel(vantrelM);
    if (meter.checkFirmwareVersion(firmware).code != 0)
        return {};
    meter.loadRegisterMap();
    return meter.registerMap();
}

// An unknown or empty key gives -1, as keyNamesAndIdsConvert() pins.
int idOf(const QString &key) { return RegisterKeys::id(vantrelM, key); }

// Runs over the definitions only, without their ids. Entries that share an address are therefore
// counted separately.
int count(const RegisterMap &map, std::function<bool(const RegisterDefinition &)> pred)
{
    int n = 0;
    for (const RegisterDefinition &d : map)
        n += pred(d) ? 1 : 0;
    return n;
}

// Compares operation, id and definition, so two patches that lead to the same map in different
// ways still count as different.
bool sameDefinition(const RegisterPatch &a, const RegisterPatch &b)
{
    return a.operation == b.operation && a.registerId == b.registerId && a.definition == b.definition;
}

} // namespace

// The tests share no state: each takes the tables afresh or builds its own Meter, so they can run
// alone. Several rest on facts that others prove, above all that the ids run from 0 to 4033
// without a gap.
class TestVantrelMRegisterMap : public QObject
{
    Q_OBJECT

private slots:
    void enumerationEqualsVantrelX();
    void keyNamesAndIdsConvert();
    void baseMapLacksOnlyTheChannelMaxMin();
    void baseMapEqualsVantrelXUpTo613();
    void patchListEqualsVantrelX615();
    void patchListShape();
    void effectiveMapByFirmware_data();
    void effectiveMapByFirmware();
    void functionCodeCounts();
    void typeCounts_data();
    void typeCounts();
    void registerCounts_data();
    void registerCounts();
    void areaCounts_data();
    void areaCounts();
    void everyDefinitionIsInRange();
    void definitions_data();
    void definitions();
    void layoutFormulas();
    void maxMinMoveFrom615();
};

void TestVantrelMRegisterMap::enumerationEqualsVantrelX()
{
    const QMetaEnum m = QMetaEnum::fromType<VantrelMV4ModbusDefs::VantrelMV4Modbus>();
    const QMetaEnum x = QMetaEnum::fromType<VantrelXV3ModbusDefs::VantrelXV3Modbus>();
    // Both counts are checked before the loop, so the index is valid for either enumeration.
    QCOMPARE(m.keyCount(), 4034);
    QCOMPARE(x.keyCount(), 4034);
    QVERIFY(!m.isFlag());
    for (int i = 0; i < m.keyCount(); ++i) {
        // Value equal to index means that the ids have no gap and no repeat. That is what lets
        // other tests loop over plain numbers and compute ids by formula.
        QCOMPARE(m.value(i), i);
        QCOMPARE(QByteArray(m.key(i)), QByteArray(x.key(i)));
    }
    QCOMPARE(QByteArray(m.scope()), QByteArray("VantrelMV4ModbusDefs"));
    QCOMPARE(QByteArray(m.name()), QByteArray("VantrelMV4Modbus"));
}

void TestVantrelMRegisterMap::keyNamesAndIdsConvert()
{
    // The round trip only works when each name belongs to one id; a repeated name would lead back
    // to the wrong one.
    for (int id = 0; id < 4034; ++id)
        QCOMPARE(RegisterKeys::id(vantrelM, RegisterKeys::name(vantrelM, id)), id);
    QCOMPARE(RegisterKeys::name(vantrelM, 0), QString("VESKOR_SERIAL_NUMBER"));
    QCOMPARE(RegisterKeys::name(vantrelM, 4033), QString("EVENT_READ_WINDOW"));
    // 4034 is one past the last id and gives an empty name.
    QCOMPARE(RegisterKeys::name(vantrelM, 4034), QString());
    QCOMPARE(idOf("PA_IIC_MAX_VALUE"), 3720);
    QCOMPARE(idOf("THD_IN_IIC_MIN_TIME"), 3873);
    QCOMPARE(idOf("IN_DMD_IIC_MAX_VALUE"), 3776);
    // Keys are matched by their exact text: DST_1_END_TIEM is the name the enumeration holds, and
    // DST_1_END_TIME is no key.
    QCOMPARE(idOf("DST_1_END_TIEM"), 943);
    QCOMPARE(idOf("DST_1_END_TIME"), -1);
    QCOMPARE(idOf(""), -1);
}

void TestVantrelMRegisterMap::baseMapLacksOnlyTheChannelMaxMin()
{
    // The ids 3720 to 3873 are 154 entries that come only with "6.15": 4034 - 154 = 3880. The loop
    // below shows that the absent ids are exactly these.
    QCOMPARE(vantrelMV4RegisterMap().size(), 3880);
    for (int id = 0; id < 4034; ++id)
        QCOMPARE(vantrelMV4RegisterMap().contains(id), id < 3720 || id > 3873);
}

void TestVantrelMRegisterMap::baseMapEqualsVantrelXUpTo613()
{
    // A copy of the VantrelX base map, brought up to the state that the VantrelM map starts from
    // by applying the earlier patches in version order.
    RegisterMap x = vantrelXV3RegisterMap();
    for (const QString &version : {QStringLiteral("6.08"), QStringLiteral("6.13")})
        for (const RegisterPatch &p : vantrelXV3RegisterPatches().value(version)) {
            // Only additions may occur here. The plain insert on the next line would also hide a
            // replacement or mishandle another operation.
            QCOMPARE(p.operation, int32_t(RegisterPatch::Add));
            x.insert(p.registerId, p.definition);
        }
    // Equal sizes together with the one-way loop below prove that both maps hold the same ids.
    QCOMPARE(x.size(), vantrelMV4RegisterMap().size());
    for (auto it = vantrelMV4RegisterMap().constBegin(); it != vantrelMV4RegisterMap().constEnd(); ++it) {
        // Tested apart from the value, because value() gives a default definition for a missing id
        // and would blur the two cases.
        QVERIFY2(x.contains(it.key()), qPrintable(RegisterKeys::name(vantrelM, it.key())));
        QVERIFY2(x.value(it.key()) == it.value(), qPrintable(RegisterKeys::name(vantrelM, it.key())));
    }
    // Every VantrelX base entry is held unchanged, so loading this map over it changes nothing else.
    for (auto it = vantrelXV3RegisterMap().constBegin(); it != vantrelXV3RegisterMap().constEnd(); ++it)
        QVERIFY(vantrelMV4RegisterMap().value(it.key()) == it.value());
}

void TestVantrelMRegisterMap::patchListEqualsVantrelX615()
{
    QCOMPARE(vantrelMV4RegisterPatches().keys(), QStringList{"6.15"});
    const QVector<RegisterPatch> m = vantrelMV4RegisterPatches().value("6.15");
    const QVector<RegisterPatch> x = vantrelXV3RegisterPatches().value("6.15");
    QCOMPARE(m.size(), 260);
    QCOMPARE(x.size(), 260);
    // Compared position by position, so the order of the two lists has to agree as well as their
    // content.
    for (int i = 0; i < m.size(); ++i)
        QVERIFY2(sameDefinition(m[i], x[i]), qPrintable(QString::number(i)));
}

// The list has two parts: 106 replacements in id order for registers the base map already has,
// then 154 additions in address order. A new entry has to keep both the split and the pairing of
// value and time.
void TestVantrelMRegisterMap::patchListShape()
{
    const QVector<RegisterPatch> list = vantrelMV4RegisterPatches().value("6.15");
    QSet<int> ids;
    for (int i = 0; i < list.size(); ++i) {
        const RegisterPatch &p = list[i];
        // A register may be patched once only; a second patch would make the result depend on the
        // order of the list.
        QVERIFY(!ids.contains(p.registerId));
        ids.insert(p.registerId);
        QCOMPARE(p.definition.readFunctionCode, 3);
        QCOMPARE(p.definition.writeFunctionCode, 0);
        // The first 106 patches cover the ids 3614 to 3719. The number is even, so the value and
        // time pairs checked below do not straddle the two parts.
        if (i < 106) {
            QCOMPARE(p.operation, int32_t(RegisterPatch::Replace));
            QCOMPARE(p.registerId, 3614 + i);
            QVERIFY(vantrelMV4RegisterMap().contains(p.registerId));
        } else {
            QCOMPARE(p.operation, int32_t(RegisterPatch::Add));
            QVERIFY(p.registerId >= 3720 && p.registerId <= 3873);
            QVERIFY(!vantrelMV4RegisterMap().contains(p.registerId));
        }
        // Value and time stamp pairs: the value two registers, the time six of type 29 two on.
        if (i % 2 == 1) {
            QCOMPARE(list[i - 1].definition.count, 2);
            QCOMPARE(p.definition.count, 6);
            QCOMPARE(p.definition.dataType, 29);
            QCOMPARE(p.definition.address, list[i - 1].definition.address + 2);
            QCOMPARE(p.registerId, list[i - 1].registerId + 1);
        }
    }
    // 260 different ids, all within 3614 to 3873, fill that range completely, so no max/min
    // register is left at its old definition.
    QCOMPARE(ids.size(), 260);
    // The additions stand in address order; the input N current demand pair is last of the maxima.
    QCOMPARE(list[106].definition.address, 0x52E0);
    for (int i = 107; i < 260; ++i)
        QVERIFY(list[i].definition.address > list[i - 1].definition.address);
    // 76 entries are 38 pairs of 8 registers, so this value lies at 0x52E0 + 304 = 0x5410. Behind
    // it come the 38 pairs of minima, ending with the time stamp at 0x5542.
    QCOMPARE(list[106 + 76].registerId, idOf("IN_DMD_IIC_MAX_VALUE"));
    QCOMPARE(list[106 + 76].definition.address, 0x5410);
    QCOMPARE(list[259].registerId, idOf("THD_IN_IIC_MIN_TIME"));
    QCOMPARE(list[259].definition.address, 0x5542);
}

void TestVantrelMRegisterMap::effectiveMapByFirmware_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("size");
    // Versions below "6.13" are refused before a map is loaded, so the size of 0 in these rows is
    // not looked at.
    QTest::newRow("6.12 refused") << "6.12" << false << 0;
    QTest::newRow("6.06 refused") << "6.06" << false << 0;
    QTest::newRow("6.13") << "6.13" << true << 3880;
    QTest::newRow("6.14") << "6.14" << true << 3880;
    QTest::newRow("6.15") << "6.15" << true << 4034;
    QTest::newRow("6.2 sorts after 6.15") << "6.2" << true << 4034;
}

void TestVantrelMRegisterMap::effectiveMapByFirmware()
{
    QFETCH(QString, firmware);
    QFETCH(bool, accepted);
    QFETCH(int, size);
    Meter meter;
    meter.setModel(vantrelM);
    QCOMPARE(meter.checkFirmwareVersion(firmware).code == 0, accepted);
    if (!accepted)
        return;
    meter.loadRegisterMap();
    QCOMPARE(meter.registerMap().size(), size);
    QCOMPARE(meter.values().size(), size);
    // 3720 is the first id that the patch adds. It has a default definition as long as the map has
    // the base size of 3880, and a real one after the patch.
    QCOMPARE(meter.registerDefinition(3720) == RegisterDefinition(), size == 3880);
    if (size == 4034)
        QCOMPARE(meter.registerMap(), effectiveMap("6.15"));
}

void TestVantrelMRegisterMap::functionCodeCounts()
{
    const RegisterMap &map = vantrelMV4RegisterMap();
    auto pair = [&](int r, int w) {
        return count(map,
                     [&](const RegisterDefinition &d) { return d.readFunctionCode == r && d.writeFunctionCode == w; });
    };
    // The four pairs add up to 2315 + 1521 + 28 + 16 = 3880, the whole base map, so no other
    // combination of read and write code occurs. The single counts below follow from them, for
    // example 2315 + 28 = 2343 without a write code.
    QCOMPARE(pair(3, 0), 2315);
    QCOMPARE(pair(3, 16), 1521);
    QCOMPARE(pair(2, 0), 28);
    QCOMPARE(pair(1, 5), 16);
    auto read = [&](int r) { return count(map, [&](const RegisterDefinition &d) { return d.readFunctionCode == r; }); };
    auto write = [&](int w) {
        return count(map, [&](const RegisterDefinition &d) { return d.writeFunctionCode == w; });
    };
    QCOMPARE(read(3), 3836);
    QCOMPARE(read(2), 28);
    QCOMPARE(read(1), 16);
    QCOMPARE(write(16), 1521);
    QCOMPARE(write(5), 16);
    QCOMPARE(write(0), 2343);
}

void TestVantrelMRegisterMap::typeCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entries");
    // The counts add up to 3880, so an entry that moves from one type to another upsets two rows.
    // Type 6 is listed with 0 because it arrives only with the "6.15" patch.
    const int rows[][2] = {{0, 28},   {1, 1173}, {2, 2},    {3, 78},   {7, 63},   {8, 4},   {9, 7},   {11, 36},
                           {12, 675}, {13, 476}, {14, 369}, {17, 1},   {18, 261}, {19, 6},  {20, 6},  {22, 5},
                           {23, 80},  {24, 2},   {25, 42},  {26, 198}, {27, 1},   {28, 1},  {29, 53}, {30, 36},
                           {31, 10},  {32, 21},  {33, 1},   {34, 167}, {35, 14},  {36, 64}, {6, 0}};
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(r[0]))) << r[0] << r[1];
}

void TestVantrelMRegisterMap::typeCounts()
{
    QFETCH(int, type);
    QFETCH(int, entries);
    QCOMPARE(count(vantrelMV4RegisterMap(), [&](const RegisterDefinition &d) { return d.dataType == type; }), entries);
}

void TestVantrelMRegisterMap::registerCounts_data()
{
    QTest::addColumn<int>("regs");
    QTest::addColumn<int>("entries");
    // These counts also add up to 3880, so no entry of another length can exist in the base map.
    const int rows[][2] = {{1, 2937}, {2, 715}, {3, 22}, {4, 95}, {5, 1},  {6, 53}, {7, 42},  {15, 1},
                           {16, 4},   {32, 1},  {33, 1}, {40, 1}, {80, 1}, {85, 1}, {116, 3}, {123, 2}};
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 registers").arg(r[0]))) << r[0] << r[1];
}

void TestVantrelMRegisterMap::registerCounts()
{
    QFETCH(int, regs);
    QFETCH(int, entries);
    QCOMPARE(count(vantrelMV4RegisterMap(), [&](const RegisterDefinition &d) { return d.count == regs; }), entries);
}

// Counts by data type that the area tables state.
void TestVantrelMRegisterMap::areaCounts_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entries");
    struct Row
    {
        const char *name;
        int from, to, type, entries;
    };
    // Type -1 stands for all types. Those twelve rows cut the ids 0 to 4033 into areas without gap
    // or overlap and add up to 3880. The typed rows split three areas completely, for example the
    // logs: 469 + 16 + 29 = 514. The max/min area spans 260 ids but has only 106 entries in the
    // base map.
    const Row rows[] = {
        {"settings type 1", 115, 424, 1, 133},
        {"settings type 11", 115, 424, 11, 32},
        {"settings type 14", 115, 424, 14, 1},
        {"settings type 22", 115, 424, 22, 5},
        {"settings type 0", 115, 424, 0, 6},
        {"settings type 34", 115, 424, 34, 116},
        {"settings type 35", 115, 424, 35, 14},
        {"settings type 36", 115, 424, 36, 3},
        {"logs type 1", 425, 938, 1, 469},
        {"logs type 32", 425, 938, 32, 16},
        {"logs type 36", 425, 938, 36, 29},
        {"metering type 3", 1551, 1932, 3, 70},
        {"metering type 7", 1551, 1932, 7, 63},
        {"metering type 8", 1551, 1932, 8, 4},
        {"metering type 9", 1551, 1932, 9, 7},
        {"metering type 0", 1551, 1932, 0, 7},
        {"metering type 12", 1551, 1932, 12, 20},
        {"metering type 13", 1551, 1932, 13, 2},
        {"metering type 14", 1551, 1932, 14, 84},
        {"metering type 18", 1551, 1932, 18, 125},
        {"identity and basic settings", 0, 114, -1, 115},
        {"settings", 115, 424, -1, 310},
        {"custom read and logs", 425, 938, -1, 514},
        {"DST and TOU", 939, 1539, -1, 601},
        {"clock and status", 1540, 1550, -1, 11},
        {"metering", 1551, 1932, -1, 382},
        {"TOU readings", 1933, 2112, -1, 180},
        {"THD and ratios", 2113, 2579, -1, 467},
        {"amplitudes and angles", 2580, 3447, -1, 868},
        {"dual, sequence, I/O", 3448, 3613, -1, 166},
        {"max/min", 3614, 3873, -1, 106},
        {"SOE, alarm, event", 3874, 4033, -1, 160},
    };
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.from << r.to << r.type << r.entries;
}

void TestVantrelMRegisterMap::areaCounts()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, type);
    QFETCH(int, entries);
    int n = 0;
    // The map is ordered by id, so the walk starts at the first id not below "from" and can stop
    // at the first one above "to". Absent ids are simply not met.
    for (auto it = vantrelMV4RegisterMap().lowerBound(from); it != vantrelMV4RegisterMap().constEnd() && it.key() <= to;
         ++it)
        n += (type < 0 || it.value().dataType == type) ? 1 : 0;
    QCOMPARE(n, entries);
}

void TestVantrelMRegisterMap::everyDefinitionIsInRange()
{
    // The patch definitions are appended to the base ones and do not replace them, so the old and
    // the new form of a max/min register are both checked.
    QVector<RegisterDefinition> all = vantrelMV4RegisterMap().values().toVector();
    for (const RegisterPatch &p : vantrelMV4RegisterPatches().value("6.15"))
        all.append(p.definition);
    for (const RegisterDefinition &d : all) {
        // 123 is the largest number of registers that one Modbus write with function code 16 can
        // carry.
        QVERIFY(d.count >= 1 && d.count <= 123);
        QVERIFY(d.dataType >= 0 && d.dataType <= 36);
        // The read code fixes which write codes make sense: holding registers (3) are written with
        // 16 or not at all, discrete inputs (2) cannot be written, and coils (1) are written with
        // 5. Each has its own address space, hence the separate ranges.
        switch (d.readFunctionCode) {
        case 3:
            QVERIFY(d.writeFunctionCode == 16 || d.writeFunctionCode == 0);
            QVERIFY(d.address >= 0x0102 && d.address + d.count - 1 <= 0xFF00);
            break;
        case 2:
            QCOMPARE(d.writeFunctionCode, 0);
            QVERIFY(d.address >= 0 && d.address <= 0x001B);
            break;
        case 1:
            QCOMPARE(d.writeFunctionCode, 5);
            QVERIFY(d.address >= 0 && d.address <= 0x0007);
            break;
        default:
            QFAIL("unexpected read function code");
        }
    }
}

// Rows and worked examples of the VantrelM tables.
void TestVantrelMRegisterMap::definitions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("regs");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("type");
    struct Row
    {
        const char *key;
        int id, address, regs, read, write, type;
    };
    // An address does not identify an entry. CT_N1 and CT41 share 0x1022, and METER_TIME and
    // METER_WRITE_TIME share 0x103F with different types, so each row is pinned by key and id.
    const Row rows[] = {
        {"MODEL_INITIAL", 13, 0xF000, 2, 3, 0, 0},
        {"FIRMWARE_VERSION", 10, 0xF004, 2, 3, 0, 0},
        {"SERIAL_NUMBER", 8, 0xF040, 16, 3, 0, 0},
        {"VESKOR_SERIAL_NUMBER", 0, 0xF040, 16, 3, 0, 0},
        {"IO32_SOFTWARE", 32, 0xF01F, 2, 3, 0, 20},
        {"METER_TIME", 1540, 0x103F, 7, 3, 16, 33},
        {"METER_WRITE_TIME", 1541, 0x103F, 7, 3, 16, 36},
        {"CT_N1", 101, 0x1022, 1, 3, 16, 1},
        {"CT41", 50, 0x1022, 1, 3, 16, 1},
        {"SUMMATION1_CHN", 109, 0x1437, 1, 3, 16, 34},
        {"SUMMATION2_CHA", 110, 0x1438, 1, 3, 16, 34},
        {"IN_CALIB_FLAG", 114, 0x1439, 1, 3, 16, 1},
        {"ALARM_8_AND_BIT", 243, 0x1049, 1, 3, 16, 34},
        {"ALARM_1_DO1_BIT", 244, 0x104A, 1, 3, 16, 34},
        {"DHCP_FLAG", 388, 0x0102, 1, 3, 16, 1},
        {"MODULE_MAC", 397, 0xF060, 15, 3, 0, 0},
        {"LOG3_WRITE_ALL_2", 874, 0x1332, 7, 3, 16, 36},
        {"LOG3_LAST_TIME", 872, 0x6309, 3, 3, 16, 32},
        {"LOG4_WRITE_ALL_1", 931, 0x1500, 40, 3, 16, 36},
        {"LOG4_MODE", 922, 0x15B2, 1, 3, 16, 1},
        {"TOU_ENABLE", 962, 0x7807, 1, 3, 16, 1},
        {"TOU_SCHEDULE_14_14_TARIFF", 1382, 0x7A8F, 1, 3, 16, 1},
        {"TOU_YEAR_12_SAT_SCHEDULE", 1539, 0x7F60, 1, 3, 16, 1},
        {"IN_100MS", 1564, 0x301A, 2, 3, 0, 3},
        {"LOAD_TYPE_INT_100MS", 1613, 0x3220, 1, 3, 0, 0},
        {"IN_CALC_MV4_1S", 1668, 0x2198, 2, 3, 0, 3},
        {"ITOTAL_MV4_1S", 1670, 0x219C, 2, 3, 0, 3},
        {"IN_DMD_MV4_1S", 1697, 0x21D2, 2, 3, 0, 3},
        {"IN_ANGLE_IIC_INT_1S", 1773, 0x2401, 1, 3, 0, 14},
        {"LOAD_TYPE_C_IIC_1S", 1714, 0x2620, 2, 3, 0, 9},
        {"ES_NET_MV4_1S", 1875, 0x20A6, 2, 3, 0, 18},
        {"ES_Q4_SUM2_IIC_1S", 1932, 0x2544, 2, 3, 0, 18},
        {"TOU_CA_EP_IMP_PEAK_1S", 1938, 0x720A, 2, 3, 0, 18},
        {"TOU_CA_ES_TOTAL_1S", 1957, 0x7230, 2, 3, 0, 18},
        {"TOU_C_EP_IMP_PEAK_DMD_1S", 2041, 0x7520, 4, 3, 0, 23},
        {"TOU_C_ES_VALLEY_DMD_1S", 2053, 0x7550, 4, 3, 0, 23},
        {"TOU_P_ES_VALLEY_DMD_1S", 2093, 0x7650, 4, 3, 0, 23},
        {"TOU_P_IC_TOTAL_DMD_1S", 2112, 0x769C, 4, 3, 0, 23},
        {"THD_V1_FACT_3S", 2123, 0x4082, 1, 3, 0, 14},
        {"THD_V1_THFF_3S", 2124, 0x4083, 1, 3, 0, 13},
        {"IN_HR_31_IIC_3S", 2547, 0x523E, 1, 3, 0, 13},
        {"IN_HR_32_IIC_3S", 2548, 0x5242, 1, 3, 0, 13},
        {"I3_H_AMP_63_200MS", 2951, 0x6F73, 1, 3, 0, 14},
        {"V1_H_ANG_2_200MS", 2952, 0x6F74, 1, 3, 0, 12},
        {"IN_H_AMP_2_IIC_200MS", 3324, 0x5262, 1, 3, 0, 14},
        {"IN_H_ANG_63_IIC_200MS", 3447, 0x52DD, 1, 3, 0, 12},
        {"DUAL_READ_LENGTH", 3458, 0x6D02, 1, 3, 0, 1},
        {"DUAL_5_GEN_3", 3503, 0x6D56, 2, 3, 0, 18},
        {"IO32_RO2_CONTROL", 3577, 0x0007, 1, 1, 5, 1},
        {"IO32_DI4_STATE", 3591, 0x001B, 1, 2, 0, 1},
        {"V1_MAX_VALUE", 3614, 0x4136, 1, 3, 0, 12},
        {"THD_I3_MAX_TIME", 3663, 0x41DF, 6, 3, 0, 29},
        {"IC_DMD_MAX_TIME", 3669, 0x4615, 6, 3, 0, 29},
        {"THD_I3_MIN_VALUE", 3718, 0x428D, 1, 3, 0, 13},
        {"SOE_MODULE_NUM", 3914, 0x4439, 1, 3, 0, 1},
        {"ALARM_16_TIME", 3978, 0x4342, 7, 3, 0, 30},
        {"EVENT_READ_ALL", 4032, 0x8CFE, 2, 3, 16, 36},
        {"EVENT_READ_WINDOW", 4033, 0x8D00, 80, 3, 0, 36},
    };
    for (const Row &r : rows)
        QTest::newRow(r.key) << QString(r.key) << r.id << r.address << r.regs << r.read << r.write << r.type;
}

void TestVantrelMRegisterMap::definitions()
{
    QFETCH(QString, key);
    QFETCH(int, id);
    QFETCH(int, address);
    QFETCH(int, regs);
    QFETCH(int, read);
    QFETCH(int, write);
    QFETCH(int, type);
    QCOMPARE(idOf(key), id);
    // Asked first, since value() would answer a missing id with a default definition and the
    // failure would then point at the address.
    QVERIFY(vantrelMV4RegisterMap().contains(id));
    const RegisterDefinition d = vantrelMV4RegisterMap().value(id);
    QCOMPARE(d.address, address);
    QCOMPARE(d.count, regs);
    QCOMPARE(d.readFunctionCode, read);
    QCOMPARE(d.writeFunctionCode, write);
    QCOMPARE(d.dataType, type);
}

void TestVantrelMRegisterMap::layoutFormulas()
{
    const RegisterMap &map = vantrelMV4RegisterMap();
    // Harmonic ratios: channel n (V1, V2, V3, I1, I2, I3, IN) harmonic h at id 2146 + 62n + h - 2.
    const char *ratioKeys[] = {"V1_HR_%1_3S", "V2_HR_%1_3S", "V3_HR_%1_3S",    "I1_HR_%1_3S",
                               "I2_HR_%1_3S", "I3_HR_%1_3S", "IN_HR_%1_IIC_3S"};
    // Worked example: IN is n = 6, so its harmonic 31 has the id 2146 + 372 + 31 - 2 = 2547. The
    // address formula is checked only for the six phase channels from harmonic 32 up; V1 harmonic
    // 32 lies at 0x4500.
    for (int n = 0; n < 7; ++n)
        for (int h = 2; h <= 63; ++h) {
            const int id = idOf(QString(ratioKeys[n]).arg(h));
            QCOMPARE(id, 2146 + 62 * n + h - 2);
            if (n < 6 && h >= 32)
                QCOMPARE(map.value(id).address, 0x4500 + 0x20 * n + h - 32);
        }
    // Amplitudes and angles: quantity n (0 to 13) harmonic h at id 2580 + 62n + h - 2; the
    // twelve phase quantities at 0x6E00 + 62n + h - 2.
    const char *ampKeys[] = {"V1_H_AMP", "V2_H_AMP", "V3_H_AMP", "I1_H_AMP", "I2_H_AMP", "I3_H_AMP",
                             "V1_H_ANG", "V2_H_ANG", "V3_H_ANG", "I1_H_ANG", "I2_H_ANG", "I3_H_ANG"};
    // n = 12 and 13 are the IN amplitudes and angles, which continue the id formula but have their
    // own address block. For the angle of harmonic 63 the id is 2580 + 806 + 61 = 3447 and the
    // address 0x5262 + 62 + 61 = 0x52DD.
    for (int n = 0; n < 14; ++n)
        for (int h = 2; h <= 63; ++h) {
            const QString key = n < 12 ? QStringLiteral("%1_%2_200MS").arg(ampKeys[n]).arg(h)
                                       : QStringLiteral("IN_H_%1_%2_IIC_200MS").arg(n == 12 ? "AMP" : "ANG").arg(h);
            const int id = idOf(key);
            QCOMPARE(id, 2580 + 62 * n + h - 2);
            QCOMPARE(map.value(id).address, n < 12 ? 0x6E00 + 62 * n + h - 2 : 0x5262 + 62 * (n - 12) + h - 2);
        }
    // I/O readings: the counter of discrete input a at 0x4349 + 2a; the value of the analog
    // channel whose raw value lies at a at 0x4389 + 2(a - 0x4381); position 2 is position 1 + 44.
    for (int id = 3526; id <= 3613; ++id) {
        const QString key = RegisterKeys::name(vantrelM, id);
        if (key.endsWith("_STATE")) {
            QString counter = key;
            counter.replace("_STATE", "_COUNT");
            QCOMPARE(map.value(idOf(counter)).address, 0x4349 + 2 * map.value(id).address);
        } else if (key.endsWith("_SIM")) {
            QString value = key;
            value.replace("_SIM", "_REAL");
            QCOMPARE(map.value(idOf(value)).address, 0x4389 + 2 * (map.value(id).address - 0x4381));
        }
        // The range is two halves of 44 ids. For the first half the fourth character of the key,
        // the position digit, is set to 2, and the resulting key must be 44 ids further on.
        if (id < 3570) {
            QString twin = key;
            twin[3] = QLatin1Char('2');
            QCOMPARE(idOf(twin), id + 44);
        }
    }
    // Every phase-channel harmonic register is decoded once by the twelve 62-register blocks.
    QSet<int> covered;
    for (int j = 0; j < 12; ++j)
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const RegisterDefinition &d = it.value();
            // Only code 3 counts, since coils and discrete inputs have separate addresses. An
            // entry has to lie wholly inside one block; one that crossed a border would be left
            // out and spoil the total.
            if (d.readFunctionCode == 3 && d.address >= 0x6E00 + 62 * j
                && d.address + d.count <= 0x6E00 + 62 * (j + 1)) {
                QVERIFY(!covered.contains(it.key()));
                covered.insert(it.key());
            }
        }
    // 12 blocks of 62 registers make 744, one entry for each register and no second entry for the
    // same place.
    QCOMPARE(covered.size(), 744);
}

void TestVantrelMRegisterMap::maxMinMoveFrom615()
{
    const RegisterMap before = vantrelMV4RegisterMap();
    const RegisterMap after = effectiveMap("6.15");
    QCOMPARE(after.size(), 4034);
    // Steps over the value ids; v + 1 is the time stamp. Two ids take 8 registers, hence the
    // factor 4: v = 3616 lies at 0x5008, and the last value, 3718, at 0x51A0.
    for (int v = 3614; v <= 3718; v += 2) {
        QCOMPARE(after.value(v).address, 0x5000 + 4 * (v - 3614));
        QCOMPARE(after.value(v).count, 2);
        QCOMPARE(after.value(v + 1).address, 0x5002 + 4 * (v - 3614));
        QCOMPARE(after.value(v + 1).count, 6);
        QCOMPARE(after.value(v + 1).dataType, 29);
        // Before the patch a value is one register with its time right behind it, so a pair takes
        // 7 registers and not 8.
        QCOMPARE(before.value(v).count, 1);
        QCOMPARE(before.value(v + 1).address, before.value(v).address + 1);
        // Type 3 is the default, and the exceptions come in matching ranges for maxima and minima,
        // 56 ids apart: 3632 to 3636 goes with 3688 to 3692. The demand maxima 3664 to 3668 have
        // no minimum and stay at type 3.
        int expected = 3;
        if ((v >= 3632 && v <= 3636) || (v >= 3642 && v <= 3646) || (v >= 3688 && v <= 3692)
            || (v >= 3698 && v <= 3702))
            expected = 7;
        else if ((v >= 3648 && v <= 3650) || (v >= 3704 && v <= 3706))
            expected = 8;
        else if ((v >= 3652 && v <= 3662) || (v >= 3708 && v <= 3718))
            expected = 6;
        QCOMPARE(after.value(v).dataType, expected);
    }
    // The quantity table: row k at 0x4136 + 7k (maximum) and 0x41E5 + 7k (minimum) before 6.15.
    for (int k = 0; k < 25; ++k) {
        QCOMPARE(before.value(3614 + 2 * k).address, 0x4136 + 7 * k);
        // 3671 is the time stamp of the first minimum, so it lies one register after the value at
        // 0x41E5. The values themselves follow from the check in the loop above.
        QCOMPARE(before.value(3671 + 2 * k).address, 0x41E6 + 7 * k);
        QCOMPARE(before.value(3614 + 2 * k).dataType, before.value(3670 + 2 * k).dataType);
    }
    // From 6.15 the max/min block lies at 0x5000-0x51A7 and 0x52E0-0x5547, nothing at the old place.
    int inNewBlocks = 0;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const RegisterDefinition &d = it.value();
        if (d.readFunctionCode != 3)
            continue;
        // Two ranges overlap when each starts no later than the other ends. The old places are
        // 0x4136 to 0x4293 for the 25 quantities and 0x4606 to 0x461A for the three demand maxima,
        // 3 * 7 = 21 registers.
        QVERIFY(!(d.address <= 0x4293 && d.address + d.count - 1 >= 0x4136));
        QVERIFY(!(d.address <= 0x461A && d.address + d.count - 1 >= 0x4606));
        if (it.key() >= 3614 && it.key() <= 3873) {
            ++inNewBlocks;
            QVERIFY((d.address >= 0x5000 && d.address + d.count - 1 <= 0x51A7)
                    || (d.address >= 0x52E0 && d.address + d.count - 1 <= 0x5547));
        }
    }
    // Counted so that the range check cannot pass by meeting too few entries.
    QCOMPARE(inNewBlocks, 260);
    // Twelve of these are the replaced values 3652 to 3662 and 3708 to 3718; the other two come
    // with the additions, as the base map has none of type 6.
    QCOMPARE(count(after, [](const RegisterDefinition &d) { return d.dataType == 6; }), 14);
}

// Nothing here uses a widget, so the tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestVantrelMRegisterMap)
#include "tst_vantrelmregistermap.moc"
