#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Turns register words into display values and values back into words, by the
// data type code of a register definition (named in pages/DataType.h). Holds no
// state: every operation depends only on its arguments, so it may run on any thread.
class Translator : public QObject
{
    Q_OBJECT
public:
    explicit Translator(QObject *parent = nullptr);

    // Offset 999 stands for 0 (callers whose buffer starts at the register itself).
    // The caller guarantees that words[offset] .. words[offset + count - 1] exist.
    QVariant decodeRegisters(const quint16 *words, const int &count, const int &dataType, int offset) const;

    // The register text is the words as upper-case hex, four digits each, first word first.
    QVariant decodeValue(const QString &registerText, const int &count, const int &dataType) const;

    // DataType::Int32 gives the bit at offset as an int 0 or 1; any other type an invalid value.
    QVariant decodeBits(const quint8 *bits, const int &count, const int &dataType, const int &offset) const;

    // Fills count words (given all zero) from value. Returns false when the register
    // cannot hold the value exactly (entry/RegisterRule says why): a number outside the
    // type's range, not a number or between two units of the register, a text too long or
    // with a character the register cannot hold, an address, date, time, bit field or
    // hexadecimal text not in its type's form, or a type (or count) without an encoding.
    // A value is never cut, rounded or zeroed to fit; the caller must then send nothing.
    // A number is written as typed: scaled by 10, 100 or 1000 it becomes the nearest whole
    // unit (1.004 is 1004 thousandths).
    bool encodeValue(quint16 *words, const QVariant &value, const int &count, const int &dataType) const;

    // The register text of count words, as the decoder builds it.
    static QString registerText(const quint16 *words, int count);
};
