#pragma once

#include "entry/EntryRefusal.h"

#include <QVariant>

// What a register of one data type and count can hold exactly. The encoder writes only
// what this rule takes, and the update's warning gives the reason it refuses; a value is
// never cut, rounded or zeroed to fit.
class RegisterRule
{
public:
    RegisterRule(int dataType, int count);

    // The values a numeric data type is written with, in the units its decoder gives:
    // from minimum to maximum in steps of 10^-decimals.
    struct NumericRange
    {
        double minimum = 0.0;
        double maximum = 0.0;
        int decimals = 0;
    };
    // False for the text codes and the codes (or counts) without a numeric encoding.
    bool numericRange(NumericRange &range) const;
    // "minimum~maximum", each with the range's decimals, as the item tool tips write ranges.
    static QString rangeText(const NumericRange &range);

    // Why the register cannot hold value as given, or Taken.
    EntryRefusal refusal(const QVariant &value) const;

    // A number of a numeric code as a whole number of the register's units (1.004 of a
    // thousandths register is 1004), or the reason it cannot be one.
    EntryRefusal numberUnits(const QVariant &value, qint64 &units) const;

    // The words a date or time code lays its two-digit fields into (0 for other codes), and
    // the separators between them that its texts may carry.
    static int dateTimeWords(int dataType);
    static const char *dateTimeSeparators(int dataType);

private:
    EntryRefusal textRefusal(const QString &text) const;

    int dataType;
    int count;
};
