#pragma once

#include "entry/FieldRule.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QRegExpValidator>

// The validators of the settings' line edits. Qt's own drop a key that would make the
// text out of range, too precise or no number, so that the field holds another number
// than the one typed ("100.5" in a whole-number field became 1005, "50000,5" 500005,
// "1x5" 15). These keep every key typed or pasted, a letter too: a text the field's rule
// (entry/FieldRule) does not take stands as Intermediate, and the update refuses it with
// the rule's reason. Only a paste's white space before and after it is left out: a space
// typed key by key stays, inside a number ("230 5") to be refused, around one as no part
// of it.
namespace NumberEntry {
// The state of input under rule. seen is what the field held when its validator last saw
// it, by which a paste is told from a key; it becomes input.
QValidator::State state(const FieldRule &rule, QString &seen, QString &input, int &pos);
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
    // Changes nothing. QIntValidator's fix-up, run when the user leaves a field it does not
    // take, reads a "," as a thousands separator and puts the number it makes in place:
    // "0,5" became 5.
    void fixup(QString &input) const override;

private:
    mutable QString seen;
};

// A setting of a fixed number of decimals ("floatRange").
class DecimalNumberValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    DecimalNumberValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;

private:
    mutable QString seen;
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
    mutable QString seen;
};
