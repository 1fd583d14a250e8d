/*
 * Checks the verdict ReadBack::holdsWritten gives when registers are read back after a write. Each
 * row pairs a register definition and the words held with the value written and the expected
 * verdict. The test decodes the held words through Translator and passes both words and decoded
 * value on, while a coil goes in as a value alone. No meter or connection is involved.
 */
#include "comm/ReadBack.h"
#include "comm/Translator.h"

#include <QtTest>

using Words = QVector<quint16>;
// QVariant must know this type before addColumn and QFETCH can carry it through the data table.
Q_DECLARE_METATYPE(RegisterDefinition)

// The verdict of an update's read-back for each kind of register: what the meter holds
// against what was written, as the meter holds it.
class TestReadBack : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
};

void TestReadBack::verdict_data()
{
    QTest::addColumn<RegisterDefinition>("definition");
    QTest::addColumn<Words>("held");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("stored");
    const RegisterDefinition text{0x0200, 32, 3, 16, 0}, tenths{0x1005, 2, 3, 16, 2}, rated{0x800B, 1, 3, 16, 14};
    const RegisterDefinition date{0x7820, 2, 3, 16, 25}, address{0x0103, 2, 3, 16, 22};
    const RegisterDefinition hex{0x103F, 2, 3, 16, 36}, bits{0x1200, 1, 3, 16, 34}, coil{0x0000, 1, 1, 5, 1};
    // Types the write has no words for: compared as decoded.
    const RegisterDefinition single{0x3000, 2, 3, 16, 3}, sameText{0x0300, 4, 3, 16, 10};
    const RegisterDefinition dateTime{0x0400, 6, 3, 16, 29};

    QTest::newRow("cleared text") << text << Words(32, 0) << QVariant(QString()) << true;
    // Characters are packed two to a word, high byte first: 0x4F is O and 0x4B is K. Zero words
    // fill the rest of the 32.
    QTest::newRow("text") << text << (Words{0x4F4B} + Words(31, 0)) << QVariant("OK") << true;
    QTest::newRow("text changed") << text << (Words{0x4F4C} + Words(31, 0)) << QVariant("OK") << false;
    QTest::newRow("text not cleared") << text << (Words{0x4F4B} + Words(31, 0)) << QVariant(QString()) << false;
    // The high word comes first: 0x00989680 is 10000000 tenths, which is 1000000.0.
    QTest::newRow("tenths") << tenths << Words{0x0098, 0x9680} << QVariant(1000000.0) << true;
    QTest::newRow("tenths changed") << tenths << Words{0x0098, 0x967F} << QVariant(1000000.0) << false;
    // 0x03EC is 1004 thousandths. The next row holds 1003, so a difference of a single step must
    // already fail.
    QTest::newRow("thousandths") << rated << Words{0x03EC} << QVariant(1.004) << true;
    QTest::newRow("thousandths one below") << rated << Words{0x03EB} << QVariant(1.004) << false;
    QTest::newRow("date") << date << Words{7, 18} << QVariant("07-18") << true;
    QTest::newRow("date changed") << date << Words{7, 19} << QVariant("07-18") << false;
    QTest::newRow("address, short numbers") << address << Words{0xC0A8, 0x0133} << QVariant("192.168.1.51") << true;
    QTest::newRow("address changed") << address << Words{0xC0A8, 0x0134} << QVariant("192.168.1.51") << false;
    QTest::newRow("hex, lower case") << hex << Words{0x00CD, 0x1234} << QVariant("00cd1234") << true;
    QTest::newRow("bits, short") << bits << Words{0x0005} << QVariant("101") << true;
    // A coil's row holds its state as the one word.
    QTest::newRow("coil on") << coil << Words{1} << QVariant(1) << true;
    QTest::newRow("coil off, on written") << coil << Words{0} << QVariant(1) << false;
    // 0x43668000 is 230.5 as an IEEE 754 single; 0x43666666 in the next row is about 230.4.
    QTest::newRow("float") << single << Words{0x4366, 0x8000} << QVariant(230.5) << true;
    QTest::newRow("float changed") << single << Words{0x4366, 0x6666} << QVariant(230.5) << false;
    QTest::newRow("empty text, no encoding") << sameText << Words(4, 0) << QVariant(QString()) << true;
    // The words spell AB while ab was written, so letter case must not decide the verdict for this
    // type.
    QTest::newRow("text, no encoding") << sameText << Words{0x4142, 0, 0, 0} << QVariant("ab") << true;
    QTest::newRow("date and time") << dateTime << Words{23, 7, 18, 12, 34, 56} << QVariant("23-07-18 12:34:56") << true;
    QTest::newRow("date and time changed")
        << dateTime << Words{23, 7, 18, 12, 34, 57} << QVariant("23-07-18 12:34:56") << false;
    // The one word present equals the high word of the right value, yet an incomplete reply must
    // not count as stored.
    QTest::newRow("words short of the register") << tenths << Words{0x0098} << QVariant(1000000.0) << false;
}

void TestReadBack::verdict()
{
    QFETCH(RegisterDefinition, definition);
    QFETCH(Words, held);
    QFETCH(QVariant, written);
    const Translator translator;
    // A coil has no register words to decode, so the verdict must come from the value alone.
    if (definition.readFunctionCode == 1) {
        QTEST(ReadBack::holdsWritten(translator, definition, Words{}, QVariant(int(held.value(0))), written), "stored");
        return;
    }
    const QVariant heldValue = translator.decodeRegisters(held.constData(), held.size(), definition.dataType, 999);
    QTEST(ReadBack::holdsWritten(translator, definition, held, heldValue, written), "stored");
}

QTEST_APPLESS_MAIN(TestReadBack)
#include "tst_readback.moc"
