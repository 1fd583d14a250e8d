#pragma once

#include <QDoubleValidator>

// Decimal validator for edits whose range changes with a table entry: unlike
// QDoubleValidator it refuses a value above the top outright, and it ignores the
// notation.
class RealDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    explicit RealDoubleValidator(QObject *parent = nullptr);
    RealDoubleValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
};
