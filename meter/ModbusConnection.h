#pragma once

#include "platform/ComPortClaims.h"

#include <QString>
#include <cstdint>

#include <modbus.h>

// How a connected meter is reached. The context is owned by the Meter holding this record
// and is ended only through Meter::closeConnection.
struct ModbusConnection
{
    modbus_t *context = nullptr; // open RTU or TCP context; null until a connect succeeds
    bool connected = false;      // true once the connect task stored a live context
    QString ipAddress;           // Modbus TCP: the meter's IP address text; empty for RTU
    int32_t comNumber = 0;       // Modbus RTU: the COM port number; 0 for TCP
    ComPortClaim portClaim;      // Modbus RTU: the serial device taken, released with the context
};
