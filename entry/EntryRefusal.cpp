#include "entry/EntryRefusal.h"

EntryRefusal EntryRefusal::of(Reason reason, int count)
{
    EntryRefusal r;
    r.reason = reason;
    r.count = count;
    return r;
}

EntryRefusal EntryRefusal::outOfRange(const QString &rangeText)
{
    EntryRefusal r = of(OutOfRange);
    r.rangeText = rangeText;
    return r;
}

EntryRefusal EntryRefusal::withCharacter(Reason reason, const QString &character)
{
    EntryRefusal r = of(reason);
    r.character = character;
    return r;
}

EntryRefusal EntryRefusal::withForm(Reason reason, const QString &form, int count)
{
    EntryRefusal r = of(reason, count);
    r.formText = form;
    return r;
}

namespace {

QString plural(int n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// What a date or time field of that form names: "a date and time that exist".
QString existing(const QString &form)
{
    const bool date = form.contains(QLatin1String("MM"));
    const bool day = form.startsWith(QLatin1String("dd"));
    const bool time = form.contains(QLatin1String("HH"));
    if (date && time)
        return QStringLiteral("a date and time that exist");
    if (day)
        return QStringLiteral("a day and time that exist");
    return date ? QStringLiteral("a date that exists") : QStringLiteral("a time that exists");
}

// What the setting takes, as the end of "<caption> takes ...".
QString takes(const EntryRefusal &r)
{
    switch (r.reason) {
    case EntryRefusal::NotANumber:
        return QStringLiteral("a number");
    case EntryRefusal::NotNumberKey:
        return QStringLiteral("numbers only, not \"") + r.character + QLatin1Char('"');
    case EntryRefusal::OtherScriptDigit:
        return QStringLiteral("numbers in the digits 0-9 only");
    case EntryRefusal::MinusSign:
        return QStringLiteral("\"-\" as the minus sign, not \"") + r.character + QLatin1Char('"');
    case EntryRefusal::SpaceInside:
        return QStringLiteral("a number without spaces in it");
    case EntryRefusal::WholeNumbersOnly:
        return QStringLiteral("whole numbers only");
    case EntryRefusal::ThousandsSeparator:
        return QStringLiteral("numbers without a thousands separator");
    case EntryRefusal::CommaForPoint:
        return QStringLiteral("\".\" as the decimal point, not \",\"");
    case EntryRefusal::ExponentForm:
        return QStringLiteral("plain numbers only, not the exponent form");
    case EntryRefusal::TooManyDecimals:
        return QStringLiteral("at most ") + plural(r.count, "decimal", "decimals");
    case EntryRefusal::DigitCount:
        return QStringLiteral("exactly ") + plural(r.count, "digit", "digits");
    case EntryRefusal::NotDigit:
        return QStringLiteral("the digits ") + r.formText + QStringLiteral(" only");
    case EntryRefusal::TooManyDigits:
        return QStringLiteral("at most ") + plural(r.count, "digit", "digits");
    case EntryRefusal::PartGroup:
        return QStringLiteral("whole groups of 4 digits, one a register");
    case EntryRefusal::TooLong:
        return QStringLiteral("at most ") + plural(r.count, "character", "characters");
    case EntryRefusal::NotLatin1:
        return QStringLiteral("Latin-1 characters only, not \"") + r.character + QLatin1Char('"');
    case EntryRefusal::NulCharacter:
        return QStringLiteral("no NUL character");
    case EntryRefusal::IpAddress:
        return QStringLiteral("four numbers from 0 to 255 joined by \".\"");
    case EntryRefusal::DateTimeForm:
        return QStringLiteral("the form ") + r.formText + QStringLiteral(", two digits a field");
    case EntryRefusal::NoSuchDateTime:
        return existing(r.formText) + QStringLiteral(", in the form ") + r.formText;
    default:
        return QString();
    }
}

} // namespace

QString EntryRefusal::sentence(const QString &caption, const QString &shown) const
{
    return phrased(caption, caption + QStringLiteral(" : ") + shown);
}

QString EntryRefusal::hiddenSentence(const QString &caption) const { return phrased(caption, caption); }

QString EntryRefusal::phrased(const QString &caption, const QString &head) const
{
    switch (reason) {
    case Taken:
        return QString();
    case OutOfRange:
        return head + QStringLiteral(" is out of range! Range : ") + rangeText;
    case NoEncoding:
        return head + QStringLiteral(" cannot be written to the meter!");
    default:
        return head + QStringLiteral(" is not accepted! ") + caption + QStringLiteral(" takes ") + takes(*this);
    }
}
