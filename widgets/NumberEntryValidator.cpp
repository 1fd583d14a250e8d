#include "widgets/NumberEntryValidator.h"

namespace NumberEntry {

QValidator::State state(const FieldRule &rule, QString &seen, QString &input, int &pos)
{
    FieldRule::leaveOutPastedSpace(seen, input, pos);
    seen = input;
    // Never Invalid: a key Qt's line edit is told is invalid it drops.
    return rule.holding(input) == FieldRule::Takes ? QValidator::Acceptable : QValidator::Intermediate;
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
    return NumberEntry::state(FieldRule::wholeNumber(bottom(), top()), seen, input, pos);
}

void WholeNumberValidator::fixup(QString &) const {}

DecimalNumberValidator::DecimalNumberValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{}

QValidator::State DecimalNumberValidator::validate(QString &input, int &pos) const
{
    return NumberEntry::state(FieldRule::decimalNumber(bottom(), top(), decimals()), seen, input, pos);
}

DigitsValidator::DigitsValidator(const FieldRule &rule, const QRegExp &pattern, QObject *parent)
    : QRegExpValidator(pattern, parent), digitRule(rule)
{}

QValidator::State DigitsValidator::validate(QString &input, int &pos) const
{
    return NumberEntry::state(digitRule, seen, input, pos);
}
