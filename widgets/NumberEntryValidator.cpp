#include "widgets/NumberEntryValidator.h"

#include <QRegularExpression>

namespace NumberEntry {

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

QValidator::State state(const QString &text, double bottom, double top, int decimals)
{
    // Every text on the way to a number, an exponent included, so that no key of it
    // is lost.
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?([eE][+-]?[0-9]*)?$"));
    if (text.isEmpty())
        return QValidator::Intermediate;
    if (!shape.match(text).hasMatch())
        return QValidator::Invalid;
    // A setting takes the plain decimal form with at most its decimals; a whole-number
    // setting takes no point at all.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive) || fractionDigits(text) > decimals
        || (decimals == 0 && text.contains(QLatin1Char('.'))))
        return QValidator::Intermediate;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value >= bottom && value <= top ? QValidator::Acceptable : QValidator::Intermediate;
}

} // namespace NumberEntry

WholeNumberValidator::WholeNumberValidator(int bottom, int top, QObject *parent) : QIntValidator(bottom, top, parent) {}

QValidator::State WholeNumberValidator::validate(QString &input, int & /*pos*/) const
{
    return NumberEntry::state(input, bottom(), top(), 0);
}

DecimalNumberValidator::DecimalNumberValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{}

QValidator::State DecimalNumberValidator::validate(QString &input, int & /*pos*/) const
{
    return NumberEntry::state(input, bottom(), top(), decimals());
}
