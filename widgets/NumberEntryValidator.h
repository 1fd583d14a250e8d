#pragma once

#include <QDoubleValidator>
#include <QIntValidator>

// The validators of the numeric line edits. Qt's own drop a key that would make the
// text out of range or too precise, so that the field holds another number than the
// one typed ("100.5" in a whole-number field became 1005). These keep every key that
// can belong to a number: such a text stands as Intermediate until it is one the
// setting takes, and the update refuses it with the reason. Only keys that belong to
// no number (letters, a second point) are dropped.
namespace NumberEntry {
// Digits after the point of a typed number; 0 without a point.
int fractionDigits(const QString &text);
QValidator::State state(const QString &text, double bottom, double top, int decimals);
} // namespace NumberEntry

// A whole-number setting ("range"): a typed "." is kept and never accepted.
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
