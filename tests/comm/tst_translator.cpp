/*
 * Checks Translator in both directions: register words to the value shown for a data type code,
 * and a typed value back to words. Most tests are tables whose row names begin with the code.
 * Decode rows go through the word path and the register-text path, and encode rows compare the
 * returned flag together with the whole word buffer. The round-trip and scaled-type tests feed the
 * words of encodeValue to decodeRegisters. The scaled-type test also takes its bounds and decimals
 * from RegisterRule, so a change to the rule or to either direction of the codec shows up as a
 * disagreement.
 */
#include "comm/Translator.h"
#include "entry/RegisterRule.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Words = QVector<quint16>;
// Test tables hold their cells by meta type, so the word vector is declared as one for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(Words)

// Decoding and encoding by data type, from the register words a meter sends.
class TestTranslator : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its _data slot by name and runs it once per row. A slot without
    // such a partner runs once.
    void decodeRegisters_data();
    void decodeRegisters();
    void decodeRegistersAtOffset();
    void decodeBits();
    void encodeValue_data();
    void encodeValue();
    void encodeRoundTrip_data();
    void encodeRoundTrip();
    void scaledTypesWrittenAsTyped_data();
    void scaledTypesWrittenAsTyped();
    void numericRanges_data();
    void numericRanges();

private:
    // One object serves all rows and tests, and nothing resets it between them: a case must pass
    // its whole input as arguments.
    Translator translator;
};

// A plain QVariant(char(76)) would promote the character to int. fromValue keeps the char type,
// which compareVariant checks before the value.
static QVariant asChar(int code) { return QVariant::fromValue(char(code)); }

// The C++ type of the expected cell is part of the expectation: QVariant(0.0) asks for a double,
// QVariant(0.001f) for a float and QVariant(0) for an int. Changing a literal's suffix changes
// what the row tests.
void TestTranslator::decodeRegisters_data()
{
    QTest::addColumn<Words>("words");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QVariant>("expected");

    const float inf = std::numeric_limits<float>::infinity();
    // Two characters per word, high byte first: 4F 4B 31 gives "OK1", and the closing 00 adds
    // nothing.
    QTest::newRow("0 string") << Words{0x4F4B, 0x3100} << 0 << QVariant("OK1");
    // Words that are all zero give the placeholder text, not an empty string.
    QTest::newRow("0 all zero") << Words{0, 0} << 0 << QVariant("N/A");
    QTest::newRow("0 zero bytes skipped low") << Words{0x004F, 0x004B} << 0 << QVariant("OK");
    QTest::newRow("0 zero bytes skipped high") << Words{0x4F00, 0x4B00} << 0 << QVariant("OK");
    QTest::newRow("1 one word") << Words{0x1234} << 1 << QVariant(4660);
    QTest::newRow("1 one word never negative") << Words{0xFFFF} << 1 << QVariant(65535);
    // The first word is the high half: 1 * 65536 + 34464 = 100000.
    QTest::newRow("1 two words high first") << Words{0x0001, 0x86A0} << 1 << QVariant(100000);
    QTest::newRow("1 largest") << Words{0x7FFF, 0xFFFF} << 1 << QVariant(2147483647);
    // 0x80000000 is one above the largest signed 32-bit number, so the result is 0, still as an
    // int, and not a negative number.
    QTest::newRow("1 overflow 8000") << Words{0x8000, 0x0000} << 1 << QVariant(0);
    QTest::newRow("1 overflow FFFF") << Words{0xFFFF, 0xFFFF} << 1 << QVariant(0);
    // Three words are read as one number, here 4294967296, and fall under the same overflow rule.
    QTest::newRow("1 overflow three words") << Words{0x0001, 0x0000, 0x0000} << 1 << QVariant(0);
    // Integers the meter scales by 10, 100 or 1000 decode in double precision: the
    // quotient is the nearest double to the decimal the meter means, to its last digit.
    QTest::newRow("2 tenths") << Words{0x04D2} << 2 << QVariant(123.4);
    QTest::newRow("2 FFFF") << Words{0xFFFF} << 2 << QVariant(6553.5);
    QTest::newRow("2 large") << Words{0x7FFF, 0xFFFF} << 2 << QVariant(214748364.7);
    // 0x3A83126F is 0.001f, and an exponent one lower makes this 0.0005. Magnitudes below 0.001
    // collapse to 0.0, and the result then is a double where other values of this code stay float.
    QTest::newRow("3 below 0.001 is double") << Words{0x3A03, 0x126F} << 3 << QVariant(0.0);
    QTest::newRow("3 nan") << Words{0x7FC0, 0x0000} << 3 << QVariant(0.0);
    QTest::newRow("3 infinity") << Words{0x7F80, 0x0000} << 3 << QVariant(inf);
    QTest::newRow("3 just above 0.001") << Words{0x3A83, 0x126F} << 3 << QVariant(0.001f);
    // The threshold looks at the magnitude: a negative value of the same size as the row above is
    // kept.
    QTest::newRow("3 -0.001") << Words{0xBA83, 0x126F} << 3 << QVariant(-0.001f);
    QTest::newRow("4 as 3") << Words{0x4366, 0x8000} << 4 << QVariant(230.5f);
    // 0x42480000 is 50.0, and a hundredth of it is 0.5. The rows for codes 7 and 8 scale the same
    // 50.0 to 0.05 and 5000.
    QTest::newRow("6 hundredth") << Words{0x4248, 0x0000} << 6 << QVariant(0.5f);
    QTest::newRow("6 1.0") << Words{0x3F80, 0x0000} << 6 << QVariant(0.01f);
    // The raw float is 0.01, above the threshold, but its hundredth is 0.0001. The cut to 0.0
    // therefore applies after the division.
    QTest::newRow("6 quotient below rule") << Words{0x3C23, 0xD70A} << 6 << QVariant(0.0);
    QTest::newRow("7 thousandth") << Words{0x4248, 0x0000} << 7 << QVariant(0.05f);
    QTest::newRow("8 times 100") << Words{0x4248, 0x0000} << 8 << QVariant(5000.0f);
    // 0x42980000 is 76.0, and the number becomes the character code.
    QTest::newRow("9 char") << Words{0x4298, 0x0000} << 9 << asChar(76);
    QTest::newRow("9 zero") << Words{0, 0} << 9 << QVariant("N/A");
    // Negative zero equals zero as a number, yet its first word is not 0, so it gives character 0
    // and not "N/A". The placeholder depends on the words, not on the decoded number.
    QTest::newRow("9 negative zero") << Words{0x8000, 0x0000} << 9 << asChar(0);
    QTest::newRow("9 nan") << Words{0x7FC0, 0x0000} << 9 << asChar(0);
    QTest::newRow("10 as 0") << Words{0x4F4B} << 10 << QVariant("OK");
    // One word read as signed 16 bits: 0xFFFE is 65534 - 65536 = -2, given as a double.
    QTest::newRow("11 signed") << Words{0xFFFE} << 11 << QVariant(-2.0);
    QTest::newRow("11 7FFF") << Words{0x7FFF} << 11 << QVariant(32767.0);
    QTest::newRow("11 zero") << Words{0x0000} << 11 << QVariant(0.0);
    QTest::newRow("12 signed tenths") << Words{0xFFFE} << 12 << QVariant(-0.2);
    QTest::newRow("12 8000") << Words{0x8000} << 12 << QVariant(-3276.8);
    QTest::newRow("13") << Words{0x04D2} << 13 << QVariant(12.34);
    QTest::newRow("14") << Words{0x04D2} << 14 << QVariant(1.234);
    // The words make 65536, more than a signed 16-bit register holds, so the result is 0.0 and not
    // the low word alone.
    QTest::newRow("14 overflow two words") << Words{0x0001, 0x0000} << 14 << QVariant(0.0);
    QTest::newRow("15 signed 32") << Words{0xFFFF, 0xFFFE} << 15 << QVariant(-2.0);
    QTest::newRow("15 most negative") << Words{0x8000, 0x0000} << 15 << QVariant(-2147483648.0);
    // 0x015D7D39 is 22904121, odd and above 2^24. Single precision steps by 2 there and would give
    // 22904120, so this row fails if a float slips into the path.
    QTest::newRow("15 every digit") << Words{0x015D, 0x7D39} << 15 << QVariant(22904121.0);
    QTest::newRow("16") << Words{0x0001, 0x86A0} << 16 << QVariant(10000.0);
    QTest::newRow("16 every digit") << Words{0x015D, 0x7D39} << 16 << QVariant(2290412.1);
    QTest::newRow("17") << Words{0x0001, 0x86A0} << 17 << QVariant(1000.0);
    QTest::newRow("17 every digit") << Words{0x015D, 0x7D39} << 17 << QVariant(229041.21);
    QTest::newRow("18") << Words{0x0001, 0x86A0} << 18 << QVariant(100.0);
    // Energy counters: 22904120 thousandths are 22904.120, never 22904.119.
    QTest::newRow("18 counter") << Words{0x015D, 0x7D38} << 18 << QVariant(22904.12);
    QTest::newRow("18 counter odd") << Words{0x014F, 0xB097} << 18 << QVariant(21999.767);
    // The two's complement of the counter above: 0xFEA282C8 is -22904120 thousandths.
    QTest::newRow("18 negative") << Words{0xFEA2, 0x82C8} << 18 << QVariant(-22904.12);
    QTest::newRow("18 largest") << Words{0x7FFF, 0xFFFF} << 18 << QVariant(2147483.647);
    // The characters "1234" give the first one, a point, then the next two; the fourth is dropped.
    QTest::newRow("19") << Words{0x3132, 0x3334} << 19 << QVariant("1.23");
    // The point is written even when no characters follow it.
    QTest::newRow("19 short") << Words{0x3100, 0x0000} << 19 << QVariant("1.");
    QTest::newRow("19 empty") << Words{0, 0} << 19 << QVariant("N/A");
    // Here the last three characters count: "1234" loses its first one and gives "2.34", while the
    // two characters of the next row are both kept.
    QTest::newRow("20") << Words{0x3132, 0x3334} << 20 << QVariant("2.34");
    QTest::newRow("20 short") << Words{0x3132, 0x0000} << 20 << QVariant("1.2");
    QTest::newRow("21") << Words{0x0001, 0x0005} << 21 << QVariant("1.05");
    // A lone word serves as both parts: 5 before the point and, padded to two digits, 05 after it.
    QTest::newRow("21 one word") << Words{0x0005} << 21 << QVariant("5.05");
    // Each byte is one part of the address, padded to three digits: C0 00 02 01 is 192, 0, 2, 1.
    QTest::newRow("22") << Words{0xC000, 0x0201} << 22 << QVariant("192.000.002.001");
    // The parts of a word that is not there read as 000.
    QTest::newRow("22 one word") << Words{0xC000} << 22 << QVariant("192.000.000.000");
    // The first word is a value in thousandths, 1234 as 1.234. The other three hold the time as
    // one byte per field: 0x1707 is year 23 and month 7, 0x120C day 18 and hour 12, 0x2238 minute
    // 34 and second 56.
    QTest::newRow("23") << Words{0x04D2, 0x1707, 0x120C, 0x2238} << 23 << QVariant("1.234 * 2023-07-18 12:34:56");
    QTest::newRow("24") << Words{7, 18, 12, 34} << 24 << QVariant("07-18 12:34");
    // Two digits are the least width, not a limit: 2023 is written whole.
    QTest::newRow("24 wide") << Words{2023, 1, 1, 0} << 24 << QVariant("2023-01 01:00");
    QTest::newRow("25") << Words{7, 18} << 25 << QVariant("07-18");
    QTest::newRow("26") << Words{12, 34} << 26 << QVariant("12:34");
    QTest::newRow("27") << Words{18, 12, 34, 56} << 27 << QVariant("18 12:34:56");
    // The words are ASCII digits, "230718". The century is put in front and a dash after each
    // pair, so the short row below ends in a dash.
    QTest::newRow("28") << Words{0x3233, 0x3037, 0x3138} << 28 << QVariant("2023-07-18");
    QTest::newRow("28 short") << Words{0x3233, 0x3037, 0x0000} << 28 << QVariant("2023-07-");
    QTest::newRow("29") << Words{23, 7, 18, 12, 34, 56} << 29 << QVariant("23-07-18 12:34:56");
    QTest::newRow("30") << Words{23, 7, 18, 12, 34, 56, 789} << 30 << QVariant("23-07-18 12:34:56:789");
    // Milliseconds keep three digits, as the other fields keep two.
    QTest::newRow("30 80 ms") << Words{23, 7, 18, 12, 16, 41, 80} << 30 << QVariant("23-07-18 12:16:41:080");
    QTest::newRow("30 0 ms") << Words{23, 7, 18, 7, 30, 0, 0} << 30 << QVariant("23-07-18 07:30:00:000");
    // Packed bytes as in code 32, then the milliseconds as a whole word: 0x0315 is 789.
    QTest::newRow("31") << Words{0x1707, 0x120C, 0x2238, 0x0315} << 31 << QVariant("2023-07-18 12:34:56:789");
    QTest::newRow("31 40 ms") << Words{0x1707, 0x1207, 0x1E00, 0x0028} << 31 << QVariant("2023-07-18 07:30:00:040");
    QTest::newRow("31 5 ms") << Words{0x1707, 0x120C, 0x1029, 0x0005} << 31 << QVariant("2023-07-18 12:16:41:005");
    QTest::newRow("32") << Words{0x1707, 0x120C, 0x2238} << 32 << QVariant("2023-07-18 12:34:56");
    // The weekday comes first in the registers and last in the text: 2 is Tuesday. A number
    // without a name, such as 7 below, leaves the text ending after the comma and space.
    QTest::newRow("33") << Words{2, 2023, 7, 18, 12, 34, 56} << 33 << QVariant("2023-07-18 12:34:56, Tuesday");
    QTest::newRow("33 bad weekday") << Words{7, 2023, 7, 18, 12, 34, 56} << 33 << QVariant("2023-07-18 12:34:56, ");
    QTest::newRow("34") << Words{0x0005} << 34 << QVariant("0000000000000101");
    // The number overflows to 0 before it is written in base 2, but the width still follows the
    // word count: 2 * 16 = 32 digits.
    QTest::newRow("34 overflow") << Words{0x8000, 0x0000} << 34 << QVariant(QString(32, '0'));
    // No words: the value 0 in base 2, padded to no width.
    QTest::newRow("34 count 0") << Words{} << 34 << QVariant("0");
    QTest::newRow("35 count 0") << Words{} << 35 << QVariant("0");
    QTest::newRow("36") << Words{0x00CD, 0x1234} << 36 << QVariant("00CD1234");
    // Four hex digits per word, joined without passing through a number: three words do not
    // overflow as they do for code 1.
    QTest::newRow("36 upper case") << Words{0xFACE, 0x0000, 0x0001} << 36 << QVariant("FACE00000001");
    // Codes on either side of the known ones, 37 and -1, decode as text like code 0, including its
    // "N/A".
    QTest::newRow("37 as 0") << Words{0x4F4B} << 37 << QVariant("OK");
    QTest::newRow("-1 as 0") << Words{0, 0} << -1 << QVariant("N/A");
}

// Compares type first, then value by type. A failing check returns from this helper only, so the
// caller goes on to its next comparison even though the test is already marked as failed.
static void compareVariant(const QVariant &actual, const QVariant &expected)
{
    // Without this check an int 0 and a double 0.0 could pass for one another, and the rows that
    // tell float from double would prove nothing.
    QCOMPARE(actual.userType(), expected.userType());
    if (expected.userType() == QMetaType::Float) {
        QCOMPARE(actual.toFloat(), expected.toFloat());
    } else if (expected.userType() == QMetaType::Double) {
        // Exactly, and as the screen writes it: QCOMPARE of doubles would forgive the last digits.
        QVERIFY2(actual.toDouble() == expected.toDouble(),
                 qPrintable(QString::number(actual.toDouble(), 'g', 17)
                            + " != " + QString::number(expected.toDouble(), 'g', 17)));
        // Three decimals are the finest any scaled integer code has, so this shows a thousandth
        // lost on the way to text, such as 22904.119 for 22904.120.
        QCOMPARE(QString::number(actual.toDouble(), 'f', 3), QString::number(expected.toDouble(), 'f', 3));
    } else
        QCOMPARE(actual, expected);
}

void TestTranslator::decodeRegisters()
{
    QFETCH(Words, words);
    QFETCH(int, dataType);
    QFETCH(QVariant, expected);
    // The arguments after the words are count, data type and offset; 999 stands for no offset.
    compareVariant(translator.decodeRegisters(words.constData(), words.size(), dataType, 999), expected);
    // The direct path from words and the register-text path agree.
    compareVariant(
        translator.decodeValue(Translator::registerText(words.constData(), words.size()), words.size(), dataType),
        expected);
}

void TestTranslator::decodeRegistersAtOffset()
{
    // The 0xFFFF at both ends makes an offset that is one word off visible: it would read 6553.5
    // or 0 in place of 123.4.
    const Words block{0xFFFF, 0x0000, 0x04D2, 0xFFFF};
    compareVariant(translator.decodeRegisters(block.constData(), 1, 2, 2), QVariant(123.4));
    compareVariant(translator.decodeRegisters(block.constData(), 2, 36, 1), QVariant("000004D2"));
    // Offset 999 is the register's own start.
    compareVariant(translator.decodeRegisters(block.constData(), 1, 1, 999), QVariant(65535));
}

void TestTranslator::decodeBits()
{
    const quint8 bits[] = {0, 1, 0};
    // The last argument is the index into the bits: index 1 holds 1 and index 0 holds 0, both
    // returned as int.
    compareVariant(translator.decodeBits(bits, 1, 1, 1), QVariant(1));
    compareVariant(translator.decodeBits(bits, 1, 1, 0), QVariant(0));
    // With 0 as the third argument the result is an invalid QVariant, which a caller can tell
    // apart from a bit that is 0.
    QVERIFY(!translator.decodeBits(bits, 1, 0, 1).isValid());
}

// A row with encoded false expects all words 0 because encodeValue() hands over a zeroed buffer: a
// refusal must not leave a partly written register behind. A new refused row needs as many zeros
// as its count.
void TestTranslator::encodeValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("encoded");
    QTest::addColumn<Words>("expected");

    QTest::newRow("0 text") << QVariant("OK1") << 2 << 0 << true << Words{0x4F4B, 0x3100};
    // A text the register cannot hold as typed is refused whole, never cut or zeroed to fit.
    QTest::newRow("0 fills every word") << QVariant("MNOP") << 2 << 0 << true << Words{0x4D4E, 0x4F50};
    QTest::newRow("0 longer than count refused") << QVariant("MNOPQ") << 2 << 0 << false << Words{0, 0};
    // The byte left over in the word and the words after it are 0, which decoding skips, so the
    // text reads back without padding.
    QTest::newRow("0 odd short") << QVariant("M") << 2 << 0 << true << Words{0x4D00, 0x0000};
    // One Latin-1 character takes one byte: 0xE9 fits beside the "A". The euro sign of the next
    // row has no Latin-1 code.
    QTest::newRow("0 latin1 letter") << QVariant(QString("A") + QChar(0xE9)) << 1 << 0 << true << Words{0x41E9};
    QTest::newRow("0 outside latin1 refused") << QVariant(QString("A") + QChar(0x20AC)) << 1 << 0 << false << Words{0};
    QTest::newRow("0 empty clears") << QVariant(QString()) << 2 << 0 << true << Words{0, 0};
    // A NUL would read back as no character at all.
    QTest::newRow("0 NUL refused") << QVariant(QString("AB") + QChar(0) + QString("C")) << 2 << 0 << false
                                   << Words{0, 0};
    QTest::newRow("1 low 16 bits") << QVariant(4660) << 1 << 1 << true << Words{0x1234};
    QTest::newRow("1 two words high first") << QVariant(100000) << 2 << 1 << true << Words{0x0001, 0x86A0};
    // Text that reads as a number is accepted for a numeric code: "26" is 0x1A, in the low word.
    QTest::newRow("1 text two words") << QVariant("26") << 2 << 1 << true << Words{0x0000, 0x001A};
    QTest::newRow("2 one word") << QVariant(123.4) << 1 << 2 << true << Words{0x04D2};
    QTest::newRow("2 one word max") << QVariant(6553.5) << 1 << 2 << true << Words{0xFFFF};
    // 12.34 is 123.4 tenths, not a whole number of units, so it is refused and not rounded to
    // 12.3.
    QTest::newRow("2 one word not tenths") << QVariant(12.34) << 1 << 2 << false << Words{0};
    // 65536 tenths, one more than the word holds.
    QTest::newRow("2 one word above") << QVariant(6553.6) << 1 << 2 << false << Words{0};
    QTest::newRow("2 one word negative") << QVariant(-1.0) << 1 << 2 << false << Words{0};
    QTest::newRow("2 one word huge") << QVariant(100000.0) << 1 << 2 << false << Words{0};
    QTest::newRow("2 one word not a number") << QVariant("abc") << 1 << 2 << false << Words{0};
    QTest::newRow("2 two words") << QVariant(123.4) << 2 << 2 << true << Words{0x0000, 0x04D2};
    // A negative value would read back as 0.0, so it is refused like one that does not fit.
    QTest::newRow("2 two words negative") << QVariant(-0.5) << 2 << 2 << false << Words{0, 0};
    // Three thousand million tenths, above the 2147483647 that two words may carry.
    QTest::newRow("2 two words out of range") << QVariant(300000000.0) << 2 << 2 << false << Words{0, 0};
    QTest::newRow("2 two words out of range neg") << QVariant(-300000000.0) << 2 << 2 << false << Words{0, 0};
    QTest::newRow("2 three words") << QVariant(1.0) << 3 << 2 << false << Words{0, 0, 0};
    QTest::newRow("11") << QVariant(-2.0) << 1 << 11 << true << Words{0xFFFE};
    // A fraction would be written as another number: refused, as for the scaled codes.
    QTest::newRow("11 fraction") << QVariant(-2.7) << 1 << 11 << false << Words{0};
    QTest::newRow("11 32768") << QVariant(32768.0) << 1 << 11 << false << Words{0};
    QTest::newRow("11 text") << QVariant("abc") << 1 << 11 << false << Words{0};
    QTest::newRow("14") << QVariant(1.234) << 1 << 14 << true << Words{0x04D2};
    QTest::newRow("14 1.0") << QVariant(1.0) << 1 << 14 << true << Words{0x03E8};
    QTest::newRow("14 -0.001") << QVariant(-0.001) << 1 << 14 << true << Words{0xFFFF};
    // The nearest thousandth, never the one below that single precision would give.
    QTest::newRow("14 0.251") << QVariant(0.251) << 1 << 14 << true << Words{0x00FB};
    QTest::newRow("14 1.004") << QVariant(1.004) << 1 << 14 << true << Words{0x03EC};
    QTest::newRow("14 1.004 typed") << QVariant("1.004") << 1 << 14 << true << Words{0x03EC};
    // 0.251f widened to double is about 0.250999987. That is close enough to count as 251
    // thousandths, while 1.0045 in the next row lies halfway between two units and is refused.
    QTest::newRow("14 0.251 single precision") << QVariant(0.251f) << 1 << 14 << true << Words{0x00FB};
    QTest::newRow("14 between thousandths") << QVariant(1.0045) << 1 << 14 << false << Words{0};
    QTest::newRow("22") << QVariant("192.0.2.1") << 2 << 22 << true << Words{0xC000, 0x0201};
    // An address is four parts of one to three ASCII digits, 0 to 255: nothing else is
    // read as one, neither a missing nor a fifth part, nor digits of another script.
    QTest::newRow("22 five parts refused") << QVariant("1.2.3.4.5") << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 wide part") << QVariant("1.2.300.4") << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 first part 256") << QVariant("256.0.0.1") << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 three parts refused") << QVariant("10.0.0") << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 empty last part refused") << QVariant("192.168.001.") << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 empty middle part refused") << QVariant("192..1.2") << 2 << 22 << false << Words{0, 0};
    // Leading zeros do not mean octal: 051 is fifty-one, 0x33.
    QTest::newRow("22 padded") << QVariant("192.168.001.051") << 2 << 22 << true << Words{0xC0A8, 0x0133};
    // U+0661 is the Arabic-Indic digit one, a digit to Unicode-aware parsing but not an ASCII one.
    QTest::newRow("22 other script refused")
        << QVariant(QString::fromUtf8("192.168.\u0661.1")) << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 blank refused") << QVariant("...") << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 four digits refused") << QVariant("1.2.3.0004") << 2 << 22 << false << Words{0, 0};
    QTest::newRow("22 sign refused") << QVariant("1.2.3.+4") << 2 << 22 << false << Words{0, 0};
    // One field per word, in the order of the text; the separators are not stored.
    QTest::newRow("24") << QVariant("07-18 12:34") << 4 << 24 << true << Words{7, 18, 12, 34};
    // Every field two digits: one digit fewer would shift every field after it.
    QTest::newRow("24 one digit month refused") << QVariant("7-18 12:34") << 4 << 24 << false << Words{0, 0, 0, 0};
    QTest::newRow("24 digit too many refused") << QVariant("07-18 12:345") << 4 << 24 << false << Words{0, 0, 0, 0};
    QTest::newRow("25 letter refused") << QVariant("07-1x") << 2 << 25 << false << Words{0, 0};
    QTest::newRow("25") << QVariant("07-18") << 2 << 25 << true << Words{7, 18};
    QTest::newRow("26") << QVariant("12:34") << 2 << 26 << true << Words{12, 34};
    // Two fields need two words, and with a count of 1 the second would fall outside the register.
    QTest::newRow("26 short count refused") << QVariant("12:34") << 1 << 26 << false << Words{0};
    QTest::newRow("26 one digit refused") << QVariant("1:5") << 2 << 26 << false << Words{0, 0};
    QTest::newRow("27 letter refused") << QVariant("18 12:34:5a") << 4 << 27 << false << Words{0, 0, 0, 0};
    QTest::newRow("27") << QVariant("18 12:34:56") << 4 << 27 << true << Words{18, 12, 34, 56};
    // Only the register's own form, every field in its range.
    QTest::newRow("24 one-digit fields refused") << QVariant("1-2-31 23:59") << 4 << 24 << false << Words{0, 0, 0, 0};
    QTest::newRow("24 no such date refused") << QVariant("99-99 99:99") << 4 << 24 << false << Words{0, 0, 0, 0};
    QTest::newRow("26 no separator refused") << QVariant("1231") << 2 << 26 << false << Words{0, 0};
    QTest::newRow("26 no such time refused") << QVariant("25:61") << 2 << 26 << false << Words{0, 0};
    QTest::newRow("25 separator moved refused") << QVariant("071-8") << 2 << 25 << false << Words{0, 0};
    QTest::newRow("34") << QVariant("0000000000000101") << 1 << 34 << true << Words{0x0005};
    QTest::newRow("34 all ones") << QVariant("1111111111111111") << 1 << 34 << true << Words{0xFFFF};
    QTest::newRow("34 not binary refused") << QVariant("2") << 1 << 34 << false << Words{0};
    // Seventeen digits for one 16-bit word: refused, though cutting off the first would leave a
    // valid number.
    QTest::newRow("34 digit too many refused") << QVariant("10000000000000101") << 1 << 34 << false << Words{0};
    // Code 35 takes fewer digits than the word has bits and sets the low ones.
    QTest::newRow("35 short") << QVariant("101") << 1 << 35 << true << Words{0x0005};
    QTest::newRow("35 empty refused") << QVariant(QString()) << 1 << 35 << false << Words{0};
    QTest::newRow("36") << QVariant("00cd1234") << 2 << 36 << true << Words{0x00CD, 0x1234};
    // A last group of fewer than four digits would be laid into a word of its own and read
    // back as another text ("12345" as "12340005"): refused.
    QTest::newRow("36 short last group refused") << QVariant("12345") << 2 << 36 << false << Words{0, 0};
    QTest::newRow("36 seven digits refused") << QVariant("00CD123") << 2 << 36 << false << Words{0, 0};
    QTest::newRow("36 12ABC refused") << QVariant("12ABC") << 2 << 36 << false << Words{0, 0};
    // A complete group of four fills the first word, and the word with no group stays 0.
    QTest::newRow("36 fewer words") << QVariant("00CD") << 2 << 36 << true << Words{0x00CD, 0};
    QTest::newRow("36 not hex refused") << QVariant("zz12") << 1 << 36 << false << Words{0};
    QTest::newRow("36 fifth group refused")
        << QVariant("00010002000300040005") << 4 << 36 << false << Words{0, 0, 0, 0};
    QTest::newRow("36 digit too many refused") << QVariant("12345") << 1 << 36 << false << Words{0};
    QTest::newRow("36 full") << QVariant("0001000200030004") << 4 << 36 << true << Words{1, 2, 3, 4};

    // Every numeric code refuses what its register cannot hold: nothing is filled.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("1 u16 zero") << QVariant(0) << 1 << 1 << true << Words{0};
    QTest::newRow("1 u16 max") << QVariant(65535) << 1 << 1 << true << Words{0xFFFF};
    // 65536 is 0x10000, whose low 16 bits are 0: truncation would silently write 0.
    QTest::newRow("1 u16 65536") << QVariant(65536) << 1 << 1 << false << Words{0};
    QTest::newRow("1 u16 70000") << QVariant(70000) << 1 << 1 << false << Words{0};
    QTest::newRow("1 u16 70000 text") << QVariant("70000") << 1 << 1 << false << Words{0};
    QTest::newRow("1 u16 negative") << QVariant(-1) << 1 << 1 << false << Words{0};
    QTest::newRow("1 u16 fraction") << QVariant(1.5) << 1 << 1 << false << Words{0};
    // What counts is the value, not its type: a float without a fraction is accepted, unlike 1.5
    // above.
    QTest::newRow("1 u16 whole float") << QVariant(12.0f) << 1 << 1 << true << Words{12};
    QTest::newRow("1 u16 not a number") << QVariant("abc") << 1 << 1 << false << Words{0};
    QTest::newRow("1 u16 NaN") << QVariant(nan) << 1 << 1 << false << Words{0};
    QTest::newRow("1 u16 infinity") << QVariant(inf) << 1 << 1 << false << Words{0};
    QTest::newRow("1 32-bit max") << QVariant(2147483647) << 2 << 1 << true << Words{0x7FFF, 0xFFFF};
    QTest::newRow("1 32-bit above S32") << QVariant(2147483648.0) << 2 << 1 << false << Words{0, 0};
    // The number fits 32 unsigned bits, but decoding reads 0xFFFF 0xFFFF of this code back as 0,
    // so writing stops at 2147483647.
    QTest::newRow("1 32-bit all ones") << QVariant(4294967295u) << 2 << 1 << false << Words{0, 0};
    QTest::newRow("1 32-bit negative") << QVariant(-1) << 2 << 1 << false << Words{0, 0};
    QTest::newRow("1 three words") << QVariant(1) << 3 << 1 << false << Words{0, 0, 0};
    // C++ leaves converting such a value to an integer undefined, so the range has to be checked
    // on the floating-point value first.
    QTest::newRow("1 32-bit beyond any integer") << QVariant(3.4e38) << 2 << 1 << false << Words{0, 0};
    QTest::newRow("1 u16 beyond any integer") << QVariant(-3.4e38f) << 1 << 1 << false << Words{0};
    QTest::newRow("2 one word NaN") << QVariant(nan) << 1 << 2 << false << Words{0};
    QTest::newRow("2 one word infinity") << QVariant(inf) << 1 << 2 << false << Words{0};
    // 10000005 tenths is 0x00989685: the high word comes first here too.
    QTest::newRow("2 two words large") << QVariant(1000000.5) << 2 << 2 << true << Words{0x0098, 0x9685};
    QTest::newRow("2 two words not tenths") << QVariant(12.34) << 2 << 2 << false << Words{0, 0};
    QTest::newRow("2 two words NaN") << QVariant(nan) << 2 << 2 << false << Words{0, 0};
    QTest::newRow("11 s16 max") << QVariant(32767.0) << 1 << 11 << true << Words{0x7FFF};
    QTest::newRow("11 s16 min") << QVariant(-32768.0) << 1 << 11 << true << Words{0x8000};
    QTest::newRow("11 s16 below") << QVariant(-32769.0) << 1 << 11 << false << Words{0};
    QTest::newRow("11 infinity") << QVariant(-inf) << 1 << 11 << false << Words{0};
    QTest::newRow("14 thousandths min") << QVariant(-32.768) << 1 << 14 << true << Words{0x8000};
    QTest::newRow("14 thousandths above") << QVariant(32.768) << 1 << 14 << false << Words{0};
    QTest::newRow("14 far above") << QVariant(40.0) << 1 << 14 << false << Words{0};
    // Values with hundredths, NaN and infinity for the codes without an encoding: refused alike.
    QTest::newRow("3 no encoding") << QVariant(230.5) << 2 << 3 << false << Words{0, 0};
    QTest::newRow("3 NaN") << QVariant(nan) << 2 << 3 << false << Words{0, 0};
    // The other scaled integers, as their decoders read them.
    QTest::newRow("12 tenths") << QVariant(-1.5) << 1 << 12 << true << Words{0xFFF1};
    QTest::newRow("12 between tenths") << QVariant(1.55) << 1 << 12 << false << Words{0};
    // The value fits, but the count does not match the code: 12 is a one-word type, as 18 is a
    // two-word type further down.
    QTest::newRow("12 two words") << QVariant(1.5) << 2 << 12 << false << Words{0, 0};
    QTest::newRow("13 hundredths") << QVariant(12.34) << 1 << 13 << true << Words{0x04D2};
    QTest::newRow("13 above") << QVariant(327.68) << 1 << 13 << false << Words{0};
    QTest::newRow("15 two words") << QVariant(-2.0) << 2 << 15 << true << Words{0xFFFF, 0xFFFE};
    // 65536 tenths is the first value to carry into the high word.
    QTest::newRow("16 tenths") << QVariant(6553.6) << 2 << 16 << true << Words{0x0001, 0x0000};
    QTest::newRow("17 hundredths") << QVariant(-0.01) << 2 << 17 << true << Words{0xFFFF, 0xFFFF};
    QTest::newRow("17 infinity") << QVariant(inf) << 2 << 17 << false << Words{0, 0};
    QTest::newRow("18 thousandths") << QVariant(1.004) << 2 << 18 << true << Words{0x0000, 0x03EC};
    QTest::newRow("18 one word") << QVariant(1.0) << 1 << 18 << false << Words{0};
    QTest::newRow("29 no encoding") << QVariant("23-07-18 12:34:56") << 6 << 29 << false << Words{0, 0, 0, 0, 0, 0};
    QTest::newRow("33 no encoding") << QVariant("x") << 7 << 33 << false << Words(7, 0);
}

void TestTranslator::encodeValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, count);
    QFETCH(int, dataType);
    QFETCH(bool, encoded);
    QFETCH(Words, expected);
    // Starting from zeros makes a refused value's untouched words comparable, and sets the length
    // that encodeValue may write to exactly count.
    Words words(count, 0);
    QCOMPARE(translator.encodeValue(words.data(), value, count, dataType), encoded);
    QCOMPARE(words, expected);
}

// readBack is the text after decoding, which may differ from what was typed: addresses come back
// padded and hex digits in upper case.
void TestTranslator::encodeRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("0") << QVariant("Meter A") << 4 << 0 << "Meter A";
    QTest::newRow("1 one word") << QVariant(65535) << 1 << 1 << "65535";
    QTest::newRow("1 two words") << QVariant(123456) << 2 << 1 << "123456";
    QTest::newRow("2 one word") << QVariant(0.5) << 1 << 2 << "0.5";
    QTest::newRow("22 padded") << QVariant("192.0.2.1") << 2 << 22 << "192.000.002.001";
    QTest::newRow("26") << QVariant("01:05") << 2 << 26 << "01:05";
    QTest::newRow("36 upper case") << QVariant("00cd1234") << 2 << 36 << "00CD1234";
    QTest::newRow("2 two words") << QVariant(1000000.5) << 2 << 2 << "1000000.5";
}

void TestTranslator::encodeRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(int, count);
    QFETCH(int, dataType);
    QFETCH(QString, readBack);
    Words words(count, 0);
    QVERIFY(translator.encodeValue(words.data(), value, count, dataType));
    // Compared as text, so int, double and string results share one column; the exact types are
    // the business of decodeRegisters().
    QCOMPARE(translator.decodeRegisters(words.constData(), count, dataType, 999).toString(), readBack);
}

namespace {

// units of 10^-decimals as the user types them: "-1.004", "0.5", "12".
QString typedText(qint64 units, int decimals)
{
    // pow works in floating point, so its result is rounded to the whole power before the integer
    // division below.
    const qint64 scale = qint64(std::llround(std::pow(10.0, decimals)));
    // The sign is set aside because integer division would lose it: -5 units with one decimal is
    // -5 / 10 = 0, and must still give "-0.5".
    const qint64 magnitude = units < 0 ? -units : units;
    QString text = (units < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / scale);
    // The remainder needs its leading zeros: 1004 units with three decimals leave 4, which is
    // "004". Without the padding the text would be 1.4.
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(magnitude % scale).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

} // namespace

// A pair listed here must have a numeric range in RegisterRule, or the test fails before it
// encodes anything.
void TestTranslator::scaledTypesWrittenAsTyped_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("count");
    QTest::newRow("2 one word") << 2 << 1;
    QTest::newRow("2 two words") << 2 << 2;
    QTest::newRow("11") << 11 << 1;
    QTest::newRow("12") << 12 << 1;
    QTest::newRow("13") << 13 << 1;
    QTest::newRow("14") << 14 << 1;
    QTest::newRow("15") << 15 << 2;
    QTest::newRow("16") << 16 << 2;
    QTest::newRow("17") << 17 << 2;
    QTest::newRow("18") << 18 << 2;
}

// Every value of a one-word type, typed as text (as the editor hands it over) and held in
// single precision (as an implied write may), is written as its own number of units and
// read back as typed. Two-word types: every value of the first and last 65536 units and
// of 65536 units around zero, and a prime stride across the whole range between.
void TestTranslator::scaledTypesWrittenAsTyped()
{
    QFETCH(int, dataType);
    QFETCH(int, count);
    RegisterRule::NumericRange range;
    QVERIFY(RegisterRule(dataType, count).numericRange(range));
    const double scale = std::pow(10.0, range.decimals);
    // The bounds become whole units, rounded because a product such as -327.68 * 100 may land just
    // beside -32768, and a cast would cut it toward zero.
    const qint64 first = qint64(std::llround(range.minimum * scale));
    const qint64 last = qint64(std::llround(range.maximum * scale));
    QVector<qint64> units;
    // At most 65536 units, so all of them are tried.
    if (count == 1) {
        for (qint64 u = first; u <= last; ++u)
            units.append(u);
    } else {
        const qint64 edge = 65536;
        for (qint64 u = first; u < first + edge; ++u)
            units.append(u);
        // The clamp to first matters for code 2, whose range begins at 0: its run covers 0 to
        // 32767, where signed types cover -32768 to 32767.
        for (qint64 u = qMax(first, -edge / 2); u < qMin(last, edge / 2); ++u)
            units.append(u);
        // 65521 is 15 less than 65536, so each step changes the low word as well as the high one.
        // Over the full signed range this adds about 65,550 values. Units met in more than one run
        // are simply tested again.
        for (qint64 u = first; u <= last; u += 65521)
            units.append(u);
        for (qint64 u = last - edge + 1; u <= last; ++u)
            units.append(u);
    }
    int checked = 0;
    for (const qint64 u : qAsConst(units)) {
        const QString typed = typedText(u, range.decimals);
        // One-word types are tried in single precision too. Two-word types are not, since a float
        // cannot tell all their neighbouring units apart: 22904121 and 22904120 are the same
        // float.
        QVector<QVariant> values{QVariant(typed.toDouble())};
        if (count == 1)
            values.append(QVariant(typed.toFloat()));
        for (const QVariant &value : qAsConst(values)) {
            Words words(count, 0);
            if (!translator.encodeValue(words.data(), value, count, dataType))
                QFAIL(qPrintable(typed + QStringLiteral(" refused")));
            // The register holds two's complement: -2 units is 0xFFFFFFFE in two words, and the
            // mask below leaves 0xFFFE for one.
            const quint32 expected = quint32(qint32(u));
            const quint32 written = count == 1 ? quint32(words[0]) : (quint32(words[0]) << 16 | words[1]);
            if (written != (count == 1 ? (expected & 0xFFFF) : expected))
                QFAIL(qPrintable(typed + QStringLiteral(" written as ") + QString::number(written, 16)));
            const QVariant back = translator.decodeRegisters(words.constData(), count, dataType, 999);
            // Written with the type's own number of decimals, so trailing zeros match the typed
            // text: 22904.12 becomes "22904.120".
            const QString shown = QString::number(back.toDouble(), 'f', range.decimals);
            if (shown != typed)
                QFAIL(qPrintable(typed + QStringLiteral(" read back as ") + shown));
            ++checked;
        }
    }
    // Guards against a loop that tested nothing. One-word types count two checks per unit,
    // two-word types one.
    QVERIFY(checked >= units.size());
    // One unit finer than the register holds is refused, whichever way it is rounded.
    Words words(count, 0);
    // Appending a digit moves a negative number away from zero, so the start is first + 1: for
    // code 14, -32.767 becomes -32.7675, still within -32.768. From first itself the value would
    // be out of range, and the refusal would say nothing about the finer unit.
    const QString finer = typedText(first + 1, range.decimals) + (range.decimals > 0 ? "5" : ".5");
    QVERIFY2(!translator.encodeValue(words.data(), QVariant(finer.toDouble()), count, dataType), qPrintable(finer));
}

void TestTranslator::numericRanges_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("range"); // empty: no numeric encoding
    QTest::newRow("1 one word") << 1 << 1 << "0~65535";
    QTest::newRow("1 two words") << 1 << 2 << "0~2147483647";
    QTest::newRow("2 one word") << 2 << 1 << "0.0~6553.5";
    QTest::newRow("2 two words") << 2 << 2 << "0.0~214748364.7";
    // The limits follow from the register's integers divided by the scale: code 13 below runs from
    // -32768 / 100 to 32767 / 100.
    QTest::newRow("11") << 11 << 1 << "-32768~32767";
    QTest::newRow("13") << 13 << 1 << "-327.68~327.67";
    QTest::newRow("18 two words") << 18 << 2 << "-2147483.648~2147483.647";
    QTest::newRow("3 no encoding") << 3 << 2 << "";
    QTest::newRow("14") << 14 << 1 << "-32.768~32.767";
    QTest::newRow("0 text") << 0 << 2 << "";
    QTest::newRow("22 address") << 22 << 2 << "";
    QTest::newRow("29 date") << 29 << 6 << "";
    // The range depends on code and count together: code 11 is a one-word type, so two words give
    // none.
    QTest::newRow("11 two words") << 11 << 2 << "";
}

void TestTranslator::numericRanges()
{
    QFETCH(int, dataType);
    QFETCH(int, count);
    QFETCH(QString, range);
    RegisterRule::NumericRange r;
    // The range is looked at only when numericRange returns true; an empty text in the row stands
    // for false.
    QCOMPARE(RegisterRule(dataType, count).numericRange(r), !range.isEmpty());
    if (!range.isEmpty())
        QCOMPARE(RegisterRule::rangeText(r), range);
}

// Translator and RegisterRule are called directly here, with no event loop, so the test runs
// without a QCoreApplication. A case that needs one would need QTEST_GUILESS_MAIN.
QTEST_APPLESS_MAIN(TestTranslator)
#include "tst_translator.moc"
