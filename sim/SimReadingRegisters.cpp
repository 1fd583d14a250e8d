/*
 * Turns a register's key into the name of the quantity it shows, and a number into that register's
 * words. SimRegisterImage looks the stripped key up among its readings, then passes the value
 * found and the register's present words to encode. Integer types are scaled, rounded and clamped;
 * floating-point types are scaled and split into two words, high word first.
 */
#include "sim/SimReadingRegisters.h"

#include "pages/DataType.h"

#include <QtGlobal>

#include <cmath>
#include <cstring>

namespace {

quint32 floatBits(double value)
{
    const float f = float(value);
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The low word last; a one-register integer keeps only its low word.
void putInteger(QVector<quint16> &words, qint64 n, qint64 limit)
{
    // Clamping comes before the narrowing, so 40000 against a limit of 0x7FFF gives 32767 instead
    // of wrapping to a negative number.
    const quint32 u = quint32(qint32(qBound(-limit - 1, n, limit)));
    words[words.size() - 1] = quint16(u & 0xFFFF);
    if (words.size() >= 2)
        words[words.size() - 2] = quint16(u >> 16);
}

qint64 units(double value, double scale) { return qint64(std::llround(value * scale)); }

} // namespace

QString SimReadingRegisters::quantityOf(const QString &key)
{
    QString q = key;
    // The rate goes first because it ends the key: "UA_MV4_INT_1S" must lose "_1S" before "_INT"
    // and then "_MV4" are at the end.
    for (const char *rate : {"_1S", "_100MS", "_200MS", "_3S"}) {
        if (q.endsWith(QLatin1String(rate))) {
            q.chop(int(qstrlen(rate)));
            break;
        }
    }
    for (const char *mark : {"_INT", "_MV4", "_VALUE"}) {
        if (q.endsWith(QLatin1String(mark)))
            q.chop(int(qstrlen(mark)));
    }
    if (q.contains(QLatin1String("_IIC"))) {
        q.remove(QStringLiteral("_IIC"));
        q.prepend(QStringLiteral("IIC_"));
    }
    return q;
}

bool SimReadingRegisters::encode(const RegisterDefinition &d, double value, QVector<quint16> &words)
{
    // The word indices used below rely on this check.
    if (d.count <= 0 || words.size() != d.count)
        return false;
    const qint64 int16Limit = 0x7FFF, int32Limit = 0x7FFFFFFF;
    double floatValue = value;
    switch (d.dataType) {
    case DataType::Float32:
    case DataType::Float32Same4:
    case DataType::Float32Same5:
    case DataType::Float32Character:
        break;
    case DataType::Float32Hundredths:
        floatValue = value * 100.0;
        break;
    case DataType::Float32Thousandths:
        floatValue = value * 1000.0;
        break;
    case DataType::Float32Percent:
        // The register holds a fraction: 50 is stored as 0.5.
        floatValue = value / 100.0;
        break;
    case DataType::Int16:
        putInteger(words, units(value, 1), int16Limit);
        return true;
    case DataType::Int16Tenths:
        putInteger(words, units(value, 10), int16Limit);
        return true;
    case DataType::Int16Hundredths:
        putInteger(words, units(value, 100), int16Limit);
        return true;
    case DataType::Int16Thousandths:
        putInteger(words, units(value, 1000), int16Limit);
        return true;
    case DataType::Int32:
    case DataType::Int32Float:
        // With one register the narrower limit applies: 70000 is held at 32767, where its bare low
        // word would read 4464.
        putInteger(words, units(value, 1), d.count >= 2 ? int32Limit : int16Limit);
        return true;
    case DataType::Int32Tenths:
    case DataType::Int32FloatTenths:
        putInteger(words, units(value, 10), d.count >= 2 ? int32Limit : int16Limit);
        return true;
    case DataType::Int32FloatHundredths:
        putInteger(words, units(value, 100), d.count >= 2 ? int32Limit : int16Limit);
        return true;
    case DataType::Int32FloatThousandths:
        putInteger(words, units(value, 1000), d.count >= 2 ? int32Limit : int16Limit);
        return true;
    case DataType::FactorDateTime: // the value in thousandths, then the time stamp the words hold
        // Only the first word changes, so the caller's time stamp survives; 0.95 is stored as 950.
        words[0] = quint16(qint16(qBound(-int16Limit - 1, units(value, 1000), int16Limit)));
        return true;
    default:
        return false;
    }
    if (d.count < 2)
        return false;
    // 1.0 has the bits 0x3F800000, giving the words 0x3F80 and 0.
    const quint32 bits = floatBits(floatValue);
    words[0] = quint16(bits >> 16);
    words[1] = quint16(bits & 0xFFFF);
    return true;
}
