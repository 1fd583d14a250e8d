#include "comm/ReadBack.h"

#include "comm/Translator.h"

#include <cmath>

namespace {

// Two decoded values alike: numbers to the single precision of the decoders, texts
// without regard to letter case (hexadecimal texts read back in upper case).
bool sameDecoded(const QVariant &held, const QVariant &expected)
{
    bool heldNumber = false, expectedNumber = false;
    const double a = held.toDouble(&heldNumber);
    const double b = expected.toDouble(&expectedNumber);
    if (heldNumber && expectedNumber)
        return float(a) == float(b);
    return held.toString().compare(expected.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ReadBack::holdsWritten(const Translator &translator, const RegisterDefinition &d, const QVector<quint16> &held,
                            const QVariant &heldValue, const QVariant &written)
{
    if (d.readFunctionCode == 1 || d.readFunctionCode == 2) // a coil or input: its state
        return heldValue.isValid() && (heldValue.toInt() != 0) == (written.toInt() != 0);
    if (d.count <= 0 || held.size() != d.count)
        return false;
    QVector<quint16> sent(d.count, 0);
    if (translator.encodeValue(sent.data(), written, d.count, d.dataType))
        return sent == held;
    // No words of its own: the decoded values, the empty text as empty words read.
    QVariant expected = written;
    if (written.type() == QVariant::String && written.toString().isEmpty()) {
        const QVector<quint16> empty(d.count, 0);
        expected = translator.decodeRegisters(empty.constData(), d.count, d.dataType, 999);
    }
    return sameDecoded(heldValue, expected);
}
