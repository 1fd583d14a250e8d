#pragma once

#include "entry/EntryRefusal.h"

#include <QString>

// A number as the user types it into a setting: the digits 0-9, "-" the minus sign and "."
// the decimal point, and only the plain decimal form is taken; white space before or after
// it is no part of it. Every other text is refused with its reason: a key that can belong
// to a number written some way (a ",", an exponent's "e", white space between digits, a
// thousands separator) by the form it makes, a digit of another script or another minus
// sign as such, any other character (a letter, a unit) by itself, named whole.
namespace NumberText {

// Digits after the first "." of text; 0 without one.
int fractionDigits(const QString &text);

// Why text is not a number from bottom to top with at most decimals decimals (0: whole
// numbers), or Taken. rangeText names the range in an OutOfRange refusal.
EntryRefusal judge(const QString &text, double bottom, double top, int decimals, const QString &rangeText);

// "bottom~top", each with decimals decimals.
QString rangeText(double bottom, double top, int decimals);

} // namespace NumberText
