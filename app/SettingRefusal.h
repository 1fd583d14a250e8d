#pragma once

#include "meter/IniSetting.h"

#include <QString>

// Why a connection setting's number is not taken, in the words of the meter's setting
// pages ("Scan Rate : 40000 is out of range! Range : 2000~30000"). The start window and
// the device dialogs refuse with it what their fields cannot hold, rather than store 0 or
// connect with a value nobody chose.
namespace SettingRefusal {

// The fields' ranges, as their tool tips name them.
constexpr int lowestTimeout = 1000;
constexpr int highestTimeout = 30000;
constexpr int lowestScanRate = 2000;
constexpr int highestScanRate = 30000;
constexpr int lowestComNum = 1;
constexpr int highestComNum = 999;
constexpr int lowestPortNum = 1;
constexpr int highestPortNum = 65535;

// Why text, typed into the field named caption, is not a whole number from lowest to
// highest; empty when it is.
QString ofText(const QString &caption, const QString &text, int lowest, int highest);

// The refusal of an IP address the field shows, in the same words.
QString ofAddress(const QString &caption, const QString &address);

// Why a setting cannot be connected with: its scan rate, or the port of its connect way
// (the COM number of Modbus RTU, the port number of Modbus TCP), outside its range;
// empty when it can. The timeout is left to the link, which waits at most its ceiling.
QString ofUsedValues(const IniSetting &setting);

} // namespace SettingRefusal
