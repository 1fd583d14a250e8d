#pragma once

#include <QString>

// The four primary ratios, in single precision. Items name one of them by
// "voltPrimary", "currentPrimary", "currentNPrimary" or "powerPrimary".
struct PrimaryRatios
{
    float volt = 0.0f;     // PT ratio
    float current = 0.0f;  // phase CT ratio
    float currentN = 0.0f; // neutral CT ratio
    float power = 0.0f;    // current times volt

    // The ratio an item's ratio name selects; fallback for any other name.
    float byName(const QString &name, float fallback) const
    {
        if (name == QLatin1String("voltPrimary"))
            return volt;
        if (name == QLatin1String("currentPrimary"))
            return current;
        if (name == QLatin1String("currentNPrimary"))
            return currentN;
        if (name == QLatin1String("powerPrimary"))
            return power;
        return fallback;
    }
};
