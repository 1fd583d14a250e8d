#include "config/SettingRanges.h"

namespace SettingRanges {

namespace {

int within(int value, int lowest, int highest, int fallback)
{
    return value >= lowest && value <= highest ? value : fallback;
}

} // namespace

bool isBaudRate(int baudRate)
{
    for (int rate : baudRates) {
        if (rate == baudRate)
            return true;
    }
    return false;
}

IniSetting withAllowedValues(const IniSetting &setting)
{
    IniSetting s = setting;
    s.commonSetting.meterModel = within(s.commonSetting.meterModel, 0, 3, defaultMeterModel);
    s.commonSetting.connectWay = within(s.commonSetting.connectWay, 0, 1, defaultConnectWay);
    if (!isBaudRate(s.modbusRTUSetting.baudRate))
        s.modbusRTUSetting.baudRate = defaultBaudRate;
    s.modbusRTUSetting.parity = within(s.modbusRTUSetting.parity, 0, 3, defaultParity);
    // The ranges of the window's spin boxes.
    s.modbusRTUSetting.slaveAddress = within(s.modbusRTUSetting.slaveAddress, 1, 255, defaultSlaveAddress);
    s.modbusTCPSetting.unitId = within(s.modbusTCPSetting.unitId, 1, 255, defaultUnitId);
    if (s.modbusCommonSetting.timeout <= 0)
        s.modbusCommonSetting.timeout = defaultTimeout;
    return s;
}

} // namespace SettingRanges
