#pragma once

#include <QString>
#include <cstdint>

// One entry of the model catalogue: what a reported model code stands for.
struct ModelInfo
{
    int32_t family = 0;   // MeterModel code of the model's family: 0, 1 or 2
    int32_t edition = 0;  // 0 the maker's own models; 1 and 2 built for two other firms
    int32_t mounting = 0; // 1 or 2
    int32_t input = 0;    // 0 to 5
    int32_t variant = 0;  // 0 to 9, one value per product variant of a family and edition
    QString displayName;  // shown to the user (tab title)

    bool operator==(const ModelInfo &o) const
    {
        return family == o.family && edition == o.edition && mounting == o.mounting && input == o.input
            && variant == o.variant && displayName == o.displayName;
    }
    bool operator!=(const ModelInfo &o) const { return !(*this == o); }
};
