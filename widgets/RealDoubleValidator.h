#pragma once

#include <QDoubleValidator>

// Decimal validator for edits whose range changes with a table entry. It reads the text
// as every setting field does (entry/FieldRule): "." is the decimal point whatever the
// locale, and every key is kept, so a value above the top, with too many decimals or with a
// letter in it stands in the field and is refused at the update with its reason, never cut
// into another number. It ignores the notation.
class RealDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    explicit RealDoubleValidator(QObject *parent = nullptr);
    RealDoubleValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;

private:
    mutable QString seen;
};
