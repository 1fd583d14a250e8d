// The VantrelX register map is a transcription of the meter's register tables; these
// tests hold it against the counts, formulas and worked examples the tables state.

#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"

#include <QMetaEnum>
#include <QSet>
#include <QtTest>

namespace {

// Model number handed to both Meter and RegisterKeys. The two must be asked about the same model,
// because the tests look up an id by name in one and its definition in the other.
const MeterModel vantrelX = 0;

// The register map a VantrelX meter ends up with for a firmware text.
RegisterMap effectiveMap(const QString &firmware)
{
    // The order of calls matters: the model is set first, the firmware text is checked next, and
    // the map is loaded last, since which patches apply depends on the accepted version.
    Meter meter;
    meter.setModel(vantrelX);
    // A refused version yields an empty map, so a test that passes a bad firmware text fails at
    // its size or contains check instead of silently working on the base map.
    if (meter.checkFirmwareVersion(firmware).code != 0)
        return {};
    meter.loadRegisterMap();
    // Returned by value, so the result outlives the local meter.
    return meter.registerMap();
}

// Gives -1 for a name that is not a key. No entry has that id, so looking it up with value() then
// produces a default definition.
int idOf(const QString &key) { return RegisterKeys::id(vantrelX, key); }

// Block of an entry as the map's overview counts it: coils, discrete inputs, or the high
// hexadecimal digit of a holding register address.
QString blockOf(const RegisterDefinition &d)
{
    // The function code has to be tested before the address: coils and discrete inputs have their
    // own address spaces, and their low addresses would otherwise be counted with the 0x0000
    // holding registers.
    if (d.readFunctionCode == 1)
        return QStringLiteral("coils");
    if (d.readFunctionCode == 2)
        return QStringLiteral("inputs");
    // The mask keeps the top digit, and the number is padded to four digits, so 0x0FFE becomes
    // "0x0000" and 0xF040 becomes "0xF000". toUpper() applies to the digits alone, which leaves
    // the "0x" prefix in lower case as the expected block names write it.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(d.address & 0xF000, 4, 16, QLatin1Char('0')).toUpper();
}

// Counts the entries whose id lies in from..to, both ends included, and for which pred holds. It
// relies on the map being sorted by id: lowerBound finds the first id not below from, even if from
// itself is absent, and the loop stops after to. Ids missing from the map are skipped, and an
// empty range gives 0.
int count(const RegisterMap &map, int from, int to, std::function<bool(const RegisterDefinition &)> pred)
{
    int n = 0;
    for (auto it = map.lowerBound(from); it != map.constEnd() && it.key() <= to; ++it)
        if (pred(it.value()))
            ++n;
    return n;
}

} // namespace

// Qt Test runs the private slots as separate tests. No members are shared: each test builds the
// maps it needs, either from the base map and patch lists directly or through effectiveMap, so
// tests can be run singly and in any order. The expected numbers are written out by hand on
// purpose, because deriving them from the map would make the comparison circular. An inserted or
// removed key shifts ids and calls for changes in many of the tables below.
class TestVantrelXRegisterMap : public QObject
{
    Q_OBJECT

private slots:
    void enumerationHasEveryKeyInOrder();
    void keyNamesAndIdsConvert();
    // A slot ending in _data is not a test of its own. Qt Test calls it to fill the table for the
    // slot of the same name without the suffix, so a pair has to be renamed together.
    void keyNameFeatures_data();
    void keyNameFeatures();
    void baseMapLacksExactlyThePatchIds();
    void patchListsAreDisjointAndComplete();
    void patchListOrder();
    void effectiveMapByFirmware_data();
    void effectiveMapByFirmware();
    void everyDefinitionIsInRange();
    void blockCounts_data();
    void blockCounts();
    void typeCounts_data();
    void typeCounts();
    void partCounts_data();
    void partCounts();
    void definitions_data();
    void definitions();
    void recordArrays_data();
    void recordArrays();
    void secondModuleTwins();
    void fastAndSlowReadingTwins();
    void harmonicFormulas();
    void touFormulas();
    void dataLogLayout();
    void maxMinMoveFrom615();
    void sharedRegisters();
    void patchesApplyIdempotently();
};

// Requires the enumerator at index i to have the value i. That one loop rules out gaps, duplicate
// values and reordering, and so allows the other tests to walk the ids from 0 to 4033 with a plain
// counter.
void TestVantrelXRegisterMap::enumerationHasEveryKeyInOrder()
{
    const QMetaEnum e = QMetaEnum::fromType<VantrelXV3ModbusDefs::VantrelXV3Modbus>();
    QCOMPARE(e.keyCount(), 4034);
    for (int i = 0; i < e.keyCount(); ++i)
        QCOMPARE(e.value(i), i);
    QCOMPARE(QByteArray(e.key(0)), QByteArray("VESKOR_SERIAL_NUMBER"));
    QCOMPARE(QByteArray(e.key(4033)), QByteArray("EVENT_READ_WINDOW"));
    // The ids are consecutive numbers and not bits to be combined, so the enumeration must be
    // registered as a plain one.
    QVERIFY(!e.isFlag());
}

// Converts each id to its name and back. The round trip also proves the names unique: if two ids
// had the same name, the reverse lookup could return one of them at most and the other would fail.
void TestVantrelXRegisterMap::keyNamesAndIdsConvert()
{
    for (int id = 0; id < 4034; ++id) {
        const QString name = RegisterKeys::name(vantrelX, id);
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(id)));
        QCOMPARE(RegisterKeys::id(vantrelX, name), id);
    }
    // One past the last id must give an empty name rather than a neighbour's.
    QCOMPARE(RegisterKeys::name(vantrelX, 4034), QString());
    // The lookup goes by exact text. The key is stored with the spelling TIEM, and the next check
    // pins that the other spelling finds nothing, so correcting the name in the enumeration would
    // break callers that use it as a string.
    QCOMPARE(idOf("DST_1_END_TIEM"), 943);
    QCOMPARE(idOf("DST_1_END_TIME"), -1);
    QCOMPARE(idOf("PA_IIC_MAX_VALUE"), 3720);
    QCOMPARE(idOf("NO_SUCH_KEY"), -1);
}

// Name features and where their keys lie, counted over the full map.
void TestVantrelXRegisterMap::keyNameFeatures_data()
{
    // Each row gives a regular expression, the lowest and highest matching id, and the number of
    // matches. Where last - first + 1 equals the number of keys the ids form one unbroken run, as
    // for _1S with 2112 - 1620 + 1 = 493. The _IIC_ keys are scattered instead: their ids span
    // 2176 numbers but there are 443 of them.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("firstId");
    QTest::addColumn<int>("lastId");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QString>("blocks"); // block:count, ...
    // An empty blocks text leaves out the block comparison for this row.
    QTest::newRow("VESKOR_") << "^VESKOR_" << 0 << 7 << 8 << "";
    QTest::newRow("_100MS") << "_100MS$" << 1551 << 1619 << 69 << "0x3000:69";
    // The block counts add up to the key count, here 225 + 88 + 180 = 493, so a key that moves to
    // another block has to be changed in two places of the text.
    QTest::newRow("_1S") << "_1S$" << 1620 << 2112 << 493 << "0x2000:225,0x4000:88,0x7000:180";
    QTest::newRow("_3S") << "_3S$" << 2113 << 2579 << 467 << "0x4000:401,0x5000:66";
    QTest::newRow("_200MS") << "_200MS$" << 2580 << 3447 << 868 << "0x5000:124,0x6000:512,0x7000:232";
    QTest::newRow("_IIC_") << "_IIC_" << 1698 << 3873 << 443 << "0x2000:99,0x5000:344";
    QTest::newRow("_MV4_") << "_MV4_" << 1656 << 1897 << 126 << "0x2000:126";
}

void TestVantrelXRegisterMap::keyNameFeatures()
{
    // Walks all ids by name and gathers the count, the id limits and a tally per block in a single
    // pass, then compares them with the row.
    QFETCH(QString, pattern);
    QFETCH(int, firstId);
    QFETCH(int, lastId);
    QFETCH(int, keys);
    QFETCH(QString, blocks);
    const QRegularExpression re(pattern);
    // The newest map is needed because many of the matching keys come with a patch. In the base
    // map they would have no definition, and value() would return a default one that lands in the
    // wrong block.
    const RegisterMap full = effectiveMap("6.15");
    QMap<QString, int> perBlock;
    int n = 0, first = -1, last = -1;
    for (int id = 0; id < 4034; ++id) {
        if (!re.match(RegisterKeys::name(vantrelX, id)).hasMatch())
            continue;
        ++n;
        // The -1 marks that nothing has matched yet, so first is set once while last is
        // overwritten at every match.
        if (first < 0)
            first = id;
        last = id;
        ++perBlock[blockOf(full.value(id))];
    }
    QCOMPARE(n, keys);
    QCOMPARE(first, firstId);
    QCOMPARE(last, lastId);
    if (!blocks.isEmpty()) {
        QMap<QString, int> expected;
        // Splits an item such as "0x2000:225" at the colon into the block name and its number.
        for (const QString &b : blocks.split(','))
            expected.insert(b.section(':', 0, 0), b.section(':', 1).toInt());
        // Comparing whole maps also catches a match in a block that the row does not list, which a
        // check of the listed blocks one by one would miss.
        QCOMPARE(perBlock, expected);
    }
    // The two counts add up to the row's 443 keys, which shows that no such key is in the base map
    // or comes with 6.08. The conversion of hasMatch() to 0 or 1 does the counting.
    if (pattern == "_IIC_") {
        // 289 come with 6.13 and 154 with 6.15.
        int from613 = 0, from615 = 0;
        for (const RegisterPatch &p : vantrelXV3RegisterPatches().value("6.13"))
            from613 += re.match(RegisterKeys::name(vantrelX, p.registerId)).hasMatch();
        for (const RegisterPatch &p : vantrelXV3RegisterPatches().value("6.15"))
            from615 += re.match(RegisterKeys::name(vantrelX, p.registerId)).hasMatch();
        QCOMPARE(from613, 289);
        QCOMPARE(from615, 154);
    }
}

// Checks the base map in both directions: an id inside one of the ranges must be missing, and an
// id outside them must be present.
void TestVantrelXRegisterMap::baseMapLacksExactlyThePatchIds()
{
    QCOMPARE(vantrelXV3RegisterMap().size(), 3443);
    // Ranges include both ends. Their sizes are 4, 18, 148, 77, 4, 62, 124 and 154, together 591,
    // and 3443 + 591 = 4034 accounts for every id.
    const QVector<QPair<int, int>> absent = {{68, 71},     {97, 114},    {1656, 1803}, {1856, 1932},
                                             {2142, 2145}, {2518, 2579}, {3324, 3447}, {3720, 3873}};
    int absentCount = 0;
    for (int id = 0; id < 4034; ++id) {
        bool shouldLack = false;
        for (const auto &r : absent)
            shouldLack |= id >= r.first && id <= r.second;
        absentCount += shouldLack;
        // With two booleans, != means exactly one is true: the id is either in the map or in an
        // absent range, not in both and not in neither.
        QVERIFY2(vantrelXV3RegisterMap().contains(id) != shouldLack, qPrintable(QString::number(id)));
    }
    // Guards the range table itself, so that a mistyped or overlapping range shows up as a wrong
    // total.
    QCOMPARE(absentCount, 591);
}

// Simulates applying the patches to a set of ids, starting from the base map and going through the
// lists in the order of their version texts. An addition must bring a new id and a replacement
// must find an existing one, and at the end every id has to be defined.
void TestVantrelXRegisterMap::patchListsAreDisjointAndComplete()
{
    QCOMPARE(vantrelXV3RegisterPatches().keys(), (QStringList{"6.08", "6.13", "6.15"}));
    QCOMPARE(vantrelXV3RegisterPatches().value("6.08").size(), 4);
    QCOMPARE(vantrelXV3RegisterPatches().value("6.13").size(), 433);
    // 154 additions and 106 replacements. With the 4 and 433 additions of the earlier lists this
    // gives the 591 additions counted below.
    QCOMPARE(vantrelXV3RegisterPatches().value("6.15").size(), 260);

    QSet<int> defined;
    // Begin and end are taken from separate calls, so the function has to hand out the same map
    // object each time for the iterators to be comparable.
    for (auto it = vantrelXV3RegisterMap().constBegin(); it != vantrelXV3RegisterMap().constEnd(); ++it)
        defined.insert(it.key());
    QSet<int> patched;
    int adds = 0, replaces = 0;
    for (auto list = vantrelXV3RegisterPatches().constBegin(); list != vantrelXV3RegisterPatches().constEnd(); ++list) {
        for (const RegisterPatch &p : list.value()) {
            // No id may be patched twice, in one list or across lists. The result for an id
            // therefore depends on one patch at most, and a later version does not silently
            // override an earlier one.
            QVERIFY2(!patched.contains(p.registerId), qPrintable(QString::number(p.registerId)));
            patched.insert(p.registerId);
            if (p.operation == RegisterPatch::Add) {
                ++adds;
                QVERIFY2(!defined.contains(p.registerId), qPrintable(QString::number(p.registerId)));
                defined.insert(p.registerId);
            } else {
                // QCOMPARE wants both sides to be of the same type, hence the cast of the
                // enumerator to the type of the operation field.
                QCOMPARE(p.operation, int32_t(RegisterPatch::Replace));
                QCOMPARE(list.key(), QString("6.15"));
                ++replaces;
                // Tested against the base map and not against the growing set: a replacement may
                // change a base entry but not one that an earlier patch added.
                QVERIFY(vantrelXV3RegisterMap().contains(p.registerId));
            }
        }
    }
    QCOMPARE(adds, 591);
    QCOMPARE(replaces, 106);
    QCOMPARE(defined.size(), 4034);
    // Together with the size of 4034 this shows that the set is exactly 0 to 4033, with no stray
    // id outside.
    for (int id = 0; id < 4034; ++id)
        QVERIFY(defined.contains(id));
}

// Pins the order inside each list. The first two lists ascend strictly by id, which also excludes
// duplicates; the 6.15 list has 106 replacements by id followed by 154 additions by address.
void TestVantrelXRegisterMap::patchListOrder()
{
    for (const QString &v : {QStringLiteral("6.08"), QStringLiteral("6.13")}) {
        const QVector<RegisterPatch> list = vantrelXV3RegisterPatches().value(v);
        for (int i = 1; i < list.size(); ++i)
            QVERIFY(list[i - 1].registerId < list[i].registerId);
    }
    const QVector<RegisterPatch> list = vantrelXV3RegisterPatches().value("6.15");
    for (int i = 0; i < 106; ++i) {
        QCOMPARE(list[i].operation, int32_t(RegisterPatch::Replace));
        // Replacement i belongs to id 3614 + i, so the last one, i = 105, is for 3719, the id just
        // before the first added one.
        QCOMPARE(list[i].registerId, 3614 + i);
    }
    // The additions stand in register address order, which puts the input N current
    // demand pair behind the THD maximum of input N.
    for (int i = 106; i < 260; ++i) {
        QCOMPARE(list[i].operation, int32_t(RegisterPatch::Add));
        // The first addition is not compared, since the entry before it is a replacement and
        // belongs to the other ordering.
        if (i > 106)
            QVERIFY(list[i - 1].definition.address < list[i].definition.address);
    }
    // Additions alternate between a value and its time, eight registers per pair from 0x52E0 on.
    // Addition 74 opens pair 37 at 0x52E0 + 8 * 37 = 0x5408, which is id 3796, and addition 76
    // opens the next at 0x5410, which is id 3776. Sorting this list by id would therefore break
    // it.
    QCOMPARE(list[106 + 74].registerId, 3796);
    QCOMPARE(list[106 + 76].registerId, 3776);
}

void TestVantrelXRegisterMap::effectiveMapByFirmware_data()
{
    // Rows cover the versions on which a patch list starts to apply and versions between them.
    // Versions are ordered as text and not as numbers: "6.1" is a prefix of "6.13" and comes
    // before it, while "6.9" comes after "6.15" because 9 is greater than 1.
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("readOnly");  // 3/0
    QTest::addColumn<int>("readWrite"); // 3/16
    QTest::newRow("6.06") << "6.06" << 3443 << 1900 << 1499;
    QTest::newRow("6.07") << "6.07" << 3443 << 1900 << 1499;
    QTest::newRow("6.08") << "6.08" << 3447 << 1900 << 1503;
    QTest::newRow("6.1 sorts between 6.08 and 6.13") << "6.1" << 3447 << 1900 << 1503;
    QTest::newRow("6.12") << "6.12" << 3447 << 1900 << 1503;
    // The 433 entries gained here are 415 read-only ones (2315 - 1900) and 18 writable ones (1521
    // - 1503).
    QTest::newRow("6.13") << "6.13" << 3880 << 2315 << 1521;
    QTest::newRow("6.14") << "6.14" << 3880 << 2315 << 1521;
    // Just 154 entries are gained although the list has 260 patches, because the 106 replacements
    // keep their ids and so leave the size alone.
    QTest::newRow("6.15") << "6.15" << 4034 << 2469 << 1521;
    QTest::newRow("6.20") << "6.20" << 4034 << 2469 << 1521;
    QTest::newRow("6.9 sorts after 6.15") << "6.9" << 4034 << 2469 << 1521;
}

void TestVantrelXRegisterMap::effectiveMapByFirmware()
{
    QFETCH(QString, firmware);
    QFETCH(int, size);
    QFETCH(int, readOnly);
    QFETCH(int, readWrite);
    const RegisterMap map = effectiveMap(firmware);
    QCOMPARE(map.size(), size);
    // Counts the entries with a given pair of read and write function codes; a write code of 0
    // stands with entries that are read only.
    auto pairs = [&](int r, int w) {
        return count(map, 0, 4033,
                     [&](const RegisterDefinition &d) { return d.readFunctionCode == r && d.writeFunctionCode == w; });
    };
    QCOMPARE(pairs(3, 0), readOnly);
    QCOMPARE(pairs(3, 16), readWrite);
    // Discrete inputs and coils are the same in all versions, so their numbers are fixed here and
    // not columns of the table.
    QCOMPARE(pairs(2, 0), 28);
    QCOMPARE(pairs(1, 5), 16);
    // The four groups must use up the whole map, which proves that no entry has another pair of
    // codes. For 6.06 that is 1900 + 1499 + 28 + 16 = 3443.
    QCOMPARE(pairs(3, 0) + pairs(3, 16) + pairs(2, 0) + pairs(1, 5), size);
}

void TestVantrelXRegisterMap::everyDefinitionIsInRange()
{
    // The numbers left out, 4, 5, 10, 15, 16 and 21, lie inside the permitted range but belong to
    // no entry; typeCounts expects zero for them as well.
    const QSet<int> usedTypes = {0,  1,  2,  3,  6,  7,  8,  9,  11, 12, 13, 14, 17, 18, 19, 20,
                                 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
    const RegisterMap full = effectiveMap("6.15");
    QCOMPARE(full.size(), 4034);
    // Collects the full map, the 6.15 patches and the base map into one list. The base map has to
    // be added because the full map no longer shows the 106 definitions that were replaced.
    // Definitions that occur more than once are merely checked again.
    QVector<RegisterDefinition> all = full.values().toVector();
    for (const RegisterPatch &p : vantrelXV3RegisterPatches().value("6.15"))
        all.append(p.definition);
    for (const RegisterDefinition &d : vantrelXV3RegisterMap())
        all.append(d);
    for (const RegisterDefinition &d : all) {
        QVERIFY(d.address >= 0x0000 && d.address <= 0xFF00);
        // 123 is reached by the log read windows, and it is also the most registers that one
        // Modbus write-multiple-registers request can carry. A longer span could not be written in
        // one request.
        QVERIFY(d.count >= 1 && d.count <= 123);
        const QPair<int, int> fc(d.readFunctionCode, d.writeFunctionCode);
        QVERIFY(fc == qMakePair(3, 16) || fc == qMakePair(3, 0) || fc == qMakePair(2, 0) || fc == qMakePair(1, 5));
        QVERIFY(d.dataType >= 0 && d.dataType <= 36);
        QVERIFY(usedTypes.contains(d.dataType));
        // Coils and discrete inputs are single bits, so their count and type are fixed. The 16
        // coil entries lie on eight addresses at most, since a relay's state key and its control
        // key may name the same coil.
        if (d.readFunctionCode == 1)
            QVERIFY(d.address <= 0x0007 && d.count == 1 && d.dataType == 1);
        if (d.readFunctionCode == 2)
            QVERIFY(d.address <= 0x001B && d.count == 1 && d.dataType == 1);
        // Looks at the last register of the span and not just the first. PROFIBUS_ADDR, one
        // register at 0xFF00, sits exactly on the limit.
        if (d.readFunctionCode == 3)
            QVERIFY(d.address + d.count - 1 <= 0xFF00);
    }
}

void TestVantrelXRegisterMap::blockCounts_data()
{
    // Each column has to add up to the size of its map, 3443 and 4034. Entries that a patch moves
    // therefore show in two rows.
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("full");
    QTest::newRow("coils") << "coils" << 16 << 16;
    QTest::newRow("discrete inputs") << "inputs" << 28 << 28;
    QTest::newRow("0x0000") << "0x0000" << 11 << 11;
    QTest::newRow("0x1000") << "0x1000" << 754 << 776;
    QTest::newRow("0x2000") << "0x2000" << 0 << 225;
    QTest::newRow("0x3000") << "0x3000" << 69 << 69;
    // The loss of 106 is the set of maximum and minimum entries that 6.15 moves to 0x5000. That
    // block gains them together with the 154 additions of 6.15 and 190 entries from 6.13, which
    // makes 450.
    QTest::newRow("0x4000") << "0x4000" << 771 << 665;
    QTest::newRow("0x5000") << "0x5000" << 0 << 450;
    QTest::newRow("0x6000") << "0x6000" << 659 << 659;
    QTest::newRow("0x7000") << "0x7000" << 1013 << 1013;
    QTest::newRow("0x8000") << "0x8000" << 82 << 82;
    QTest::newRow("0xF000") << "0xF000" << 40 << 40;
}

void TestVantrelXRegisterMap::blockCounts()
{
    QFETCH(QString, block);
    QFETCH(int, base);
    QFETCH(int, full);
    auto inBlock = [&](const RegisterDefinition &d) { return blockOf(d).compare(block, Qt::CaseInsensitive) == 0; };
    // The id limits cover every key, so block membership alone decides what is counted.
    QCOMPARE(count(vantrelXV3RegisterMap(), 0, 4033, inBlock), base);
    QCOMPARE(count(effectiveMap("6.15"), 0, 4033, inBlock), full);
}

void TestVantrelXRegisterMap::typeCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("full");
    // Each triple is the type, its count in the base map and its count in the full map. The counts
    // add up to 3443 and 4034, so giving an entry another type changes two triples. The zero
    // triples at the end pin that those types stay unused.
    const int rows[][3] = {
        {0, 22, 28},    {1, 1159, 1173}, {2, 2, 2},      {3, 48, 118},   {6, 0, 14},     {7, 27, 135}, {8, 2, 8},
        {9, 1, 7},      {11, 36, 36},    {12, 602, 659}, {13, 410, 462}, {14, 250, 346}, {17, 1, 1},   {18, 184, 261},
        {19, 6, 6},     {20, 6, 6},      {22, 5, 5},     {23, 80, 80},   {24, 2, 2},     {25, 42, 42}, {26, 198, 198},
        {27, 1, 1},     {28, 1, 1},      {29, 53, 130},  {30, 36, 36},   {31, 10, 10},   {32, 21, 21}, {33, 1, 1},
        {34, 159, 167}, {35, 14, 14},    {36, 64, 64},   {4, 0, 0},      {5, 0, 0},      {10, 0, 0},   {15, 0, 0},
        {16, 0, 0},     {21, 0, 0}};
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(r[0]))) << r[0] << r[1] << r[2];
}

void TestVantrelXRegisterMap::typeCounts()
{
    // Runs one type through both maps. Replacements can lower a type's count as well as raise it,
    // so the full count is not simply the base count plus the additions.
    QFETCH(int, type);
    QFETCH(int, base);
    QFETCH(int, full);
    auto isType = [&](const RegisterDefinition &d) { return d.dataType == type; };
    QCOMPARE(count(vantrelXV3RegisterMap(), 0, 4033, isType), base);
    QCOMPARE(count(effectiveMap("6.15"), 0, 4033, isType), full);
}

// Counts that each block of the tables states for its own id range.
void TestVantrelXRegisterMap::partCounts_data()
{
    // The rows that take in a whole id range split the base map into parts that do not overlap,
    // and their entries add up to 3443. The rows with a type break a part down further. Ids of a
    // range that come with a patch are not counted, as in basic settings: 80 ids less the 22 that
    // patches add leave 58.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("type"); // -1: every entry
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("registers"); // distinct start registers, -1: not stated

    QTest::newRow("identity and status") << 0 << 34 << -1 << 35 << -1;
    QTest::newRow("status") << 1540 << 1550 << -1 << 11 << -1;
    QTest::newRow("basic settings") << 35 << 114 << -1 << 58 << -1;
    // Entries and registers differ where several keys name bits or fields of one register. The
    // type rows explain both totals: 28 + 38 + 32 + 4 = 102 entries and 6 + 38 + 32 + 2 = 78
    // registers.
    QTest::newRow("I/O settings") << 115 << 216 << -1 << 102 << 78;
    QTest::newRow("I/O settings type 34") << 115 << 216 << 34 << 28 << 6;
    QTest::newRow("I/O settings type 1") << 115 << 216 << 1 << 38 << 38;
    QTest::newRow("I/O settings type 11") << 115 << 216 << 11 << 32 << 32;
    QTest::newRow("I/O settings type 0") << 115 << 216 << 0 << 4 << 2;
    QTest::newRow("alarm settings") << 217 << 387 << -1 << 171 << 89;
    QTest::newRow("alarm settings type 34") << 217 << 387 << 34 << 88 << 6;
    QTest::newRow("alarm settings type 1") << 217 << 387 << 1 << 82 << 82;
    QTest::newRow("alarm settings type 36") << 217 << 387 << 36 << 1 << 1;
    QTest::newRow("network/waveform") << 388 << 424 << -1 << 37 << -1;
    QTest::newRow("network/waveform type 1") << 388 << 424 << 1 << 13 << -1;
    QTest::newRow("network/waveform type 22") << 388 << 424 << 22 << 5 << -1;
    QTest::newRow("network/waveform type 0") << 388 << 424 << 0 << 2 << -1;
    QTest::newRow("network/waveform type 35") << 388 << 424 << 35 << 14 << 3;
    QTest::newRow("network/waveform type 14") << 388 << 424 << 14 << 1 << -1;
    QTest::newRow("network/waveform type 36") << 388 << 424 << 36 << 2 << -1;
    QTest::newRow("custom read") << 425 << 490 << -1 << 66 << 65;
    QTest::newRow("custom read type 1") << 425 << 490 << 1 << 65 << -1;
    QTest::newRow("data logs") << 491 << 938 << -1 << 448 << -1;
    QTest::newRow("data logs type 1") << 491 << 938 << 1 << 404 << -1;
    QTest::newRow("data logs type 36") << 491 << 938 << 36 << 28 << -1;
    QTest::newRow("data logs type 32") << 491 << 938 << 32 << 16 << -1;
    QTest::newRow("DST/TOU") << 939 << 1539 << -1 << 601 << 601;
    QTest::newRow("DST/TOU type 1") << 939 << 1539 << 1 << 356 << -1;
    QTest::newRow("DST/TOU type 26") << 939 << 1539 << 26 << 198 << -1;
    QTest::newRow("DST/TOU type 25") << 939 << 1539 << 25 << 42 << -1;
    QTest::newRow("DST/TOU type 24") << 939 << 1539 << 24 << 2 << -1;
    QTest::newRow("DST/TOU type 27") << 939 << 1539 << 27 << 1 << -1;
    QTest::newRow("DST/TOU type 34") << 939 << 1539 << 34 << 1 << -1;
    QTest::newRow("DST/TOU type 36") << 939 << 1539 << 36 << 1 << -1;
    // The range has 382 ids, of which 225 arrive with 6.13, leaving 157 in the base map.
    QTest::newRow("metering and energy") << 1551 << 1932 << -1 << 157 << -1;
    QTest::newRow("dual-source energies") << 3448 << 3453 << 18 << 6 << 6;
    QTest::newRow("TOU readings") << 1933 << 2112 << -1 << 180 << 180;
    QTest::newRow("THD and ratios") << 2113 << 2517 << -1 << 401 << 401;
    QTest::newRow("THD and ratios type 13") << 2113 << 2517 << 13 << 395 << -1;
    QTest::newRow("harmonic amplitudes/angles") << 2580 << 3323 << -1 << 744 << 744;
    QTest::newRow("dual-source log") << 3454 << 3504 << -1 << 51 << -1;
    QTest::newRow("dual-source log type 18") << 3454 << 3504 << 18 << 30 << -1;
    QTest::newRow("dual-source log type 1") << 3454 << 3504 << 1 << 13 << -1;
    QTest::newRow("dual-source log type 32") << 3454 << 3504 << 32 << 5 << -1;
    QTest::newRow("dual-source log type 36") << 3454 << 3504 << 36 << 3 << -1;
    QTest::newRow("sequence/angles") << 3505 << 3525 << -1 << 21 << 21;
    QTest::newRow("I/O readings") << 3526 << 3613 << -1 << 88 << -1;
    QTest::newRow("I/O readings type 1") << 3526 << 3613 << 1 << 72 << -1;
    QTest::newRow("I/O readings type 3") << 3526 << 3613 << 3 << 8 << -1;
    QTest::newRow("I/O readings type 11") << 3526 << 3613 << 11 << 4 << -1;
    QTest::newRow("I/O readings type 14") << 3526 << 3613 << 14 << 4 << -1;
    QTest::newRow("max/min, SOE, alarm records") << 3614 << 3978 << -1 << 211 << 211;
    QTest::newRow("event records") << 3979 << 4033 << -1 << 55 << -1;
}

void TestVantrelXRegisterMap::partCounts()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, type);
    QFETCH(int, entries);
    QFETCH(int, registers);
    // A start is the pair of function code and address, because coil 0, discrete input 0 and
    // holding register 0 are three different things.
    QSet<QPair<int, int>> starts;
    int n = 0;
    // Works on the base map, so the expected counts hold for the oldest accepted firmware. As in
    // count(), the upper id limit belongs to the range.
    for (auto it = vantrelXV3RegisterMap().lowerBound(from); it != vantrelXV3RegisterMap().constEnd() && it.key() <= to;
         ++it) {
        if (type >= 0 && it.value().dataType != type)
            continue;
        ++n;
        starts.insert(qMakePair(it.value().readFunctionCode, it.value().address));
    }
    QCOMPARE(n, entries);
    // A value of -1 means the row gives no number of registers, and the comparison is left out.
    if (registers >= 0)
        QCOMPARE(starts.size(), registers);
}

// Single rows and the worked examples of the tables, looked up by key name.
void TestVantrelXRegisterMap::definitions_data()
{
    // Each row names a firmware, a key and the complete definition that key must have under it.
    // The firmware matters for keys that a patch changes: V1_MAX_VALUE appears with 6.06, 6.08 and
    // 6.13 at 0x4136 and with 6.15 at 0x5000.
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("regs");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("type");
    struct Row
    {
        // The members are filled by position from the rows below, so their order must match the
        // columns there.
        const char *fw;
        const char *key;
        int id, address, regs, read, write, type;
    };
    // Many rows sit on the edges of a formula or a block, where an off-by-one error would show.
    // V1_HR_31_3S at 0x407F and V1_HR_32_3S at 0x4500 stand on both sides of an address jump, and
    // V3_H_ANG_17_200MS and V3_H_ANG_18_200MS on both sides of 0x7000.
    const Row rows[] = {
        {"6.06", "MODEL_INITIAL", 13, 0xF000, 2, 3, 0, 0},
        {"6.06", "FIRMWARE_VERSION", 10, 0xF004, 2, 3, 0, 0},
        {"6.06", "SERIAL_NUMBER", 8, 0xF040, 16, 3, 0, 0},
        {"6.06", "VESKOR_SERIAL_NUMBER", 0, 0xF040, 16, 3, 0, 0},
        {"6.06", "VESKOR_CT2", 6, 0x1009, 1, 3, 0, 1},
        {"6.06", "CT2", 49, 0x1009, 1, 3, 16, 1},
        {"6.06", "RELEASE_DATE", 11, 0xF006, 3, 3, 0, 28},
        {"6.06", "IO11_HARDWARE", 16, 0xF00A, 2, 3, 0, 19},
        {"6.06", "IO11_SOFTWARE", 17, 0xF00B, 2, 3, 0, 20},
        {"6.06", "METER_TIME", 1540, 0x103F, 7, 3, 16, 33},
        {"6.06", "METER_WRITE_TIME", 1541, 0x103F, 7, 3, 16, 36},
        {"6.06", "PROFIBUS_ADDR", 1543, 0xFF00, 1, 3, 16, 1},
        {"6.06", "CHANNEL1_PROTOCOL", 35, 0x0FFE, 1, 3, 16, 1},
        {"6.06", "CHANNEL1_PARITY", 38, 0x0FFF, 1, 3, 16, 1},
        {"6.06", "PASSWORD", 55, 0x1000, 1, 3, 16, 1},
        {"6.06", "PT1", 46, 0x1005, 2, 3, 16, 2},
        {"6.06", "PT2", 47, 0x1007, 1, 3, 16, 2},
        {"6.06", "TOU_TOTAL_CLEAR", 96, 0x103E, 1, 3, 16, 36},
        {"6.06", "ALARM_CLEAR", 219, 0x1021, 1, 3, 16, 36},
        {"6.06", "ALARM_16_RO", 387, 0x109D, 1, 3, 16, 1},
        {"6.06", "IO11_DI1_TYPE", 115, 0x109E, 1, 3, 16, 34},
        {"6.06", "IO22_AO2_OUT_END", 205, 0x10F3, 1, 3, 16, 11},
        {"6.06", "IO32_SWITCH", 216, 0xF202, 1, 3, 16, 0},
        {"6.06", "DNS2_IP", 393, 0x010B, 2, 3, 16, 22},
        {"6.06", "MODULE_DESCRIBE", 396, 0x0200, 32, 3, 16, 0},
        {"6.06", "MODULE_MAC", 397, 0xF060, 15, 3, 0, 0},
        {"6.06", "RATED_CURRENT", 420, 0x800B, 1, 3, 16, 14},
        {"6.06", "EVENT_CLEAR", 424, 0x800F, 1, 3, 16, 36},
        {"6.06", "CUSTOM_SET_32", 457, 0x6B20, 1, 3, 16, 1},
        {"6.06", "CUSTOM_WRITE_ALL", 458, 0x6B00, 33, 3, 16, 36},
        {"6.06", "CUSTOM_READ_32", 490, 0x6A1F, 1, 3, 16, 1},
        {"6.06", "LOG1_WRITE_ALL_1", 617, 0x1100, 116, 3, 16, 36},
        {"6.06", "LOG4_WRITE_ALL_1", 931, 0x1500, 40, 3, 16, 36},
        {"6.06", "LOG123_READ_WINDOW", 880, 0x6004, 123, 3, 16, 36},
        {"6.06", "LOG4_READ_WINDOW", 938, 0x6404, 123, 3, 16, 36},
        {"6.06", "LOG4_READ_OFFSET", 936, 0x6402, 2, 3, 16, 1},
        {"6.06", "DST_1_END_TIEM", 943, 0x7707, 4, 3, 16, 24},
        {"6.06", "DST_2_END_MONTH", 950, 0x7712, 1, 3, 16, 1},
        {"6.06", "TOU_BILLING_TIME", 965, 0x780A, 4, 3, 16, 27},
        {"6.06", "TOU_WRONG_INFO", 966, 0x780E, 1, 3, 16, 34},
        {"6.06", "TOU_YEAR_1_DATE", 967, 0x7820, 2, 3, 16, 25},
        {"6.06", "TOU_SCHEDULE_1_14_TARIFF", 1018, 0x786D, 1, 3, 16, 1},
        {"6.06", "TOU_SCHEDULE_2_1_TIME", 1019, 0x786E, 2, 3, 16, 26},
        {"6.06", "TOU_SCHEDULE_8_5_TARIFF", 1196, 0x7978, 1, 3, 16, 1},
        {"6.06", "TOU_SCHEDULE_14_14_TARIFF", 1382, 0x7A8F, 1, 3, 16, 1},
        {"6.06", "TOU_HOLIDAY_1_DATE", 1383, 0x7A90, 2, 3, 16, 25},
        {"6.06", "TOU_HOLIDAY_30_SCHEDULE", 1442, 0x7AE9, 1, 3, 16, 1},
        {"6.06", "TOU_SPECIAL_WEEKEND_ENABLE", 1443, 0x7F00, 1, 3, 16, 1},
        {"6.06", "TOU_YEAR_5_WED_SCHEDULE", 1480, 0x7F25, 1, 3, 16, 1},
        {"6.06", "TOU_YEAR_12_SAT_SCHEDULE", 1539, 0x7F60, 1, 3, 16, 1},
        {"6.06", "PF_100MS", 1580, 0x303A, 2, 3, 0, 3},
        {"6.06", "PF_1S", 1649, 0x403A, 2, 3, 0, 3},
        {"6.06", "FREQ_INT_100MS", 1581, 0x3200, 1, 3, 0, 13},
        {"6.06", "LOAD_TYPE_INT_100MS", 1613, 0x3220, 1, 3, 0, 0},
        {"6.06", "IC_DMD_INT_100MS", 1619, 0x3226, 1, 3, 0, 14},
        {"6.06", "LOAD_TYPE_1S", 1652, 0x4040, 2, 3, 0, 9},
        {"6.06", "LOAD_PRC_1S", 1813, 0x45F0, 2, 3, 0, 3},
        {"6.06", "IA_DMD_1S", 1814, 0x4600, 2, 3, 0, 3},
        {"6.06", "GRID_ENERGY1", 3448, 0x4930, 2, 3, 0, 18},
        {"6.06", "GEN_ENERGY3", 3453, 0x493A, 2, 3, 0, 18},
        {"6.06", "TOU_PI_EQ_EXP_VALLEY_1S", 2021, 0x734C, 2, 3, 0, 18},
        {"6.06", "TOU_CA_ES_TOTAL_1S", 1957, 0x7230, 2, 3, 0, 18},
        {"6.06", "TOU_PA_EP_IMP_SHARP_1S", 1958, 0x7232, 2, 3, 0, 18},
        {"6.06", "TOU_C_IA_SHARP_DMD_1S", 2038, 0x7514, 4, 3, 0, 23},
        {"6.06", "TOU_P_IC_TOTAL_DMD_1S", 2112, 0x769C, 4, 3, 0, 23},
        {"6.06", "SEQ_NEG_IA_I", 3514, 0x429D, 1, 3, 0, 14},
        {"6.06", "PA_AB_I_C", 3525, 0x42A8, 1, 3, 0, 12},
        {"6.06", "THD_V1_FACT_3S", 2123, 0x4082, 1, 3, 0, 14},
        {"6.06", "THD_V1_THFF_3S", 2124, 0x4083, 1, 3, 0, 13},
        {"6.06", "THD_V3_THFF_3S", 2132, 0x40C7, 1, 3, 0, 13},
        {"6.06", "THD_I3_K_3S", 2141, 0x412A, 1, 3, 0, 12},
        {"6.06", "V1_HR_31_3S", 2175, 0x407F, 1, 3, 0, 13},
        {"6.06", "V1_HR_32_3S", 2176, 0x4500, 1, 3, 0, 13},
        {"6.06", "V3_H_ANG_17_200MS", 3091, 0x6FFF, 1, 3, 0, 12},
        {"6.06", "V3_H_ANG_18_200MS", 3092, 0x7000, 1, 3, 0, 12},
        {"6.06", "I3_H_ANG_63_200MS", 3323, 0x70E7, 1, 3, 0, 12},
        {"6.06", "DUAL_READ_ALL", 3504, 0x6D03, 85, 3, 0, 36},
        {"6.06", "DUAL_READ_NUMBER", 3456, 0x6D00, 1, 3, 16, 1},
        {"6.06", "DUAL_LOG_CLEAR", 3455, 0x1687, 1, 3, 16, 36},
        {"6.06", "IO11_RO1", 3526, 0x0000, 1, 1, 5, 1},
        {"6.06", "IO32_RO2_CONTROL", 3577, 0x0007, 1, 1, 5, 1},
        {"6.06", "IO11_DI1_STATE", 3534, 0x0000, 1, 2, 0, 1},
        {"6.06", "IO32_DI4_STATE", 3591, 0x001B, 1, 2, 0, 1},
        {"6.06", "IO32_DI4_COUNT", 3605, 0x437F, 2, 3, 0, 1},
        {"6.06", "IO32_AI2_REAL", 3613, 0x4397, 2, 3, 0, 3},
        {"6.06", "V1_MAX_VALUE", 3614, 0x4136, 1, 3, 0, 12},
        {"6.06", "THD_I3_MIN_TIME", 3719, 0x428E, 6, 3, 0, 29},
        {"6.06", "SOE_MODULE_NUM", 3914, 0x4439, 1, 3, 0, 1},
        {"6.06", "EVENT_READ_ALL", 4032, 0x8CFE, 2, 3, 16, 36},
        {"6.06", "EVENT_READ_WINDOW", 4033, 0x8D00, 80, 3, 0, 36},
        {"6.08", "IA_PHASE", 68, 0x10F4, 1, 3, 16, 1},
        {"6.08", "IN_PHASE", 71, 0x10F7, 1, 3, 16, 1},
        {"6.08", "V1_MAX_VALUE", 3614, 0x4136, 1, 3, 0, 12},
        {"6.13", "CT_N1", 101, 0x1022, 1, 3, 16, 1},
        {"6.13", "CT41", 50, 0x1022, 1, 3, 16, 1},
        {"6.13", "SUMMATION2_CHN", 113, 0x1438, 1, 3, 16, 34},
        {"6.13", "IN_CALIB_FLAG", 114, 0x1439, 1, 3, 16, 1},
        {"6.13", "FREQ_MV4_1S", 1656, 0x2180, 2, 3, 0, 3},
        {"6.13", "IN_DMD_MV4_1S", 1697, 0x21D2, 2, 3, 0, 3},
        {"6.13", "S_DMD_SUM2_IIC_1S", 1729, 0x263E, 2, 3, 0, 7},
        {"6.13", "S_DMD_SUM2_IIC_INT_1S", 1803, 0x241F, 1, 3, 0, 14},
        {"6.13", "ESC_EXP_MV4_1S", 1897, 0x20D2, 2, 3, 0, 18},
        {"6.13", "ES_Q4_SUM2_IIC_1S", 1932, 0x2544, 2, 3, 0, 18},
        {"6.13", "THD_IN_K_IIC_3S", 2145, 0x5241, 1, 3, 0, 12},
        {"6.13", "IN_HR_63_IIC_3S", 2579, 0x5261, 1, 3, 0, 13},
        {"6.13", "IN_H_ANG_63_IIC_200MS", 3447, 0x52DD, 1, 3, 0, 12},
        {"6.13", "V1_MAX_VALUE", 3614, 0x4136, 1, 3, 0, 12},
        {"6.15", "V1_MAX_VALUE", 3614, 0x5000, 2, 3, 0, 3},
        {"6.15", "V1_MAX_TIME", 3615, 0x5002, 6, 3, 0, 29},
        {"6.15", "UV_MAX_VALUE", 3648, 0x5088, 2, 3, 0, 8},
        {"6.15", "THD_V1_MAX_VALUE", 3652, 0x5098, 2, 3, 0, 6},
        {"6.15", "IA_DMD_MAX_VALUE", 3664, 0x50C8, 2, 3, 0, 3},
        {"6.15", "P_DMD_MIN_VALUE", 3698, 0x5150, 2, 3, 0, 7},
        {"6.15", "THD_I3_MIN_TIME", 3719, 0x51A2, 6, 3, 0, 29},
        {"6.15", "PA_IIC_MAX_VALUE", 3720, 0x52E0, 2, 3, 0, 7},
        {"6.15", "IN_DMD_IIC_MAX_VALUE", 3776, 0x5410, 2, 3, 0, 3},
        {"6.15", "THD_IN_IIC_MAX_VALUE", 3796, 0x5408, 2, 3, 0, 6},
        {"6.15", "THD_IN_IIC_MIN_TIME", 3873, 0x5542, 6, 3, 0, 29},
        {"6.15", "SOE_1_TIME", 3874, 0x4399, 7, 3, 0, 30},
    };
    // The firmware is part of the row name because the same key is tested under several versions
    // and the names would otherwise not tell the rows apart.
    for (const Row &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(r.fw, r.key)))
            << QString(r.fw) << QString(r.key) << r.id << r.address << r.regs << r.read << r.write << r.type;
}

void TestVantrelXRegisterMap::definitions()
{
    QFETCH(QString, firmware);
    QFETCH(QString, key);
    QFETCH(int, id);
    QFETCH(int, address);
    QFETCH(int, regs);
    QFETCH(int, read);
    QFETCH(int, write);
    QFETCH(int, type);
    // The id is compared first, since the later checks would otherwise look at some other key's
    // entry.
    QCOMPARE(idOf(key), id);
    const RegisterMap map = effectiveMap(firmware);
    // value() on a missing id gives a default definition, so presence is checked separately to
    // tell an absent entry from a wrong one.
    QVERIFY(map.contains(id));
    const RegisterDefinition d = map.value(id);
    QCOMPARE(d.address, address);
    QCOMPARE(d.count, regs);
    QCOMPARE(d.readFunctionCode, read);
    QCOMPARE(d.writeFunctionCode, write);
    QCOMPARE(d.dataType, type);
}

// Arrays of equal records: record r at the first address plus (r - 1) times the record
// length, its keys at consecutive ids field by field.
void TestVantrelXRegisterMap::recordArrays_data()
{
    // One row describes one field of a record array. idStep is the number of keys per record and
    // length the number of registers per record, so fields of the same array share both and differ
    // in their first id and first address.
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("keyPattern"); // %1 is the record number
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("firstId");
    QTest::addColumn<int>("idStep");
    QTest::addColumn<int>("firstAddress");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("regs");
    QTest::addColumn<int>("type");
    struct Row
    {
        const char *fw, *key;
        int records, firstId, idStep, firstAddress, length, regs, type;
    };
    // For SOE_%1_TIME, record 20 has the id 3874 + 19 * 2 = 3912 and the address 0x4399 + 19 * 8 =
    // 0x4431. The bit keys such as ALARM_%1_ENABLE_BIT have length 0: all sixteen name the same
    // register, and just the id moves on.
    const Row rows[] = {
        {"6.06", "SOE_%1_TIME", 20, 3874, 2, 0x4399, 8, 7, 30},
        {"6.06", "SOE_%1_STATUS", 20, 3875, 2, 0x43A0, 8, 1, 34},
        {"6.06", "ALARM_%1_STATUS", 16, 3915, 4, 0x42A9, 10, 1, 36},
        {"6.06", "ALARM_%1_CHANNEL", 16, 3916, 4, 0x42AA, 10, 1, 1},
        {"6.06", "ALARM_%1_VALUE", 16, 3917, 4, 0x42AB, 10, 1, 1},
        {"6.06", "ALARM_%1_TIME", 16, 3918, 4, 0x42AC, 10, 7, 30},
        {"6.06", "EVENT_%1_TIME", 10, 3982, 5, 0x8D00, 8, 4, 31},
        {"6.06", "EVENT_%1_REASON", 10, 3983, 5, 0x8D04, 8, 1, 34},
        {"6.06", "EVENT_%1_RATED", 10, 3984, 5, 0x8D05, 8, 1, 1},
        {"6.06", "EVENT_%1_THRESHOLD", 10, 3985, 5, 0x8D06, 8, 1, 1},
        {"6.06", "EVENT_%1_HCYCLE", 10, 3986, 5, 0x8D07, 8, 1, 1},
        {"6.06", "DUAL_%1_TIME", 5, 3459, 9, 0x6D03, 17, 3, 32},
        {"6.06", "DUAL_%1_CONTROL", 5, 3460, 9, 0x6D06, 17, 1, 1},
        {"6.06", "DUAL_%1_DIRECTION", 5, 3461, 9, 0x6D07, 17, 1, 1},
        {"6.06", "DUAL_%1_GRID_1", 5, 3462, 9, 0x6D08, 17, 2, 18},
        {"6.06", "DUAL_%1_GEN_3", 5, 3467, 9, 0x6D12, 17, 2, 18},
        {"6.06", "ALARM_%1_PARA", 16, 308, 5, 0x104E, 5, 1, 1},
        {"6.06", "ALARM_%1_COMPARE", 16, 309, 5, 0x104F, 5, 1, 1},
        {"6.06", "ALARM_%1_SET", 16, 310, 5, 0x1050, 5, 1, 1},
        {"6.06", "ALARM_%1_DELAY", 16, 311, 5, 0x1051, 5, 1, 1},
        {"6.06", "ALARM_%1_RO", 16, 312, 5, 0x1052, 5, 1, 1},
        {"6.06", "ALARM_%1_ENABLE_BIT", 16, 220, 1, 0x1048, 0, 1, 34},
        {"6.06", "ALARM_%1_AND_BIT", 8, 236, 1, 0x1049, 0, 1, 34},
        {"6.06", "ALARM_%1_DO1_BIT", 16, 244, 1, 0x104A, 0, 1, 34},
        {"6.06", "ALARM_%1_DO4_BIT", 16, 292, 1, 0x104D, 0, 1, 34},
        {"6.06", "TOU_YEAR_%1_DATE", 12, 967, 2, 0x7820, 3, 2, 25},
        {"6.06", "TOU_YEAR_%1_SCHEDULE", 12, 968, 2, 0x7822, 3, 1, 1},
        {"6.06", "TOU_HOLIDAY_%1_DATE", 30, 1383, 2, 0x7A90, 3, 2, 25},
        {"6.06", "TOU_HOLIDAY_%1_SCHEDULE", 30, 1384, 2, 0x7A92, 3, 1, 1},
        {"6.06", "TOU_YEAR_%1_WEEKEND_SETTING", 12, 1444, 8, 0x7F01, 8, 1, 1},
        {"6.06", "TOU_YEAR_%1_SAT_SCHEDULE", 12, 1451, 8, 0x7F08, 8, 1, 1},
        {"6.06", "CUSTOM_SET_%1", 32, 426, 1, 0x6B01, 1, 1, 1},
        {"6.06", "CUSTOM_READ_%1", 32, 459, 1, 0x6A00, 1, 1, 1},
        {"6.06", "LOG1_SET_%1", 114, 494, 1, 0x1102, 1, 1, 1},
        {"6.06", "LOG4_SET_%1", 38, 884, 1, 0x1502, 1, 1, 1},
        {"6.15", "SOE_%1_TIME", 20, 3874, 2, 0x4399, 8, 7, 30},
        {"6.15", "EVENT_%1_TIME", 10, 3982, 5, 0x8D00, 8, 4, 31},
    };
    for (const Row &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(r.fw, r.key)))
            << QString(r.fw) << QString(r.key) << r.records << r.firstId << r.idStep << r.firstAddress << r.length
            << r.regs << r.type;
}

void TestVantrelXRegisterMap::recordArrays()
{
    QFETCH(QString, firmware);
    QFETCH(QString, keyPattern);
    QFETCH(int, records);
    QFETCH(int, firstId);
    QFETCH(int, idStep);
    QFETCH(int, firstAddress);
    QFETCH(int, length);
    QFETCH(int, regs);
    QFETCH(int, type);
    const RegisterMap map = effectiveMap(firmware);
    // Record numbers start at 1 as in the key names, so the offset is r - 1.
    for (int r = 1; r <= records; ++r) {
        const QString key = keyPattern.arg(r);
        QCOMPARE(idOf(key), firstId + (r - 1) * idStep);
        const RegisterDefinition d = map.value(idOf(key));
        QCOMPARE(d.address, firstAddress + (r - 1) * length);
        QCOMPARE(d.count, regs);
        QCOMPARE(d.readFunctionCode, 3);
        QCOMPARE(d.dataType, type);
    }
    // The number after the last record must not be a key. This pins the length of the array, which
    // the loop alone would not notice if records were added.
    QCOMPARE(idOf(keyPattern.arg(records + 1)), -1);
}

// Compares the keys of each first I/O module with those of its second module, then ties the
// digital inputs of all modules to their counters.
void TestVantrelXRegisterMap::secondModuleTwins()
{
    const RegisterMap &map = vantrelXV3RegisterMap();
    // Settings: the second module's key has the first module's id plus 51 and its address
    // plus 0x12 (basic groups and curves) or plus 2 (analog-output parameters); the
    // switch registers are shared.
    for (int id = 115; id <= 165; ++id) {
        const QString first = RegisterKeys::name(vantrelX, id);
        QString second = first;
        // Position 3 is the last digit of the module prefix, so IO11_DI1_TYPE turns into
        // IO12_DI1_TYPE. The text is changed in a copy, and first stays intact for the suffix
        // tests below.
        second[3] = QLatin1Char('2');
        QCOMPARE(RegisterKeys::name(vantrelX, id + 51), second);
        const RegisterDefinition a = map.value(id), b = map.value(id + 51);
        // The general shift takes IO11_DI1_TYPE from 0x109E to 0x10B0; the suffix then picks out
        // the two exceptions. Since a switch register holds both modules, its shift is 0, as with
        // IO31_SWITCH and IO32_SWITCH at 0xF202.
        int shift = 0x12;
        if (first.endsWith("_PARA"))
            shift = 2;
        else if (first.endsWith("_SWITCH"))
            shift = 0;
        QCOMPARE(b.address, a.address + shift);
        QCOMPARE(b.count, a.count);
        QCOMPARE(b.dataType, a.dataType);
    }
    // Readings: plus 44 in id, same kind of point.
    for (int id = 3526; id <= 3569; ++id) {
        QString second = RegisterKeys::name(vantrelX, id);
        second[3] = QLatin1Char('2');
        QCOMPARE(RegisterKeys::name(vantrelX, id + 44), second);
        // Addresses are left out here because no shift is claimed for them; those of the inputs
        // and their counters are checked below.
        const RegisterDefinition a = map.value(id), b = map.value(id + 44);
        QCOMPARE(b.readFunctionCode, a.readFunctionCode);
        QCOMPARE(b.dataType, a.dataType);
    }
    // Counters follow the state order, two registers each; discrete input k is state k.
    const char *modules[] = {"IO11", "IO21", "IO31", "IO12", "IO22", "IO32"};
    const int inputs[] = {6, 4, 4, 6, 4, 4};
    int k = 0;
    for (int m = 0; m < 6; ++m) {
        // k runs on across the modules while i starts again at 1 in each. The last input,
        // IO32_DI4, has k = 27, which gives state address 0x1B and counter address 0x4349 + 54 =
        // 0x437F.
        for (int i = 1; i <= inputs[m]; ++i, ++k) {
            const RegisterDefinition state = map.value(idOf(QStringLiteral("%1_DI%2_STATE").arg(modules[m]).arg(i)));
            const RegisterDefinition counter = map.value(idOf(QStringLiteral("%1_DI%2_COUNT").arg(modules[m]).arg(i)));
            QCOMPARE(state.address, k);
            QCOMPARE(state.readFunctionCode, 2);
            QCOMPARE(counter.address, 0x4349 + 2 * k);
            QCOMPARE(counter.count, 2);
        }
    }
    // Confirms that the module table covers all 28 discrete inputs that the map has.
    QCOMPARE(k, 28);
}

// Relates the 100 ms readings to the 1 s readings by name, id and address. Its two loops take in
// 30 float and 39 integer entries, which together are the 69 keys ending in _100MS.
void TestVantrelXRegisterMap::fastAndSlowReadingTwins()
{
    const RegisterMap &map = vantrelXV3RegisterMap();
    // The 30 quantities of the 100 ms float block lie 0x1000 below their 1 s twins.
    for (int k = 0; k < 30; ++k) {
        const QString fast = RegisterKeys::name(vantrelX, 1551 + k);
        QVERIFY(fast.endsWith("_100MS"));
        QString slow = fast;
        slow.replace("_100MS", "_1S");
        // The slow twin is found by its name and then compared with the id formula, so the order
        // of the quantities has to be the same in both blocks. For k = 29 this links PF_100MS, id
        // 1580 at 0x303A, with PF_1S, id 1649 at 0x403A.
        QCOMPARE(idOf(slow), 1620 + k);
        const RegisterDefinition a = map.value(1551 + k), b = map.value(1620 + k);
        QCOMPARE(a.address, 0x3000 + 2 * k);
        QCOMPARE(b.address, a.address + 0x1000);
        QCOMPARE(b.count, a.count);
        QCOMPARE(b.dataType, a.dataType);
    }
    // The integer block: quantity j at 0x3200 + j with id 1581 + j.
    for (int j = 0; j < 39; ++j) {
        QVERIFY(RegisterKeys::name(vantrelX, 1581 + j).endsWith("_INT_100MS"));
        QCOMPARE(map.value(1581 + j).address, 0x3200 + j);
        QCOMPARE(map.value(1581 + j).count, 1);
    }
}

// Recomputes id and address of every harmonic entry from channel k and order n. Each channel has
// 62 orders, 2 to 63, so ids advance by 62 from channel to channel, while the ratio addresses
// follow three different rules.
void TestVantrelXRegisterMap::harmonicFormulas()
{
    const RegisterMap &map = vantrelXV3RegisterMap();
    const char *channels[] = {"V1", "V2", "V3", "I1", "I2", "I3"};
    for (int k = 0; k < 6; ++k) {
        for (int n = 2; n <= 63; ++n) {
            const int ratio = idOf(QStringLiteral("%1_HR_%2_3S").arg(channels[k]).arg(n));
            QCOMPARE(ratio, 2144 + 62 * k + n);
            int address;
            // Orders from 32 up lie in a separate area with 32 registers per channel. Below that,
            // voltage channels are 34 registers apart and current channels 33: 30 ratios, followed
            // by four further registers for a voltage and three for a current. V1 order 31 gives
            // 0x4062 + 29 = 0x407F, and order 32 gives 0x4500.
            if (n >= 32)
                address = 0x4500 + 32 * k + (n - 32);
            else if (k < 3)
                address = 0x4062 + 34 * k + n - 2;
            else
                address = 0x40C8 + 33 * (k - 3) + n - 2;
            QCOMPARE(map.value(ratio).address, address);
            QCOMPARE(map.value(ratio).dataType, 13);

            const int amp = idOf(QStringLiteral("%1_H_AMP_%2_200MS").arg(channels[k]).arg(n));
            const int ang = idOf(QStringLiteral("%1_H_ANG_%2_200MS").arg(channels[k]).arg(n));
            // All 6 * 62 = 372 amplitudes come first and then the angles, which is why the angles
            // start 372 higher both in id (2952) and in address (0x6F74).
            QCOMPARE(amp, 2580 + 62 * k + (n - 2));
            QCOMPARE(ang, 2952 + 62 * k + (n - 2));
            QCOMPARE(map.value(amp).address, 0x6E00 + 62 * k + (n - 2));
            QCOMPARE(map.value(ang).address, 0x6F74 + 62 * k + (n - 2));
            // Voltage amplitudes and current amplitudes are stored with different types, whereas
            // angles have one type for all channels.
            QCOMPARE(map.value(amp).dataType, k < 3 ? 12 : 14);
            QCOMPARE(map.value(ang).dataType, 12);
        }
    }
    // Amplitudes and angles form one run without a gap, straight across the 0x7000 boundary,
    // ending with 0x6E00 + 743 = 0x70E7.
    for (int id = 2580; id <= 3323; ++id)
        QCOMPARE(map.value(id).address, 0x6E00 + (id - 2580));
    // Sequence components and phase angles: id 3505 plus the address's offset from 0x4294.
    for (int id = 3505; id <= 3525; ++id)
        QCOMPARE(map.value(id).address, 0x4294 + (id - 3505));
    const char *seq[] = {"POS", "NEG", "ZERO"};
    const char *qty[] = {"UA", "IA"};
    const char *part[] = {"R", "I"};
    // The parts change fastest, then the sequence, then the quantity. SEQ_NEG_IA_I has x = 1, s =
    // 1 and p = 1, hence 0x4294 + 6 + 2 + 1 = 0x429D.
    for (int x = 0; x < 2; ++x)
        for (int s = 0; s < 3; ++s)
            for (int p = 0; p < 2; ++p) {
                const int id = idOf(QStringLiteral("SEQ_%1_%2_%3").arg(seq[s], qty[x], part[p]));
                QCOMPARE(map.value(id).address, 0x4294 + 6 * x + 2 * s + p);
            }
}

// Recomputes the time-of-use readings, the schedules and the alternative weekends from their
// indices, and finally makes sure that the settings have their address range to themselves.
void TestVantrelXRegisterMap::touFormulas()
{
    const RegisterMap &map = vantrelXV3RegisterMap();
    const char *tariffs[] = {"SHARP", "PEAK", "VALLEY", "NORMAL", "TOTAL"};
    // The order matters: energy sets use the first five names, demand sets all eight.
    const char *quantities[] = {"EP_IMP", "EP_EXP", "EQ_IMP", "EQ_EXP", "ES", "IA", "IB", "IC"};
    struct Set
    {
        const char *code;
        int firstId;
        int base;
        bool demand;
    };
    // Each set starts where the ids of the one before it end: an energy set has 5 * 5 = 25 keys
    // and a demand set 5 * 8 = 40, as in 1933 + 25 = 1958 and 2033 + 40 = 2073.
    const Set sets[] = {{"CA", 1933, 0x7200, false}, {"PA", 1958, 0x7232, false}, {"CI", 1983, 0x7300, false},
                        {"PI", 2008, 0x7332, false}, {"C", 2033, 0x7500, true},   {"P", 2073, 0x7600, true}};
    for (const Set &set : sets) {
        const int perTariff = set.demand ? 8 : 5;
        for (int t = 0; t < 5; ++t)
            for (int q = 0; q < perTariff; ++q) {
                const QString key = set.demand
                    ? QStringLiteral("TOU_%1_%2_%3_DMD_1S").arg(set.code, quantities[q], tariffs[t])
                    : QStringLiteral("TOU_%1_%2_%3_1S").arg(set.code, quantities[q], tariffs[t]);
                const int id = idOf(key);
                // The quantity changes fastest and the tariff slowest. TOU_PI_EQ_EXP_VALLEY_1S has
                // t = 2 and q = 3, so its id is 2008 + 13 = 2021 and its address 0x7332 + 2 * 13 =
                // 0x734C. A demand entry takes four registers instead of two.
                QCOMPARE(id, set.firstId + perTariff * t + q);
                const RegisterDefinition d = map.value(id);
                QCOMPARE(d.address, set.base + (set.demand ? 4 : 2) * (perTariff * t + q));
                QCOMPARE(d.count, set.demand ? 4 : 2);
                QCOMPARE(d.dataType, set.demand ? 23 : 18);
            }
    }
    // Schedule s, segment g: time at 0x7844 + 42(s-1) + 3(g-1), tariff two registers on.
    for (int s = 1; s <= 14; ++s)
        for (int g = 1; g <= 14; ++g) {
            const int time = idOf(QStringLiteral("TOU_SCHEDULE_%1_%2_TIME").arg(s).arg(g));
            const int tariff = idOf(QStringLiteral("TOU_SCHEDULE_%1_%2_TARIFF").arg(s).arg(g));
            // A segment has two keys but three registers, since the time fills two, so the steps
            // are 28 ids and 42 registers per schedule. Schedule 8, segment 5 has its time at id
            // 1195 and 0x7976, and its tariff at id 1196 and 0x7978.
            QCOMPARE(time, 991 + 28 * (s - 1) + 2 * (g - 1));
            QCOMPARE(tariff, time + 1);
            QCOMPARE(map.value(time).address, 0x7844 + 42 * (s - 1) + 3 * (g - 1));
            QCOMPARE(map.value(tariff).address, map.value(time).address + 2);
        }
    // Alternative weekends: eight one-register values per year segment, Sunday first.
    const char *days[] = {"WEEKEND_SETTING", "SUN_SCHEDULE", "MON_SCHEDULE", "TUE_SCHEDULE",
                          "WED_SCHEDULE",    "THU_SCHEDULE", "FRI_SCHEDULE", "SAT_SCHEDULE"};
    for (int y = 1; y <= 12; ++y)
        for (int i = 0; i < 8; ++i) {
            const int id = idOf(QStringLiteral("TOU_YEAR_%1_%2").arg(y).arg(days[i]));
            // Year 5 and WED_SCHEDULE, i = 4, give the id 1444 + 32 + 4 = 1480 and the address
            // 0x7F01 + 36 = 0x7F25.
            QCOMPARE(id, 1444 + 8 * (y - 1) + i);
            QCOMPARE(map.value(id).address, 0x7F01 + 8 * (y - 1) + i);
        }
    // Nothing else lies in 0x7700-0x7FFF, and no two keys of the settings share a register.
    QSet<int> starts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const bool inside = it.value().readFunctionCode == 3 && it.value().address >= 0x7700
            && it.value().address <= 0x7FFF;
        // An equality of two conditions, so it works both ways: a settings key must lie inside the
        // range, and any other key must lie outside it.
        QCOMPARE(inside, it.key() >= 939 && it.key() <= 1539);
        if (inside) {
            QVERIFY(!starts.contains(it.value().address));
            starts.insert(it.value().address);
        }
    }
}

// Checks that the four data logs follow one layout with different bases, then adds up register
// counts to show that the block keys cover their single keys.
void TestVantrelXRegisterMap::dataLogLayout()
{
    const RegisterMap &map = vantrelXV3RegisterMap();
    struct Log
    {
        // n is the log number in the key names, S the first settings register, R the first
        // register of the record information, B the id of the first key and m the number of SET
        // registers.
        int n, S, R, B, m;
    };
    // Logs 1 to 3 have 114 SET registers and 128 keys each, so their first ids are 128 apart. Log
    // 4 has 38 and starts at 881, after the keys that logs 1 to 3 share, such as
    // LOG123_READ_WINDOW with id 880.
    const Log logs[] = {{1, 0x1100, 0x6100, 491, 114},
                        {2, 0x11C0, 0x6200, 619, 114},
                        {3, 0x1280, 0x6300, 747, 114},
                        {4, 0x1500, 0x6500, 881, 38}};
    for (const Log &log : logs) {
        // Both lambdas take the part of the name behind the log number, so the same checks serve
        // all four logs.
        auto key = [&](const char *field) { return idOf(QStringLiteral("LOG%1_%2").arg(log.n).arg(field)); };
        auto def = [&](const char *field) { return map.value(key(field)); };
        QCOMPARE(key("REG"), log.B);
        QCOMPARE(key("SEC"), log.B + 1);
        // REG and SEC are two keys on one register, which is why the ids below run one ahead of
        // the addresses.
        QCOMPARE(def("REG").address, log.S);
        QCOMPARE(def("SEC").address, log.S);
        QCOMPARE(def("INTERVAL").address, log.S + 1);
        for (int k = 1; k <= log.m; ++k) {
            const int id = idOf(QStringLiteral("LOG%1_SET_%2").arg(log.n).arg(k));
            // REG, SEC and INTERVAL take the first three ids but just two registers. For log 1,
            // SET_1 therefore has the id 494 and the address 0x1102.
            QCOMPARE(id, log.B + 2 + k);
            QCOMPARE(map.value(id).address, log.S + 1 + k);
        }
        QCOMPARE(key("MODE"), log.B + 3 + log.m);
        // The offset 0xB2 does not depend on m. In log 4 the SET registers end at 0x1527, and MODE
        // still sits at 0x15B2, so the stretch between them is not part of either block write.
        QCOMPARE(def("MODE").address, log.S + 0xB2);
        QCOMPARE(def("START_TIME").address, log.S + 0xB3);
        QCOMPARE(def("END_TIME").address, log.S + 0xB6);
        QCOMPARE(def("CLEAR").address, log.S + 0xB9);
        QCOMPARE(key("MAX_RECORD"), log.B + 7 + log.m);
        QCOMPARE(def("MAX_RECORD").address, log.R);
        QCOMPARE(def("USED_RECORD").address, log.R + 2);
        QCOMPARE(def("RECORD_SIZE").address, log.R + 4);
        QCOMPARE(def("FIRST_TIME").address, log.R + 6);
        QCOMPARE(def("LAST_TIME").address, log.R + 9);
        QCOMPARE(def("FIRST_TIME").count, 3);
        QCOMPARE(def("FIRST_TIME").dataType, 32);
        QCOMPARE(key("WRITE_ALL_2"), log.B + 13 + log.m);
        QCOMPARE(def("WRITE_ALL_1").address, log.S);
        // The first block covers the shared REG and SEC register, INTERVAL and the SET registers:
        // 116 registers for logs 1 to 3 and 40 for log 4.
        QCOMPARE(def("WRITE_ALL_1").count, log.m + 2);
        QCOMPARE(def("WRITE_ALL_2").address, log.S + 0xB2);
        // The second block is MODE with one register and the start and end times with three each.
        // CLEAR follows directly at 0xB9 and stays outside, so writing the block does not touch
        // it.
        QCOMPARE(def("WRITE_ALL_2").count, 7);
    }
    // The write-all key spans exactly the single keys it overlays.
    int sum = 0;
    // The ids 491 to 607 are REG, SEC, INTERVAL and the 114 SET keys. SEC is skipped because it
    // names the same register as REG and would be counted twice; what remains adds up to 116.
    for (int id = 491; id <= 607; ++id)
        if (id != idOf("LOG1_SEC"))
            sum += map.value(id).count;
    QCOMPARE(sum, map.value(idOf("LOG1_WRITE_ALL_1")).count);
    // The event window holds exactly the 50 record fields.
    sum = 0;
    // Ten records of 4 + 1 + 1 + 1 + 1 registers make 80.
    for (int id = 3982; id <= 4031; ++id)
        sum += map.value(id).count;
    QCOMPARE(sum, map.value(idOf("EVENT_READ_WINDOW")).count);
    // The dual-source window holds exactly the 45 record fields.
    sum = 0;
    // Five records of 17 registers, a time of three, two single registers and six energies of two,
    // make 85.
    for (int id = 3459; id <= 3503; ++id)
        sum += map.value(id).count;
    QCOMPARE(sum, map.value(idOf("DUAL_READ_ALL")).count);
}

// Compares the maximum and minimum entries before and after the 6.15 replacements, using 6.13 as
// the last map with the old places. It checks addresses, lengths and types pair by pair, and then
// the use of the registers as a whole.
void TestVantrelXRegisterMap::maxMinMoveFrom615()
{
    const RegisterMap before = effectiveMap("6.13");
    const RegisterMap after = effectiveMap("6.15");
    // Pair k: value at 0x5000 + 8k (two registers), time at 0x5002 + 8k (six registers).
    for (int k = 0; k <= 52; ++k) {
        // Values have even offsets from 3614 and their times follow directly. The last pair, k =
        // 52, is 3718 at 0x51A0 and 3719 at 0x51A2.
        const int value = 3614 + 2 * k, time = value + 1;
        QCOMPARE(after.value(value).address, 0x5000 + 8 * k);
        QCOMPARE(after.value(value).count, 2);
        QCOMPARE(after.value(time).address, 0x5002 + 8 * k);
        QCOMPARE(after.value(time).count, 6);
        QCOMPARE(after.value(time).dataType, 29);
        // The old value took one register with a time of six directly behind it, hence the step of
        // 7 in the old addresses; the new value takes two, hence 8.
        QCOMPARE(before.value(value).count, 1);
        QCOMPARE(before.value(time).address, before.value(value).address + 1);
        // The type follows the quantity: 12, 13 and 14 become 3, 6, 7 or 8.
        const QString key = RegisterKeys::name(vantrelX, value);
        const int oldType = before.value(value).dataType, newType = after.value(value).dataType;
        if (key.startsWith("THD_"))
            QVERIFY(oldType == 13 && newType == 6);
        else if (key.startsWith("UV_") || key.startsWith("UI_"))
            QVERIFY(oldType == 12 && newType == 8);
        else if (QRegularExpression("^(P|Q|S|P_DMD|Q_DMD|S_DMD)_M").match(key).hasMatch())
            QVERIFY(oldType == 14 && newType == 7);
        else
            QVERIFY((oldType == 12 || oldType == 13 || oldType == 14) && newType == 3);
    }
    // Before: maxima at 0x4136 + 7q, demand-current maxima at 0x4606 + 7d, minima at 0x41E5 + 7q.
    for (int q = 0; q < 25; ++q) {
        QCOMPARE(before.value(3614 + 2 * q).address, 0x4136 + 7 * q);
        QCOMPARE(before.value(3670 + 2 * q).address, 0x41E5 + 7 * q);
    }
    for (int d = 0; d < 3; ++d)
        QCOMPARE(before.value(3664 + 2 * d).address, 0x4606 + 7 * d);
    // After: nothing is read from the old stretches; the new ones are filled without gap or overlap.
    QVector<int> owner(0x5548 - 0x5000, -1);
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const RegisterDefinition &d = it.value();
        // Coils and discrete inputs are numbered separately, so their addresses say nothing about
        // holding registers.
        if (d.readFunctionCode != 3)
            continue;
        // Two spans overlap when each starts no later than the other ends. Testing this for every
        // entry, not just for the moved ones, also catches a wide block that merely reaches into
        // an old stretch.
        QVERIFY(!(d.address <= 0x4293 && d.address + d.count - 1 >= 0x4136));
        QVERIFY(!(d.address <= 0x461A && d.address + d.count - 1 >= 0x4606));
        if (it.key() >= 3614 && it.key() <= 3873) {
            for (int a = d.address; a < d.address + d.count; ++a) {
                // This has to come before the slot is used: QVERIFY leaves the test when it fails,
                // so an address outside the range is not used as an index.
                QVERIFY(a >= 0x5000 && a <= 0x5547);
                // A slot that is already taken means that two entries overlap.
                QCOMPARE(owner[a - 0x5000], -1);
                owner[a - 0x5000] = it.key();
            }
        }
    }
    // Two stretches are checked: 53 pairs of eight registers up to 0x51A7 and 77 pairs from
    // 0x52E0. The registers between them are left out because entries outside this id range, such
    // as THD_IN_K_IIC_3S at 0x5241, lie there.
    for (int a = 0x5000; a <= 0x51A7; ++a)
        QVERIFY(owner[a - 0x5000] >= 0);
    for (int a = 0x52E0; a <= 0x5547; ++a)
        QVERIFY(owner[a - 0x5000] >= 0);
}

void TestVantrelXRegisterMap::sharedRegisters()
{
    // How many addresses start more than one entry, per address space. The tables give
    // 50 addresses (211 entries) in the base map and 53 (221) in the full map.
    auto multiStarts = [](const RegisterMap &map, int &entries) {
        QMap<QPair<int, int>, int> starts;
        for (const RegisterDefinition &d : map)
            ++starts[qMakePair(d.readFunctionCode, d.address)];
        int addresses = 0;
        // Reset on each call, because the same variable is passed in for both maps.
        entries = 0;
        for (int n : starts)
            if (n > 1) {
                ++addresses;
                entries += n;
            }
        return addresses;
    };
    int entries = 0;
    QCOMPARE(multiStarts(vantrelXV3RegisterMap(), entries), 50);
    QCOMPARE(entries, 211);
    // The patches add three shared addresses and ten entries on them. One is 0x1022, where CT_N1
    // joins CT41.
    QCOMPARE(multiStarts(effectiveMap("6.15"), entries), 53);
    QCOMPARE(entries, 221);

    // Pairs of entries with different start addresses whose spans overlap (block keys,
    // windows over record fields, the module version pairs).
    const QVector<RegisterDefinition> defs = vantrelXV3RegisterMap().values().toVector();
    // Compares each pair of base entries once, close to six million pairs. Equal start addresses
    // are excluded because they were counted above. IO11_HARDWARE at 0xF00A and IO11_SOFTWARE at
    // 0xF00B, two registers each, are one such overlap.
    int overlaps = 0;
    for (int i = 0; i < defs.size(); ++i)
        for (int j = i + 1; j < defs.size(); ++j) {
            const RegisterDefinition &a = defs[i], &b = defs[j];
            if (a.readFunctionCode == b.readFunctionCode && a.address != b.address && a.address < b.address + b.count
                && b.address < a.address + a.count)
                ++overlaps;
        }
    QCOMPARE(overlaps, 530);

    // Keys that name one register have equal definitions, but for VESKOR_CT2 (read only)
    // and the clock's two conversions.
    const RegisterMap &map = vantrelXV3RegisterMap();
    // For keys that fill the bits of one register, such as ALARM_1_AND_BIT and ALARM_8_AND_BIT,
    // equal definitions mean that the bit cannot be told from the definition; it has to be known
    // from the key.
    const QVector<QPair<const char *, const char *>> twins = {{"VESKOR_SERIAL_NUMBER", "SERIAL_NUMBER"},
                                                              {"VESKOR_MODEL_INITIAL", "MODEL_INITIAL"},
                                                              {"VESKOR_MODEL_NAME", "MODEL_NAME"},
                                                              {"VESKOR_CT_NUMBER", "CT_FLAG"},
                                                              {"VESKOR_CT2_SPEC", "CT2_SPEC"},
                                                              {"IO11_SWITCH", "IO12_SWITCH"},
                                                              {"IO31_SWITCH", "IO32_SWITCH"},
                                                              {"IO11_RO1", "IO11_RO1_CONTROL"},
                                                              {"SEAL_RUNTIME", "SEAL_COMM2"},
                                                              {"IO11_STATUS", "IO32_STATUS"},
                                                              {"LOG1_REG", "LOG1_SEC"},
                                                              {"LOG123_READ_STATUS", "LOG123_READ_NUMBER"},
                                                              {"WAVE_DI111_TRIGGER", "WAVE_DI116_TRIGGER"},
                                                              {"ALARM_1_AND_BIT", "ALARM_8_AND_BIT"}};
    for (const auto &t : twins)
        QCOMPARE(map.value(idOf(t.first)), map.value(idOf(t.second)));
    RegisterDefinition ct2 = map.value(idOf("CT2"));
    // Changing the one field that may differ in a copy and comparing the whole definition pins all
    // the other fields as equal.
    ct2.writeFunctionCode = 0;
    QCOMPARE(map.value(idOf("VESKOR_CT2")), ct2);
    // The two clock keys share their span and differ only in type.
    RegisterDefinition clock = map.value(idOf("METER_TIME"));
    clock.dataType = 36;
    QCOMPARE(map.value(idOf("METER_WRITE_TIME")), clock);
}

// Loading has to start from the base map each time. If a second load built on the first result or
// gathered entries, the two maps would differ.
void TestVantrelXRegisterMap::patchesApplyIdempotently()
{
    Meter meter;
    meter.setModel(vantrelX);
    QCOMPARE(meter.checkFirmwareVersion("6.15").code, 0);
    meter.loadRegisterMap();
    // A copy is kept, since the next load changes the meter's own map.
    const RegisterMap once = meter.registerMap();
    meter.loadRegisterMap();
    QCOMPARE(meter.registerMap(), once);
    // Below the minimum the version is refused and no patch is applied.
    Meter old;
    old.setModel(vantrelX);
    QCOMPARE(old.checkFirmwareVersion("6.05").code, 1);
    // Loads the base map alone, without an accepted version. Id 68 comes with 6.08, so asking for
    // its definition must give a default one.
    old.loadBaseRegisterMap();
    QCOMPARE(old.registerMap().size(), 3443);
    QCOMPARE(old.registerDefinition(68), RegisterDefinition());
}

// Creates an application without a GUI, so the test runs without a display. The moc include that
// follows is needed because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestVantrelXRegisterMap)
#include "tst_vantrelxregistermap.moc"
