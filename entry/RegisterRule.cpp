#include "entry/RegisterRule.h"

#include "pages/DataType.h"

#include <QDate>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return isAsciiDigit(c) || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// A value read as a number, as the encoders read it: a text that is no number, and a
// value that is not finite or beyond single precision, are refused.
double readNumber(const QVariant &value, bool &ok)
{
    const double d = value.toDouble(&ok);
    ok = ok && std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
    return ok ? d : 0.0;
}

// v as a whole number of units of 10^-decimals, the nearest one: false when v lies
// between two units, as such a value would be written as another one. A value typed
// or read as a decimal text carries double precision; one held in single precision
// (an implied write) only about seven digits, so its tolerance is that of a float.
bool wholeUnits(const QVariant &value, double v, int decimals, qint64 &units)
{
    const double scaled = v * std::pow(10.0, decimals);
    if (std::fabs(scaled) >= 9.0e18)
        return false;
    const double nearest = std::round(scaled);
    const double relative = value.userType() == QMetaType::Float ? 2.5e-7 : 1e-12;
    if (std::fabs(scaled - nearest) > std::fabs(scaled) * relative + 1e-9)
        return false;
    units = qint64(nearest);
    return true;
}

// An address of four parts, each one to three ASCII digits from 0 to 255.
bool isDottedAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (!isAsciiDigit(c))
                return false;
        }
        if (part.toUInt() > 255)
            return false;
    }
    return true;
}

QString dateTimeForm(int dataType)
{
    switch (dataType) {
    case DataType::WordMonthDayTime:
        return QStringLiteral("MM-dd HH:mm");
    case DataType::WordDate:
        return QStringLiteral("MM-dd");
    case DataType::WordTime:
        return QStringLiteral("HH:mm");
    default:
        return QStringLiteral("dd HH:mm:ss");
    }
}

// Why text is not a date or time of the code's form: every field two ASCII digits in its
// place, as the decoder writes them (one digit fewer would shift every field after it), and
// each field one that exists: a month 01-12, a day of that month (of a leap year, so 02-29
// is one), hours 00-23, minutes and seconds 00-59.
EntryRefusal dateTimeRefusal(int dataType, const QString &text)
{
    const QString form = dateTimeForm(dataType);
    if (text.size() != form.size())
        return EntryRefusal::withForm(EntryRefusal::DateTimeForm, form);
    for (int i = 0; i < form.size(); ++i) {
        const bool digitPlace = form.at(i).isLetter();
        if (digitPlace ? !isAsciiDigit(text.at(i)) : text.at(i) != form.at(i))
            return EntryRefusal::withForm(EntryRefusal::DateTimeForm, form);
    }
    const auto field = [&](const char *name) {
        const int at = form.indexOf(QLatin1String(name));
        return at < 0 ? -1 : text.mid(at, 2).toInt();
    };
    const int month = field("MM"), day = field("dd"), hour = field("HH"), minute = field("mm"), second = field("ss");
    bool exists = hour <= 23 && minute <= 59 && second <= 59;
    if (month >= 0)
        exists = exists && QDate(2000, month, day).isValid();
    else if (day >= 0)
        exists = exists && day >= 1 && day <= 31;
    return exists ? EntryRefusal() : EntryRefusal::withForm(EntryRefusal::NoSuchDateTime, form);
}

} // namespace

RegisterRule::RegisterRule(int dataType, int count) : dataType(dataType), count(count) {}

bool RegisterRule::numericRange(NumericRange &range) const
{
    // What the decoder of each numeric code gives back: an Int32 or Int32Tenths reading
    // above 0x7FFFFFFF decodes as 0, so these hold no negative values.
    const double s16Min = -32768.0, s16Max = 32767.0;
    const double s32Min = -2147483648.0, s32Max = 2147483647.0;
    auto set = [&range](double minimum, double maximum, int decimals) {
        range.minimum = minimum;
        range.maximum = maximum;
        range.decimals = decimals;
        return true;
    };
    switch (dataType) {
    case DataType::Int32:
        if (count == 1)
            return set(0.0, 65535.0, 0);
        return count == 2 && set(0.0, s32Max, 0);
    case DataType::Int32Tenths:
        if (count == 1)
            return set(0.0, 6553.5, 1);
        return count == 2 && set(0.0, s32Max / 10.0, 1);
    case DataType::Int16:
        return count == 1 && set(s16Min, s16Max, 0);
    case DataType::Int16Tenths:
        return count == 1 && set(s16Min / 10.0, s16Max / 10.0, 1);
    case DataType::Int16Hundredths:
        return count == 1 && set(s16Min / 100.0, s16Max / 100.0, 2);
    case DataType::Int16Thousandths:
        return count == 1 && set(s16Min / 1000.0, s16Max / 1000.0, 3);
    // The signed 32-bit codes as their decoder reads two words, first word high.
    case DataType::Int32Float:
        return count == 2 && set(s32Min, s32Max, 0);
    case DataType::Int32FloatTenths:
        return count == 2 && set(s32Min / 10.0, s32Max / 10.0, 1);
    case DataType::Int32FloatHundredths:
        return count == 2 && set(s32Min / 100.0, s32Max / 100.0, 2);
    case DataType::Int32FloatThousandths:
        return count == 2 && set(s32Min / 1000.0, s32Max / 1000.0, 3);
    default:
        return false;
    }
}

QString RegisterRule::rangeText(const NumericRange &range)
{
    return QString::number(range.minimum, 'f', range.decimals) + QLatin1Char('~')
        + QString::number(range.maximum, 'f', range.decimals);
}

EntryRefusal RegisterRule::numberUnits(const QVariant &value, qint64 &units) const
{
    NumericRange range;
    if (!numericRange(range))
        return EntryRefusal::of(EntryRefusal::NoEncoding);
    bool ok = false;
    const double v = readNumber(value, ok);
    if (!ok)
        return EntryRefusal::of(EntryRefusal::NotANumber);
    // The range is checked before a value becomes an integer: one beyond every integer
    // (3.4e38) has none. A value within half a unit of a bound is judged by its units below.
    const double scale = std::pow(10.0, range.decimals);
    const double half = 0.5 / scale;
    if (!(v >= range.minimum - half && v <= range.maximum + half))
        return EntryRefusal::outOfRange(rangeText(range));
    // The nearest unit of 10^-decimals, in double precision, so that a typed 1.004 is 1004
    // thousandths (its product in single precision, 1003.9999, would be cut to 1003). A
    // value between two units is never rounded into another.
    qint64 whole = 0;
    if (dataType == DataType::Int32) {
        // An unsigned integer, read in double precision, which holds every 32-bit value.
        if (v != std::floor(v))
            return EntryRefusal::of(EntryRefusal::WholeNumbersOnly);
        whole = qint64(v);
    } else if (!wholeUnits(value, v, range.decimals, whole)) {
        return EntryRefusal::of(range.decimals == 0 ? EntryRefusal::WholeNumbersOnly : EntryRefusal::TooManyDecimals,
                                range.decimals);
    }
    if (!(double(whole) >= std::round(range.minimum * scale) && double(whole) <= std::round(range.maximum * scale)))
        return EntryRefusal::outOfRange(rangeText(range));
    units = whole;
    return EntryRefusal();
}

int RegisterRule::dateTimeWords(int dataType)
{
    switch (dataType) {
    case DataType::WordMonthDayTime:
    case DataType::WordDayTime:
        return 4;
    case DataType::WordDate:
    case DataType::WordTime:
        return 2;
    default:
        return 0;
    }
}

const char *RegisterRule::dateTimeSeparators(int dataType)
{
    switch (dataType) {
    case DataType::WordMonthDayTime:
        return "- :";
    case DataType::WordDate:
        return "-";
    case DataType::WordTime:
        return ":";
    case DataType::WordDayTime:
        return " :";
    default:
        return "";
    }
}

EntryRefusal RegisterRule::textRefusal(const QString &text) const
{
    switch (dataType) {
    case DataType::Text:
        // Two Latin-1 characters a word: a longer text would lose its end, a character
        // outside Latin-1 its place, and a NUL reads back as no character at all.
        if (text.size() > 2 * count)
            return EntryRefusal::of(EntryRefusal::TooLong, 2 * count);
        for (const uint u : text.toUcs4()) {
            if (u == 0)
                return EntryRefusal::of(EntryRefusal::NulCharacter);
            if (u > 0xFF)
                return EntryRefusal::withCharacter(EntryRefusal::NotLatin1, QString::fromUcs4(&u, 1));
        }
        return EntryRefusal();
    case DataType::DottedBytes:
        if (count < 2)
            return EntryRefusal::of(EntryRefusal::NoEncoding);
        return isDottedAddress(text) ? EntryRefusal() : EntryRefusal::of(EntryRefusal::IpAddress);
    case DataType::BitField:
    case DataType::BitFieldSame35:
        // One register of 16 bits, as the decoder shows it.
        if (count != 1)
            return EntryRefusal::of(EntryRefusal::NoEncoding);
        if (text.isEmpty())
            return EntryRefusal::withForm(EntryRefusal::NotDigit, QStringLiteral("0 and 1"));
        for (const QChar c : text) {
            if (c != QLatin1Char('0') && c != QLatin1Char('1'))
                return EntryRefusal::withForm(EntryRefusal::NotDigit, QStringLiteral("0 and 1"));
        }
        return text.size() > 16 ? EntryRefusal::of(EntryRefusal::TooManyDigits, 16) : EntryRefusal();
    case DataType::HexText:
        // Four digits a word; a text of fewer words than the register leaves the rest zero.
        // A last group of fewer digits would be laid into a word of its own and read back
        // as another text ("12ABC" as "12AB000C").
        for (const QChar c : text) {
            if (!isHexDigit(c))
                return EntryRefusal::withForm(EntryRefusal::NotDigit, QStringLiteral("0-9 and A-F"));
        }
        if (text.size() > 4 * count)
            return EntryRefusal::of(EntryRefusal::TooManyDigits, 4 * count);
        return text.size() % 4 != 0 ? EntryRefusal::of(EntryRefusal::PartGroup) : EntryRefusal();
    default:
        break;
    }
    const int words = dateTimeWords(dataType);
    if (words == 0 || count < words)
        return EntryRefusal::of(EntryRefusal::NoEncoding);
    return dateTimeRefusal(dataType, text);
}

EntryRefusal RegisterRule::refusal(const QVariant &value) const
{
    if (count <= 0)
        return EntryRefusal::of(EntryRefusal::NoEncoding);
    qint64 units = 0;
    NumericRange range;
    if (numericRange(range))
        return numberUnits(value, units);
    return textRefusal(value.toString());
}
