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

EntryRefusal EntryRefusal::withCharacter(Reason reason, QChar character)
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

// What the setting takes, as the end of "<caption> takes ...".
QString takes(const EntryRefusal &r)
{
    switch (r.reason) {
    case EntryRefusal::NotANumber:
        return QStringLiteral("a number");
    case EntryRefusal::NotNumberKey:
        return QStringLiteral("numbers only, not \"") + r.character + QLatin1Char('"');
    case EntryRefusal::SpaceInside:
        return QStringLiteral("a number without spaces in it");
    case EntryRefusal::WholeNumbersOnly:
        return QStringLiteral("whole numbers only");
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
    default:
        return QString();
    }
}

} // namespace

QString EntryRefusal::sentence(const QString &caption, const QString &shown) const
{
    const QString head = caption + QStringLiteral(" : ") + shown;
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
