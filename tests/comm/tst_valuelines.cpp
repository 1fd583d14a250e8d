/*
 * Checks that ValueLines::appendText writes the same text as QVariant::toString. A table covers
 * chosen numbers, strings, a bool, a char and a missing value, while two loops feed pseudo-random
 * bit patterns through float and double. Each case goes through textOf() and is compared with
 * toString() at run time, so no expected text is written down here.
 */
#include "comm/ValueLines.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// The per-value lines write a value's text without QVariant::toString for numbers: the
// text must be the one toString gives, for every value a register can decode to.
class TestValueLines : public QObject
{
    Q_OBJECT

private slots:
    void textAsToStringGivesIt_data();
    void textAsToStringGivesIt();
    void everyFloatPatternAsToStringGivesIt();
    void doublesAsToStringGiveThem();
};

namespace {

QString textOf(const QVariant &value)
{
    // With one character already present, an append that overwrote the string would lose its first
    // real character in mid(1), and any non-empty value would then fail to match.
    QString text = QStringLiteral("x"); // appended to what is there
    ValueLines::appendText(text, value);
    return text.mid(1);
}

} // namespace

void TestValueLines::textAsToStringGivesIt_data()
{
    QTest::addColumn<QVariant>("value");
    const float inf = std::numeric_limits<float>::infinity();
    // 1e-45f rounds to the smallest subnormal float, and -0.0f differs from 0.0f in its sign bit
    // alone.
    const QVector<float> floats = {
        0.0f,           -0.0f,   1.0f,    -1.0f,    0.1f,   12.3f,   -5.5f,
        1e5f,           1e6f,    1234567, 12345678, 1e7f,   1e10f,   1e11f,
        1e16f,          1e21f,   1e30f,   3e38f,    0.001f, 0.0001f, 0.00001f,
        1e-5f,          1e-10f,  1e-38f,  1e-45f,   inf,    -inf,    std::numeric_limits<float>::quiet_NaN(),
        230.1f / 10.0f, 4999.9f, 50.0f,   0.5f};
    for (float f : floats)
        QTest::newRow(qPrintable(QStringLiteral("float %1").arg(double(f), 0, 'g', 9))) << QVariant(f);
    for (int i : {0, 1, -1, 42, -32768, 65535, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        QTest::newRow(qPrintable(QStringLiteral("int %1").arg(i))) << QVariant(i);
    for (double d : {0.0, 1e100, -1e-100, 1e300, 1.5e-310, 123456789012.0, 0.1})
        QTest::newRow(qPrintable(QStringLiteral("double %1").arg(d, 0, 'g', 17))) << QVariant(d);
    QTest::newRow("text") << QVariant(QStringLiteral("010.000.000.001"));
    QTest::newRow("empty text") << QVariant(QString());
    QTest::newRow("no value") << QVariant();
    // fromValue keeps the type char, so the value is not stored as the integer 65.
    QTest::newRow("char") << QVariant::fromValue(char('A'));
    QTest::newRow("bool") << QVariant(true);
}

void TestValueLines::textAsToStringGivesIt()
{
    QFETCH(QVariant, value);
    QCOMPARE(textOf(value), value.toString());
}

void TestValueLines::everyFloatPatternAsToStringGivesIt()
{
    // Bit patterns across the whole range of single precision, every exponent included:
    // a decoded float register can hold any of them.
    std::mt19937 random(20240611);
    for (int i = 0; i < 200000; ++i) {
        // The first 16384 rounds give each of the 256 exponent fields 64 patterns: the mask keeps
        // the random sign and mantissa, and i / 64 supplies the exponent. For i = 130 the field is
        // 2, so 0x01000000 is or-ed in. Later rounds take all 32 bits at random.
        const quint32 bits = i < 256 * 64 ? (quint32(i / 64) << 23) | (random() & 0x807FFFFFu) : quint32(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const QVariant value(f);
        const QString expected = value.toString();
        const QString text = textOf(value);
        if (text != expected)
            QFAIL(qPrintable(
                QStringLiteral("bits %1: %2, expected %3").arg(bits, 8, 16, QLatin1Char('0')).arg(text, expected)));
    }
}

void TestValueLines::doublesAsToStringGiveThem()
{
    std::mt19937_64 random(7);
    // About one pattern in 2048 has all eleven exponent bits set, so some 49 of these rounds are
    // NaN or infinity. The fixed seed repeats the same sequence on each run.
    for (int i = 0; i < 100000; ++i) {
        const quint64 bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        const QVariant value(d);
        const QString expected = value.toString();
        const QString text = textOf(value);
        if (text != expected)
            QFAIL(qPrintable(QStringLiteral("%1, expected %2").arg(text, expected)));
    }
}

QTEST_GUILESS_MAIN(TestValueLines)
#include "tst_valuelines.moc"
