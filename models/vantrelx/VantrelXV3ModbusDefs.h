#pragma once

#include <QObject>

// Carries the VantrelX register enumeration for the meta-object system, so that
// a register key name and its id convert into each other at run time.
class VantrelXV3ModbusDefs : public QObject
{
    Q_OBJECT
public:
    // The register keys, each with its register id as value (0 to 4033): one list for both
    // Vantrel families, kept in the included file.
    enum VantrelXV3Modbus {
#include "models/vantrel/VantrelModbusKeys.def"
    };
    Q_ENUM(VantrelXV3Modbus)
};
