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

    // Fills count words (given all zero) from value. Returns false when the data type
    // (or its count) has no encoding, or when the value is one the register cannot
    // hold: a number outside the type's range (numericRange), not a number, not finite,
    // or lying between two units of the register (more decimals than it holds), a text
    // that does not fit as typed (textRefusal), or an address part above 255
    // (DottedBytes). A value is never cut to fit. A number is written as typed: scaled by 10,
    // 100 or 1000 it becomes the nearest whole unit (1.004 is 1004 thousandths). The
    // caller must then send nothing, never the zero words in place of the value.
    bool encodeValue(quint16 *words, const QVariant &value, const int &count, const int &dataType) const;

    // The values a numeric data type is written with, in the units its decoder gives:
    // from minimum to maximum in steps of 10^-decimals.
    struct NumericRange
    {
        double minimum = 0.0;
        double maximum = 0.0;
        int decimals = 0;
    };
    // False for the text codes and the codes (or counts) without a numeric encoding.
    static bool numericRange(int dataType, int count, NumericRange &range);
    // Why a text register of count words cannot hold text as typed (DataType::Text
    // holds two Latin-1 characters a word), or TextFits.
    enum TextRefusal { TextFits, TextTooLong, TextNotLatin1 };
    static TextRefusal textRefusal(const QString &text, int count);
    // "minimum~maximum", each with the range's decimals, as the item tool tips write ranges.
    static QString rangeText(const NumericRange &range);

    // The register text of count words, as the decoder builds it.
    static QString registerText(const quint16 *words, int count);
};
