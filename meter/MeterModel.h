#pragma once

#include <cstdint>

// The family code of a meter: 0 VantrelX (V3), 1 VantrelM (V4), 2 OvriDC EV, 3 automatic
// (try the families of the model table). Stored as a number in memory and in
// "setting.ini", as text in "settings.json" (see SettingCodec).
using MeterModel = int32_t;

// Named family codes, for readability where a literal would say little.
namespace MeterFamily {
enum : MeterModel {
    VantrelXV3 = 0,
    VantrelMV4 = 1,
    OvriDCEV = 2,
    Automatic = 3,
};
} // namespace MeterFamily
