#pragma once

#include <QMetaType>
#include <cstdint>

// The meter's operating mode as the restrictor derives it from the watched
// registers. The main window shows independentOff, the meter window hides or
// shows the independent-wiring pages by the first two fields, and the fillers
// scale readings by the reading modes and the CT type.
struct MeterMode
{
    int32_t independentUnsupported = 0; // 1: the meter cannot wire independently
    int32_t independentOff = 0;         // 0: independent wiring on, 1: off
    int32_t wiringIndex = 0;            // 0 to 4: index of the wiring tables
    int32_t realTimeReading = 0;        // 0: readings are scaled to primary units
    int32_t energyReading = 0;          // 0: energy shown times 100 with 1 decimal
    int32_t ctType = 0;                 // 0, 1, 2 for a CT2 specification of 5, 200, 333

    bool operator==(const MeterMode &o) const
    {
        return independentUnsupported == o.independentUnsupported && independentOff == o.independentOff
            && wiringIndex == o.wiringIndex && realTimeReading == o.realTimeReading && energyReading == o.energyReading
            && ctType == o.ctType;
    }
    bool operator!=(const MeterMode &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(MeterMode)
