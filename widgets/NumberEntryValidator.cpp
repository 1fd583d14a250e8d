#include "widgets/NumberEntryValidator.h"

namespace NumberEntry {

QValidator::State state(const FieldRule &rule, QString &input, int &pos)
{
    FieldRule::leaveOutSurroundingSpace(input, pos);
    if (input.isEmpty())
        return QValidator::Intermediate;
    switch (rule.holding(input)) {
    case FieldRule::Takes:
        return QValidator::Acceptable;
    case FieldRule::Keeps:
        return QValidator::Intermediate;
    default:
        return QValidator::Invalid;
    }
}

bool ruleOf(const QValidator *validator, FieldRule &rule)
{
    // Every number validator of a setting field, the program's own and Qt's alike.
    if (const auto *digits = qobject_cast<const DigitsValidator *>(validator)) {
        rule = digits->rule();
        return true;
    }
    if (const auto *real = qobject_cast<const QDoubleValidator *>(validator)) {
        rule = FieldRule::decimalNumber(real->bottom(), real->top(), real->decimals());
        return true;
    }
    if (const auto *whole = qobject_cast<const QIntValidator *>(validator)) {
        rule = FieldRule::wholeNumber(whole->bottom(), whole->top());
        return true;
    }
    return false;
}

} // namespace NumberEntry

WholeNumberValidator::WholeNumberValidator(int bottom, int top, QObject *parent) : QIntValidator(bottom, top, parent) {}

QValidator::State WholeNumberValidator::validate(QString &input, int &pos) const
{
    return NumberEntry::state(FieldRule::wholeNumber(bottom(), top()), input, pos);
}

DecimalNumberValidator::DecimalNumberValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{}

QValidator::State DecimalNumberValidator::validate(QString &input, int &pos) const
{
    return NumberEntry::state(FieldRule::decimalNumber(bottom(), top(), decimals()), input, pos);
}

DigitsValidator::DigitsValidator(const FieldRule &rule, const QRegExp &pattern, QObject *parent)
    : QRegExpValidator(pattern, parent), digitRule(rule)
{}

QValidator::State DigitsValidator::validate(QString &input, int &pos) const
{
    return NumberEntry::state(digitRule, input, pos);
}
