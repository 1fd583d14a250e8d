#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The entry rule of a built field: the validator a line edit gets from its range key, and
// the width that shows every text the rule may have to refuse. The rules themselves live
// in entry/; this is where a page item's field is fitted with one.
namespace FieldRuleSetUp {

extern const char decimalDigits[];
extern const char hexDigits[];

// n + 1 of the widest of the digits for a maximum of n digits, or the empty text for an
// empty maximum.
QString oneDigitPast(const QWidget *field, const QString &max, const QString &digits);

// The validator, width and echo mode of a line edit by its range key ("range",
// "floatRange", "hexRange" or "passwordRange") and the key's bounds.
void applyLineEditRange(QLineEdit *edit, QWidget *container, const QString &which, const QString &min,
                        const QString &max);

} // namespace FieldRuleSetUp
