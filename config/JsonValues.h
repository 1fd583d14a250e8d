#pragma once

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

// Lenient readers for the JSON setting files: a value of the wrong kind reads as 0 or "",
// so a hand-edited file never stops the program.
namespace JsonValues {

// A whole number within 32 bits, also when written as a floating-point number; else 0.
inline int toInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int32_t>::min()
        || d > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int>(d);
}

inline QString toText(const QJsonValue &value) { return value.isString() ? value.toString() : QString(); }

} // namespace JsonValues
