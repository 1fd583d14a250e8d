#pragma once

#include "meter/IniSetting.h"
#include "meter/SortString.h"

#include <QMetaType>
#include <QString>

// One device found by a device scan: its key, the setting it answered with, the result
// (0 answered, 1 failed) and its serial number.
struct ScanPair
{
    SortString key;
    IniSetting setting;
    int result = 1;
    QString serialNumber;
};

Q_DECLARE_METATYPE(ScanPair)
