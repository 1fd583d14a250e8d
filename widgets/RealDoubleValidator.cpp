#include "widgets/RealDoubleValidator.h"

RealDoubleValidator::RealDoubleValidator(QObject *parent) : QDoubleValidator(parent) {}

RealDoubleValidator::RealDoubleValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(parent)
{
    setRange(bottom, top, decimals);
}

QValidator::State RealDoubleValidator::validate(QString &input, int & /*pos*/) const
{
    if (input.isEmpty())
        return Intermediate;
    if (input == QLatin1String("-"))
        return Intermediate;
    const QChar point = locale().decimalPoint();
    const int pointPos = input.indexOf(point);
    if (pointPos >= 0 && input.length() - pointPos - 1 > decimals())
        return Invalid;
    bool ok = false;
    const double value = locale().toDouble(input, &ok);
    if (ok && value >= bottom() && value <= top())
        return Acceptable;
    if (ok && value <= top())
        return Intermediate;
    return Invalid;
}
