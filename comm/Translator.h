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
    QVariant decodeRegisters(const quint16 *words, const int &count, const int &dataType,
                             int offset) const;

    // The register text is the words as upper-case hex, four digits each, first word first.
    QVariant decodeValue(const QString &registerText, const int &count, const int &dataType) const;

    // Data type 1 gives the bit at offset as an int 0 or 1; any other type an invalid value.
    QVariant decodeBits(const quint8 *bits, const int &count, const int &dataType,
                        const int &offset) const;

    // Fills count words (given all zero) from value. Returns false when the data type
    // (or, for types 1 and 2, the count) has no encoding, or when a one-register
    // type-2 value is not a whole number of tenths from 0 to 6553.5: the caller must
    // then send nothing, never the zero words in place of the value.
    bool encodeValue(quint16 *words, const QVariant &value, const int &count,
                     const int &dataType) const;

    // The register text of count words, as the decoder builds it.
    static QString registerText(const quint16 *words, int count);
};
