#pragma once

#include "meter/IniSetting.h"

// The values the start window can show for each field of a connection setting, and the
// default a field takes when "setting.ini" holds a value outside them (0 for an absent
// key, a stray number). The window shows the default, Proceed connects with it and
// writes it back: what the window shows is what the connection uses. The scan rate, the
// COM number, the port number and a time-out above 0 are shown as they are stored and keep
// their value: a scan rate or port nobody chose is never put in their place (Proceed
// refuses one outside its range).
namespace SettingRanges {

constexpr int defaultMeterModel = 3; // automatic: no family chosen, as the window shows it
constexpr int defaultConnectWay = 0; // Modbus RTU
constexpr int defaultBaudRate = 9600;
constexpr int defaultParity = 0; // none, one stop bit
constexpr int defaultSlaveAddress = 1;
constexpr int defaultUnitId = 1;
constexpr int defaultTimeout = 1000; // ms, for a time-out of 0 or less, which no reply can meet

// The serial speeds the start window offers, in the order of its list.
inline constexpr int baudRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200};

bool isBaudRate(int baudRate); // one of baudRates

// The setting with each field outside its allowed values replaced by its default.
IniSetting withAllowedValues(const IniSetting &setting);

} // namespace SettingRanges
