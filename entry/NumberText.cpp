#include "entry/NumberText.h"

#include <QRegularExpression>

namespace NumberText {

namespace {

bool isNumberKey(uint u)
{
    return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == ',' || u == 'e' || u == 'E'
        || QChar::isSpace(u);
}

// The minus signs of typeset text and wide forms (U+2212 is the one some locales write):
// refused as a sign, named as the sign they stand for.
bool isOtherMinus(uint u) { return u == 0x2212 || u == 0xFE63 || u == 0xFF0D; }

bool hasSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

// "1,000" or "12,345,678": a whole number grouped by thousands.
bool isGroupedByThousands(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[0-9]{1,3}(,[0-9]{3})+$"));
    return grouped.match(text).hasMatch();
}

// The first character of text that belongs to no number written in the digits 0-9, whole
// (both halves of a pair of surrogates), with the reason it names.
EntryRefusal foreignCharacter(const QString &text)
{
    const QVector<uint> points = text.toUcs4();
    for (const uint u : points) {
        if (isNumberKey(u))
            continue;
        if (QChar::category(u) == QChar::Number_DecimalDigit)
            return EntryRefusal::of(EntryRefusal::OtherScriptDigit);
        const QString whole = QString::fromUcs4(&u, 1);
        if (isOtherMinus(u))
            return EntryRefusal::withCharacter(EntryRefusal::MinusSign, whole);
        return EntryRefusal::withCharacter(EntryRefusal::NotNumberKey, whole);
    }
    return EntryRefusal();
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

EntryRefusal judge(const QString &typed, double bottom, double top, int decimals, const QString &rangeText)
{
    // ASCII digits only: QString::toDouble would read no other script's digits anyway.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    // White space before or after the number is no part of it; inside, it is refused.
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return EntryRefusal::of(EntryRefusal::NotANumber);
    // A letter or a unit ("1x5", "230 V") is named before the form it breaks.
    const EntryRefusal foreign = foreignCharacter(text);
    if (!foreign.taken())
        return foreign;
    if (hasSpace(text))
        return EntryRefusal::of(EntryRefusal::SpaceInside);
    const bool comma = text.contains(QLatin1Char(','));
    if (decimals == 0 && isGroupedByThousands(text))
        return EntryRefusal::of(EntryRefusal::ThousandsSeparator);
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
