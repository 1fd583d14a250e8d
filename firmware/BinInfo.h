#pragma once

#include <QString>

// Identification of a firmware image or of a meter's boot loader. The firmware
// file fills model and hardVer; the boot loader also reports its COM number and
// software version. Both sides share this one layout.
struct BinInfo
{
    int comNum = 0;
    QString model;
    QString hardVer;
    QString softVer;
};

using BootDeviceInfo = BinInfo;
