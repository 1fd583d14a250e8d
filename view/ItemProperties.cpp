/*
 * Reads dynamic properties of QObjects as JSON, text or numbers, and converts register values
 * between numbers, bit strings and hexadecimal text. Missing objects, unsuitable types and
 * unparsable values give empty or zero results, so a caller that must tell an absent property from
 * a zero one asks has first. Bit strings put the highest bit first; the bit readers count on 16
 * digits, while withBit and withField pad through wholeBits before they change anything.
 */
#include "view/ItemProperties.h"

#include "entry/FieldNumbers.h"

#include <QJsonValue>
#include <QLocale>
#include <QObject>

#include <cmath>

namespace ItemProperties {

bool has(const QObject *object, const char *key) { return object && object->property(key).isValid(); }

bool showsBitField(const QObject *combo)
{
    // An intToStringTable takes precedence: a combo that has one is not a bit field, even with the
    // other two properties set.
    return !has(combo, "intToStringTable") && has(combo, "rawToStringTable") && has(combo, "bitPosition");
}

QJsonObject object(const QObject *object, const char *key)
{
    if (!object)
        return {};
    const QVariant value = object->property(key);
    // The same data may be held as a JSON object, a JSON value or a variant map; a JSON value that
    // wraps something else becomes an empty object.
    switch (value.userType()) {
    case QMetaType::QJsonObject:
        return value.toJsonObject();
    case QMetaType::QJsonValue:
        return value.toJsonValue().toObject();
    case QMetaType::QVariantMap:
        return QJsonObject::fromVariantMap(value.toMap());
    default:
        return {};
    }
}

QJsonArray array(const QObject *object, const char *key)
{
    if (!object)
        return {};
    const QVariant value = object->property(key);
    switch (value.userType()) {
    case QMetaType::QJsonArray:
        return value.toJsonArray();
    case QMetaType::QJsonValue:
        return value.toJsonValue().toArray();
    case QMetaType::QVariantList:
        return QJsonArray::fromVariantList(value.toList());
    default:
        return {};
    }
}

QString text(const QObject *object, const char *key)
{
    if (!object)
        return {};
    const QVariant value = object->property(key);
    // Only a JSON string yields text here; a number inside a QJsonValue gives the empty text,
    // while a plain numeric property reaches the last line and becomes digits.
    if (value.userType() == QMetaType::QJsonValue)
        return value.toJsonValue().toString();
    if (value.userType() == QMetaType::QJsonObject || value.userType() == QMetaType::QJsonArray)
        return {};
    return value.toString();
}

int integer(const QObject *object, const char *key)
{
    if (!object)
        return 0;
    const QVariant value = object->property(key);
    if (value.userType() == QMetaType::QJsonValue)
        return value.toJsonValue().toInt(0);
    return toInt(value);
}

QString entryText(const QJsonObject &table, const QString &key) { return table.value(key).toString(); }

QString elementText(const QJsonArray &array, int index)
{
    return index >= 0 && index < array.size() ? array.at(index).toString() : QString();
}

bool elementFlag(const QJsonArray &array, int index)
{
    if (index < 0 || index >= array.size())
        return false;
    const QJsonValue value = array.at(index);
    // Only a JSON true counts; the number 1 or the text "true" gives false.
    return value.isBool() && value.toBool();
}

bool isFloating(const QVariant &value)
{
    return value.userType() == QMetaType::Float || value.userType() == QMetaType::Double;
}

bool isIntegral(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

int toInt(const QVariant &value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok)
        return n;
    // Text such as "12.7" fails as an integer but parses as a double, and is cut toward zero to
    // 12. The range test must come before the cast, which is undefined for a value an int cannot
    // hold.
    const double d = value.toDouble(&ok);
    if (ok && std::isfinite(d) && std::fabs(d) < 2147483647.0)
        return static_cast<int>(d);
    return 0;
}

float toFloat(const QVariant &value)
{
    bool ok = false;
    const float f = value.toFloat(&ok);
    return ok ? f : 0.0f;
}

double toDouble(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : 0.0;
}

// A typed null, such as a null int, would otherwise print as "0" and look like a real reading.
QString toText(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

int decimalInt(const QString &text)
{
    bool ok = false;
    const int n = FieldNumbers::wholeNumber(text, &ok);
    return ok ? n : 0;
}

QString fixed(double value, int decimals) { return FieldNumbers::fixedText(value, decimals); }

// Six significant digits, so 1234567 becomes 1.23457e+06.
QString general(double value) { return QString::number(value, 'g', 6); }

QString valueText(const QVariant &value)
{
    if (int(value.type()) != QMetaType::Float)
        return toText(value);
    const float f = value.toFloat();
    // NaN equals nothing, itself included, so the comparison in the loop could not succeed for it.
    if (!std::isfinite(f))
        return QString::number(double(f));
    // The fewest digits that give the float back; the number they spell is then written
    // as any double is, so that a float field looks like every other number.
    for (int digits = 1; digits < 9; ++digits) {
        // For 100 one digit gives "1e+02", which reads back equal; writing that number again in
        // the shortest form turns it into "100". Likewise 0.1f gives "0.1", not the longer digits
        // of its double value.
        const QString text = QString::number(double(f), 'g', digits);
        if (text.toFloat() == f)
            return QString::number(text.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    // Nine significant digits are enough to identify any float.
    return QString::number(double(f), 'g', 9);
}

QChar bitChar(const QString &bits, int position)
{
    // Bit 0 is character 15 and bit 15 is character 0. A shorter string is not aligned here: in
    // "101" bit 0 asks for index 15 and gives '0', so pad with wholeBits first.
    const int index = 15 - position;
    if (index < 0 || index >= bits.length())
        return QLatin1Char('0');
    return bits.at(index);
}

int bitValue(const QString &bits, int position)
{
    const QChar c = bitChar(bits, position);
    return c.isDigit() ? c.digitValue() : 0;
}

QString bitField(const QString &bits, int position)
{
    // Field n covers bits 2n+1 and 2n, higher bit first: field 1 of "0000000000001000" is bits 3
    // and 2, "10".
    return QString(bitChar(bits, 2 * position + 1)) + bitChar(bits, 2 * position);
}

QString wholeBits(const QString &bits)
{
    return bits.length() >= 16 ? bits : bits.rightJustified(16, QLatin1Char('0'));
}

QString withBit(const QString &bits, int position, QChar bit)
{
    const QString whole = wholeBits(bits);
    if (position < 0 || position > 15)
        return whole;
    // Counted from the end, so in a string longer than 16 digits the position still addresses the
    // low word.
    const int index = whole.length() - 1 - position;
    QString result = whole;
    result[index] = bit;
    return result;
}

QString withField(const QString &bits, int position, const QString &field)
{
    const QString whole = wholeBits(bits);
    // A field of another length would change the string's length and shift every higher bit.
    if (position < 0 || position > 7 || field.length() != 2)
        return whole;
    // Field 1 of a 16-digit string starts at 16 - 2 - 2 = 12, the characters bitField reads for
    // bits 3 and 2.
    const int index = whole.length() - 2 - 2 * position;
    QString result = whole;
    result.replace(index, 2, field);
    return result;
}

// Padding never cuts: 300 gives the three digits "12c", so keep values within 0 to 255 where two
// digits are needed.
QString hexByte(int value) { return QString::number(value, 16).rightJustified(2, QLatin1Char('0')); }

QString hexWord(int value) { return QString::number(value, 16).rightJustified(4, QLatin1Char('0')); }

QString hexTimeFields(const QString &decimalFields)
{
    QString result;
    // Each pair of decimal digits becomes one hexadecimal byte: "1230" gives "0c1e". A single
    // character left at the end is dropped.
    for (int i = 0; i + 1 < decimalFields.length(); i += 2)
        result += hexByte(decimalInt(decimalFields.mid(i, 2)));
    return result;
}

} // namespace ItemProperties
