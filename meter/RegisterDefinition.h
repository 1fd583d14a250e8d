#pragma once

#include <QMap>
#include <QString>
#include <QVector>
#include <cstdint>

// Where one register lies and how it is read, written and decoded.
// An all-zero definition stands for a register the map does not hold.
struct RegisterDefinition
{
    int32_t address = 0;           // register address (fc 3) or bit address (fc 2, 1)
    int32_t count = 0;             // registers, or bits for discrete inputs and coils
    int32_t readFunctionCode = 0;  // 3 holding registers, 2 discrete inputs, 1 coils
    int32_t writeFunctionCode = 0; // 16 write multiple registers, 5 write single coil, 0 read-only
    int32_t dataType = 0;          // the translator's data type code, 0 to 36

    bool operator==(const RegisterDefinition &o) const
    {
        return address == o.address && count == o.count && readFunctionCode == o.readFunctionCode
            && writeFunctionCode == o.writeFunctionCode && dataType == o.dataType;
    }
    bool operator!=(const RegisterDefinition &o) const { return !(*this == o); }
};

// One change of a family's register map for newer firmware.
struct RegisterPatch
{
    enum Operation : int32_t { Add = 0, Remove = 1, Replace = 2 };

    int32_t operation = Add;
    int32_t registerId = 0;
    RegisterDefinition definition;
};

using RegisterMap = QMap<int, RegisterDefinition>;
// Firmware version text to the patches that version brings, applied in ascending text order.
using RegisterPatchMap = QMap<QString, QVector<RegisterPatch>>;
