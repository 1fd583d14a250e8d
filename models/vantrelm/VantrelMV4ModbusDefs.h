#pragma once

#include <QObject>

// Carries the VantrelM register enumeration for the meta-object system, so that
// a register key name and its id convert into each other at run time.
class VantrelMV4ModbusDefs : public QObject
{
    Q_OBJECT
public:
    // A key's value is its register id: 0 upwards in declaration order, no gaps.
    enum VantrelMV4Modbus {
        VESKOR_SERIAL_NUMBER,
        VESKOR_MODEL_INITIAL,
        VESKOR_MODEL_NAME,
        VESKOR_DISPLAY,
        VESKOR_CT_NUMBER,
        VESKOR_CT2_SPEC,
        VESKOR_CT2,
        VESKOR_FUNC_TYPE,
        SERIAL_NUMBER,
        HARDWARE_VERSION,
        FIRMWARE_VERSION,
        RELEASE_DATE,
        MODEL_NAME,
        MODEL_INITIAL,
    };
    Q_ENUM(VantrelMV4Modbus)
};
