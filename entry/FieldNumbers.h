#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How every setting field shows a number and reads one back, whatever the computer's
// language: in the digits 0-9, "-" the minus sign, "." the decimal point, no thousands
// separator. This is the form the entry rules (FieldRule, NumberText) take, so a value the
// program puts in a field is always one the field takes back as itself. Spin boxes and
// date-time editors show their values through the locale given here (the system's would
// show Arabic-Indic digits, or U+2212 as the minus sign, where the rules read 0-9 and "-"),
// line edits through the texts below.
namespace FieldNumbers {

// The locale every number field shows and reads its numbers in.
QLocale locale();

// A whole number as a field shows it: "-15".
QString wholeText(qint64 value);
// A number with decimals decimals as a field shows it: "230.0"; a negative count is 0.
QString fixedText(double value, int decimals);

// A date and time in format as a field's register text: "07-18 12:34". QDateTime's own
// toString(format) writes the system's digits, which no register takes.
QString dateTimeText(const QDateTime &dateTime, const QString &format);

// The number a field's text gives, white space before or after it left out; ok tells
// whether the text is one.
int wholeNumber(const QString &text, bool *ok = nullptr);
double decimalNumber(const QString &text, bool *ok = nullptr);

} // namespace FieldNumbers
