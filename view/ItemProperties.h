#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

class QObject;

// Lenient readers of the item properties that the templates copy onto item
// editors, and the small text conversions the fillers share. A property counts
// as present when its QVariant is valid; a member that is missing or of another
// type reads as an empty object, array or text, or as false.
namespace ItemProperties {

bool has(const QObject *object, const char *key);
QJsonObject object(const QObject *object, const char *key);
QJsonArray array(const QObject *object, const char *key);
QString text(const QObject *object, const char *key);
int integer(const QObject *object, const char *key);

// A member of a JSON table as text; missing or not a text gives the empty text.
QString entryText(const QJsonObject &table, const QString &key);
// An array element as text; not a text gives the empty text.
QString elementText(const QJsonArray &array, int index);
// True only for the JSON value true.
bool elementFlag(const QJsonArray &array, int index);

// Value conversions: a value that does not convert reads as 0 or the empty text.
bool isFloating(const QVariant &value);
bool isIntegral(const QVariant &value);
int toInt(const QVariant &value);
float toFloat(const QVariant &value);
// A number in the precision it came in: a double (an integer the meter scales) keeps
// every digit, a float (an IEEE-754 register) widens exactly.
double toDouble(const QVariant &value);
QString toText(const QVariant &value);
int decimalInt(const QString &text);

// Fixed notation with the given decimals (negative counts as 0).
QString fixed(double value, int decimals);
// At most six significant digits in the shortest form (printf's %g).
QString general(double value);
// A value's text; a single-precision number as the fewest digits that read back as that
// number ("1.2", where its widening to double would show 1.2000000476837158).
QString valueText(const QVariant &value);

// The character for bit p of a 16-character bit string (index 15 - p); a
// position outside the text reads as "0".
QChar bitChar(const QString &bits, int position);
// The bit read as a decimal digit; anything else is 0.
int bitValue(const QString &bits, int position);
// The two-character field p (indexes 14 - 2p and 15 - 2p); missing characters read "0".
QString bitField(const QString &bits, int position);
// A bit string made whole: shorter texts are padded with "0" on the left to 16.
QString wholeBits(const QString &bits);
// The bit string with bit p, or the two-bit field p, replaced.
QString withBit(const QString &bits, int position, QChar bit);
QString withField(const QString &bits, int position, const QString &field);

// A combo box that shows one two-bit field of a bit-string register (its table is
// rawToStringTable, with bitPosition, and no intToStringTable takes precedence). Its
// edits are composed into the register's bit string whatever its item kind, since
// only the whole word can be written.
bool showsBitField(const QObject *combo);

// Lower-case hexadecimal, zero-padded to two (byte) or four (word) digits; a
// number that needs more digits is written whole.
QString hexByte(int value);
QString hexWord(int value);
// A date and time as six two-digit decimal fields "yyMMddHHmmss", each written as a byte group.
QString hexTimeFields(const QString &decimalFields);

} // namespace ItemProperties
