#pragma once

#include "entry/FieldRule.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QRegExpValidator>

// The validators of the settings' line edits. Qt's own drop a key that would make the
// text out of range or too precise, so that the field holds another number than the
// one typed ("100.5" in a whole-number field became 1005, "50000,5" 500005). These keep
// every key the field's rule (entry/FieldRule) can read as part of an entry: such a text
// stands as Intermediate, and the update refuses it with the rule's reason. Only keys
// that belong to no entry (letters in a number) are dropped, and a paste's white space
// before and after it is left out.
namespace NumberEntry {
QValidator::State state(const FieldRule &rule, QString &input, int &pos);
// The rule a line edit's validator holds, with its current range; false for a validator
// that holds none (or none at all).
bool ruleOf(const QValidator *validator, FieldRule &rule);
} // namespace NumberEntry

// A whole-number setting ("range"): a typed "." or "," is kept and never accepted.
class WholeNumberValidator : public QIntValidator
{
    Q_OBJECT

public:
    WholeNumberValidator(int bottom, int top, QObject *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
};

// A setting of a fixed number of decimals ("floatRange").
class DecimalNumberValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    DecimalNumberValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
};

// A fixed count of digits ("hexRange": 0-9 and A-F, "passwordRange": 0-9). A digit past
// the count is kept, never dropped into another code, and refused at the update.
class DigitsValidator : public QRegExpValidator
{
    Q_OBJECT

public:
    DigitsValidator(const FieldRule &rule, const QRegExp &pattern, QObject *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    const FieldRule &rule() const { return digitRule; }

private:
    FieldRule digitRule;
};
