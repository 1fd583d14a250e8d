#include "widgets/RealDoubleValidator.h"

#include "widgets/NumberEntryValidator.h"

RealDoubleValidator::RealDoubleValidator(QObject *parent) : QDoubleValidator(parent) {}

RealDoubleValidator::RealDoubleValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(parent)
{
    setRange(bottom, top, decimals);
}

QValidator::State RealDoubleValidator::validate(QString &input, int &pos) const
{
    return NumberEntry::state(FieldRule::decimalNumber(bottom(), top(), decimals()), seen, input, pos);
}
