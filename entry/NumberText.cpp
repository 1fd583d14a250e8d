#include "entry/NumberText.h"

#include <QRegularExpression>

namespace NumberText {

namespace {

bool isNumberKey(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == ',' || u == 'e' || u == 'E'
        || c.isSpace();
}

bool hasSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

} // namespace

int fractionDigits(const QString &text)
{
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int digits = 0;
    for (int i = point + 1; i < text.size() && text.at(i).isDigit(); ++i)
        ++digits;
    return digits;
}

QString rangeText(double bottom, double top, int decimals)
{
    return QString::number(bottom, 'f', decimals) + QLatin1Char('~') + QString::number(top, 'f', decimals);
}

EntryRefusal judge(const QString &text, double bottom, double top, int decimals, const QString &rangeText)
{
    // ASCII digits only: QString::toDouble would read no other script's digits anyway.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (text.isEmpty())
        return EntryRefusal::of(EntryRefusal::NotANumber);
    // A letter or a unit ("1x5", "230 V") is named before the form it breaks.
    for (const QChar c : text) {
        if (!isNumberKey(c))
            return EntryRefusal::withCharacter(EntryRefusal::NotNumberKey, c);
    }
    if (hasSpace(text))
        return EntryRefusal::of(EntryRefusal::SpaceInside);
    const bool comma = text.contains(QLatin1Char(','));
    if (decimals == 0 && (comma || text.contains(QLatin1Char('.'))))
        return EntryRefusal::of(EntryRefusal::WholeNumbersOnly);
    if (comma)
        return EntryRefusal::of(EntryRefusal::CommaForPoint);
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        text.toDouble(&ok);
        return EntryRefusal::of(ok ? EntryRefusal::ExponentForm : EntryRefusal::NotANumber);
    }
    if (!plain.match(text).hasMatch())
        return EntryRefusal::of(EntryRefusal::NotANumber);
    if (fractionDigits(text) > decimals)
        return EntryRefusal::of(EntryRefusal::TooManyDecimals, decimals);
    const double value = text.toDouble();
    if (!(value >= bottom && value <= top))
        return EntryRefusal::outOfRange(rangeText);
    return EntryRefusal();
}

} // namespace NumberText
