#include "comm/Translator.h"

#include "entry/RegisterRule.h"
#include "pages/DataType.h"

#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

int hexDigit(QChar ch)
{
    const ushort c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The whole register text as one hexadecimal number. Returns false when the text
// is not hexadecimal or its value does not fit 64 bits (leading zeros are free).
bool readHex(const QString &text, quint64 &value)
{
    value = 0;
    int significant = 0;
    for (const QChar ch : text) {
        const int digit = hexDigit(ch);
        if (digit < 0)
            return false;
        if (significant == 0 && digit == 0)
            continue;
        if (++significant > 16)
            return false;
        value = (value << 4) | quint64(digit);
    }
    return true;
}

// N limited to a maximum: a reading that does not fit gives 0.
quint64 readLimited(const QString &text, quint64 maximum)
{
    quint64 n = 0;
    if (!readHex(text, n) || n > maximum)
        return 0;
    return n;
}

qint32 readS32(const QString &text) { return qint32(readLimited(text, 0x7FFFFFFFull)); }

// Digits 4k .. 4k+3 (word k) or 2k, 2k+1 (byte k); beyond the text they read 0.
uint readDigits(const QString &text, int first, int width)
{
    if (first < 0 || first + width > text.size())
        return 0;
    uint v = 0;
    for (int i = first; i < first + width; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return 0;
        v = (v << 4) | uint(digit);
    }
    return v;
}

uint word(const QString &text, int k) { return readDigits(text, 4 * k, 4); }
uint byteAt(const QString &text, int k) { return readDigits(text, 2 * k, 2); }

float bitsToFloat(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The register string: every non-zero byte as the Latin-1 character of that code.
QString registerString(const QString &text, int count)
{
    QString s;
    for (int k = 0; k < 2 * count; ++k) {
        const uint b = byteAt(text, k);
        if (b != 0)
            s.append(QChar(ushort(b)));
    }
    return s;
}

QString dec(uint v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }

// Joins numbers, each padded to width digits, with the separators between them.
QString joined(const QVector<uint> &numbers, const QStringList &separators, int width = 2)
{
    QString s;
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            s += separators.value(i - 1);
        s += dec(numbers[i], width);
    }
    return s;
}

QVector<uint> words(const QString &text, int first, int n)
{
    QVector<uint> v;
    for (int k = first; k < first + n; ++k)
        v << word(text, k);
    return v;
}

QVector<uint> bytes(const QString &text, int first, int n)
{
    QVector<uint> v;
    for (int k = first; k < first + n; ++k)
        v << byteAt(text, k);
    return v;
}

const QStringList dateTimeSeparators = {"-", "-", " ", ":", ":", ":"};

// Values of IEEE-754 registers below 0.001 in magnitude (and NaN) show as 0.
QVariant smallAsZero(float v)
{
    if (std::isnan(v) || std::fabs(double(v)) < 0.001)
        return QVariant(0.0);
    return QVariant(v);
}

QString textOrNA(const QString &s) { return s.isEmpty() ? QStringLiteral("N/A") : s; }

QString withPointAfterFirst(const QString &s) { return s.left(1) + QLatin1Char('.') + s.mid(1); }

// A reading of N that does not fit 64 bits (or is no hexadecimal) is passed as this
// value, which exceeds every width and so reads as 0.
const quint64 notFitting = ~quint64(0);

bool isNumericType(int dataType)
{
    return (dataType >= DataType::Int32 && dataType <= DataType::Float32Character)
        || (dataType >= DataType::Int16 && dataType <= DataType::Int32FloatThousandths);
}

// An integer the meter scales by 1, 10, 100 or 1000, as a double: single precision holds
// only 24 bits, so a counter of 22904120 thousandths would show as 22904.119. Every
// 32-bit integer is exact in double precision, and the quotient is the double nearest to
// the decimal the meter means, which prints with the type's decimals to its last digit.
QVariant scaledInteger(qint32 n, double divisor) { return QVariant(double(n) / divisor); }

// The codes that read only N, from N itself: shared by the text path and the direct
// path from words, which skips building the register text.
QVariant numericValue(int dataType, quint64 n)
{
    const qint32 s32 = n <= 0x7FFFFFFFull ? qint32(n) : 0;
    const quint32 u32 = n <= 0xFFFFFFFFull ? quint32(n) : 0;
    const quint16 u16 = n <= 0xFFFFull ? quint16(n) : 0;
    switch (dataType) {
    case DataType::Int32:
        return QVariant(int(s32));
    case DataType::Int32Tenths:
        return scaledInteger(s32, 10.0);
    case DataType::Float32:
    case DataType::Float32Same4:
    case DataType::Float32Same5:
        return smallAsZero(bitsToFloat(u32));
    case DataType::Float32Hundredths:
        return smallAsZero(float(double(bitsToFloat(u32)) / 100.0));
    case DataType::Float32Thousandths:
        return smallAsZero(float(double(bitsToFloat(u32)) / 1000.0));
    case DataType::Float32Percent:
        return smallAsZero(bitsToFloat(u32) * 100.0f);
    case DataType::Float32Character: {
        if (u32 == 0)
            return QVariant(QStringLiteral("N/A"));
        const double d = double(bitsToFloat(u32));
        int code = 0;
        if (!std::isnan(d) && d >= -2147483648.0 && d < 2147483648.0)
            code = int(std::trunc(d));
        return QVariant::fromValue(char(code & 0xFF));
    }
    case DataType::Int16:
        return scaledInteger(qint16(u16), 1.0);
    case DataType::Int16Tenths:
        return scaledInteger(qint16(u16), 10.0);
    case DataType::Int16Hundredths:
        return scaledInteger(qint16(u16), 100.0);
    case DataType::Int16Thousandths:
        return scaledInteger(qint16(u16), 1000.0);
    case DataType::Int32Float:
        return scaledInteger(qint32(u32), 1.0);
    case DataType::Int32FloatTenths:
        return scaledInteger(qint32(u32), 10.0);
    case DataType::Int32FloatHundredths:
        return scaledInteger(qint32(u32), 100.0);
    case DataType::Int32FloatThousandths:
        return scaledInteger(qint32(u32), 1000.0);
    default:
        return QVariant();
    }
}

} // namespace

Translator::Translator(QObject *parent) : QObject(parent) {}

QString Translator::registerText(const quint16 *words, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text(4 * qMax(count, 0), Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < count; ++i) {
        const uint w = words[i];
        *out++ = QLatin1Char(digits[(w >> 12) & 0xF]);
        *out++ = QLatin1Char(digits[(w >> 8) & 0xF]);
        *out++ = QLatin1Char(digits[(w >> 4) & 0xF]);
        *out++ = QLatin1Char(digits[w & 0xF]);
    }
    return text;
}

QVariant Translator::decodeRegisters(const quint16 *words, const int &count, const int &dataType, int offset) const
{
    if (offset == 999)
        offset = 0;
    if (isNumericType(dataType)) {
        // N straight from the words, as the register text would read it.
        quint64 n = 0;
        int significant = 0;
        for (int i = 0; i < count; ++i) {
            const quint16 w = words[offset + i];
            if (significant == 0 && w == 0)
                continue;
            if (++significant > 4) {
                n = notFitting;
                break;
            }
            n = (n << 16) | w;
        }
        return numericValue(dataType, n);
    }
    if (dataType == DataType::BitField || dataType == DataType::BitFieldSame35) {
        // S32 in base 2, padded to 16 digits a word, straight from the words.
        quint64 n = 0;
        int significant = 0;
        for (int i = 0; i < count && n <= 0x7FFFFFFFull; ++i) {
            const quint16 w = words[offset + i];
            if (significant == 0 && w == 0)
                continue;
            ++significant;
            n = (n << 16) | w;
        }
        if (n > 0x7FFFFFFFull)
            n = 0;
        // At least the one digit of 0, as the register-text path writes it for no words.
        QString bitsText(qMax(16 * count, 1), QLatin1Char('0'));
        QChar *out = bitsText.data() + bitsText.size();
        for (int i = 0; i < 31 && out != bitsText.data(); ++i, n >>= 1)
            *--out = (n & 1) ? QLatin1Char('1') : QLatin1Char('0');
        return QVariant(bitsText);
    }
    return decodeValue(registerText(words + offset, count), count, dataType);
}

QVariant Translator::decodeBits(const quint8 *bits, const int &count, const int &dataType, const int &offset) const
{
    Q_UNUSED(count)
    if (dataType != DataType::Int32)
        return QVariant();
    return QVariant(int(bits[offset] != 0));
}

QVariant Translator::decodeValue(const QString &text, const int &count, const int &dataType) const
{
    const int lastWord = qMax(count, 1) - 1;
    if (isNumericType(dataType)) {
        quint64 n = 0;
        return numericValue(dataType, readHex(text, n) ? n : notFitting);
    }
    switch (dataType) {
    case DataType::TextVersionHead: {
        const QString s = registerString(text, count);
        return QVariant(s.isEmpty() ? QStringLiteral("N/A") : withPointAfterFirst(s.left(3)));
    }
    case DataType::TextVersionTail: {
        const QString s = registerString(text, count);
        return QVariant(s.isEmpty() ? QStringLiteral("N/A") : withPointAfterFirst(s.right(3)));
    }
    case DataType::WordPointWord:
        return QVariant(QString::number(word(text, 0)) + QLatin1Char('.') + dec(word(text, lastWord), 2));
    case DataType::DottedBytes:
        return QVariant(joined(bytes(text, 0, 4), {".", ".", "."}, 3));
    case DataType::FactorDateTime: {
        const float v = float(qint16(quint16(word(text, 0)))) / 1000.0f;
        return QVariant(QString::number(double(v), 'f', 3) + QStringLiteral(" * 20")
                        + joined(bytes(text, 2, 6), dateTimeSeparators));
    }
    case DataType::WordMonthDayTime:
        return QVariant(joined(words(text, 0, 4), {"-", " ", ":"}));
    case DataType::WordDate:
        return QVariant(joined(words(text, 0, 2), {"-"}));
    case DataType::WordTime:
        return QVariant(joined(words(text, 0, 2), {":"}));
    case DataType::WordDayTime:
        return QVariant(joined(words(text, 0, 4), {" ", ":", ":"}));
    case DataType::TextDate: {
        const QString s = registerString(text, count);
        if (s.isEmpty())
            return QVariant(QStringLiteral("N/A"));
        return QVariant(QStringLiteral("20") + s.mid(0, 2) + QLatin1Char('-') + s.mid(2, 2) + QLatin1Char('-')
                        + s.mid(4, 2));
    }
    case DataType::WordDateTime:
        return QVariant(joined(words(text, 0, 6), dateTimeSeparators));
    case DataType::WordDateTimeSeconds: // the milliseconds in three digits: 12:16:41:080
        return QVariant(joined(words(text, 0, 6), dateTimeSeparators) + QLatin1Char(':') + dec(word(text, 6), 3));
    case DataType::ByteDateTimeWord:
        return QVariant(QStringLiteral("20") + joined(bytes(text, 0, 6), dateTimeSeparators) + QLatin1Char(':')
                        + dec(word(text, lastWord), 3));
    case DataType::ByteDateTime:
        return QVariant(QStringLiteral("20") + joined(bytes(text, 0, 6), dateTimeSeparators));
    case DataType::WeekdayDateTime: {
        static const QStringList weekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
        const QString s = dec(word(text, 1), 4) + QLatin1Char('-') + joined(words(text, 2, 5), {"-", " ", ":", ":"});
        return QVariant(s + QStringLiteral(", ") + weekdays.value(int(word(text, 0))));
    }
    case DataType::BitField:
    case DataType::BitFieldSame35:
        return QVariant(QString::number(readS32(text), 2).rightJustified(16 * count, QLatin1Char('0')));
    case DataType::HexText:
        return QVariant(text);
    default: // Text, TextSame10 and every code without a row of its own
        return QVariant(textOrNA(registerString(text, count)));
    }
}

namespace {

// The units of a number, first word high, as the decoder reads them.
void encodeUnits(quint16 *words, qint64 units, int count)
{
    const quint32 u = quint32(qint32(units));
    if (count == 1) {
        words[0] = quint16(u & 0xFFFF);
    } else {
        words[0] = quint16(u >> 16);
        words[1] = quint16(u & 0xFFFF);
    }
}

// Two Latin-1 characters a word, high byte first.
void encodeLatin1Text(quint16 *words, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const quint16 latin1 = text.at(i).unicode();
        words[i / 2] |= (i % 2 == 0) ? quint16(latin1 << 8) : latin1;
    }
}

// Four parts, one a byte: part 0 high in word 0.
void encodeDottedBytes(quint16 *words, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    words[0] = quint16(parts.at(0).toUInt() * 256 + parts.at(1).toUInt());
    words[1] = quint16(parts.at(2).toUInt() * 256 + parts.at(3).toUInt());
}

// The separators removed, pairs of digits as decimal words.
void encodePairs(quint16 *words, int dataType, const QString &text)
{
    QString digits = text;
    for (const char *c = RegisterRule::dateTimeSeparators(dataType); *c; ++c)
        digits.remove(QLatin1Char(*c));
    for (int k = 0; k < RegisterRule::dateTimeWords(dataType); ++k)
        words[k] = quint16(digits.mid(2 * k, 2).toUInt());
}

// Four hexadecimal digits a word; a last group of fewer digits is read on its own.
void encodeHexText(quint16 *words, const QString &text)
{
    for (int k = 0; 4 * k < text.size(); ++k)
        words[k] = quint16(text.mid(4 * k, 4).toUInt(nullptr, 16));
}

} // namespace

bool Translator::encodeValue(quint16 *words, const QVariant &value, const int &count, const int &dataType) const
{
    // Only what the register holds exactly is written; each encoder below may rely on the
    // rule having taken the value in its type's form.
    const RegisterRule rule(dataType, count);
    RegisterRule::NumericRange range;
    if (count > 0 && rule.numericRange(range)) {
        qint64 units = 0;
        if (!rule.numberUnits(value, units).taken())
            return false;
        encodeUnits(words, units, count);
        return true;
    }
    if (!rule.refusal(value).taken())
        return false;
    const QString text = value.toString();
    switch (dataType) {
    case DataType::Text:
        encodeLatin1Text(words, text);
        return true;
    case DataType::DottedBytes:
        encodeDottedBytes(words, text);
        return true;
    case DataType::BitField:
    case DataType::BitFieldSame35:
        words[0] = quint16(text.toUInt(nullptr, 2));
        return true;
    case DataType::HexText:
        encodeHexText(words, text);
        return true;
    default:
        encodePairs(words, dataType, text);
        return true;
    }
}
