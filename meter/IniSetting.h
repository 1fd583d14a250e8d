#pragma once

#include "meter/MeterModel.h"

#include <QMetaType>
#include <QString>
#include <cstdint>

// The connection settings of one meter, in five parts. Every setting the program makes
// starts with every number 0 and both texts empty.

struct CommonSetting
{
    MeterModel meterModel = 0; // 0 VantrelX, 1 VantrelM, 2 OvriDC EV, 3 automatic
    int32_t connectWay = 0;    // 0 Modbus RTU, 1 Modbus TCP

    bool operator==(const CommonSetting &o) const { return meterModel == o.meterModel && connectWay == o.connectWay; }
};

struct ModbusCommonSetting
{
    int32_t timeout = 0;  // response time-out as the user enters it, ms
    int32_t scanRate = 0; // period of the periodic page read, ms

    bool operator==(const ModbusCommonSetting &o) const { return timeout == o.timeout && scanRate == o.scanRate; }
};

struct ModbusRTUSetting
{
    int32_t comNum = 0;
    int32_t slaveAddress = 0;
    int32_t baudRate = 0;
    int32_t parity = 0; // 0 none with one stop bit, 1 none with two, 2 odd, 3 even

    bool operator==(const ModbusRTUSetting &o) const
    {
        return comNum == o.comNum && slaveAddress == o.slaveAddress && baudRate == o.baudRate && parity == o.parity;
    }
};

struct ModbusTCPSetting
{
    QString ipAddress; // IPv4 address, dotted decimal
    int32_t unitId = 0;
    int32_t portNum = 0;

    bool operator==(const ModbusTCPSetting &o) const
    {
        return ipAddress == o.ipAddress && unitId == o.unitId && portNum == o.portNum;
    }
};

struct CustomizeSetting
{
    int32_t active = 0;  // non-zero: connect the devices of the customize file instead
    QString settingFile; // customize file name, relative to the customize folder

    bool operator==(const CustomizeSetting &o) const { return active == o.active && settingFile == o.settingFile; }
};

struct IniSetting
{
    CommonSetting commonSetting;
    ModbusCommonSetting modbusCommonSetting;
    ModbusRTUSetting modbusRTUSetting;
    ModbusTCPSetting modbusTCPSetting;
    CustomizeSetting customizeSetting;

    bool operator==(const IniSetting &o) const
    {
        return commonSetting == o.commonSetting && modbusCommonSetting == o.modbusCommonSetting
            && modbusRTUSetting == o.modbusRTUSetting && modbusTCPSetting == o.modbusTCPSetting
            && customizeSetting == o.customizeSetting;
    }
    bool operator!=(const IniSetting &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(ModbusRTUSetting)
Q_DECLARE_METATYPE(ModbusTCPSetting)
Q_DECLARE_METATYPE(IniSetting)
