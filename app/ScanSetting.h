#pragma once

#include <QMetaType>

// What a device scan of the start window would look for. The scan controls stay hidden
// and nothing starts a scan; the type exists for the scan signals.
struct ScanSetting
{
    int model = 0;
    int connectWay = 0;
};

Q_DECLARE_METATYPE(ScanSetting)
