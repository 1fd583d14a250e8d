#pragma once

#include "meter/IniSetting.h"

#include <QMetaType>
#include <QString>

// What a finished connect task leaves of one meter, for the main window and the meter window.
struct ConnectResult
{
    IniSetting setting; // the setting stored by a successful connect; all zero after a failure
    int result = 1;     // 0 connected, 1 failed
    QString serialNumber;
    QString modelDisplayName;
    QString firmwareVersion;
};

Q_DECLARE_METATYPE(ConnectResult)
