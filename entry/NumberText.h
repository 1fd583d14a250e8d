#pragma once

#include "entry/EntryRefusal.h"

#include <QString>

// A number as the user types it into a setting: "." is the decimal point, and every key
// that can belong to a number written some way (digits, signs, ".", ",", an exponent's
// "e", white space between digits) is kept, so that no key is lost into another number.
// Only the plain decimal form is taken; the rest is refused with its reason.
namespace NumberText {

// True when every character of text is a key that can belong to a number.
bool keepsEveryKey(const QString &text);

// Digits after the first "." of text; 0 without one.
int fractionDigits(const QString &text);

// Why text is not a number from bottom to top with at most decimals decimals (0: whole
// numbers), or Taken. rangeText names the range in an OutOfRange refusal.
EntryRefusal judge(const QString &text, double bottom, double top, int decimals, const QString &rangeText);

// "bottom~top", each with decimals decimals.
QString rangeText(double bottom, double top, int decimals);

} // namespace NumberText
