#pragma once

#include <QVector>

// How a simulated meter is set up for the network it measures (see SimOperatingPoint.h):
// its settings, the parameters its data logs record and the alarm and SOE records it
// has kept, as plain tables by register key. The register image writes them over the
// by-type defaults, each by its key's own definition, so every address stays the map's.
namespace SimMeterSetUp {

// A setting by key, in the units its page shows (the register's own scale applies).
struct Setting
{
    const char *key;
    double value;
};

// An address setting of the network module, shown as a dotted address.
struct Address
{
    const char *key;
    const char *dotted;
};

// An alarm setting (row "#n" of the Alarm page): channel, comparison, limit in the
// register's units, delay in ms, relay.
struct Alarm
{
    int channel, compare, limit, delay, relay;
};

// An alarm record: the alarm setting that raised it, whether the alarm came (1) or went
// (0), the channel, its value in the register's units (the channel's secondary scale,
// which the Alarm Log divides and multiplies by the primary ratio) and its time of day.
struct AlarmRecord
{
    int limit, direction, channel, value;
    int hour, minute, second, millisecond;
};

// An SOE record: its time of day and the digital input states after the change.
struct SoeRecord
{
    int hour, minute, second, millisecond;
    int inputs;
};

// The data logs' parameters by key, logs 1 to 4 in order.
using LogParameters = QVector<QVector<const char *>>;

// The family's settings (with the line settings of the port it answers on written
// separately), network addresses and data-log parameters.
QVector<Setting> settings(int family);
QVector<Address> networkAddresses(int family);
LogParameters logParameters(int family);
// Sectors each data log has been given, logs 1 to 4 (logs 1 to 3 share 100).
QVector<int> logSectors();

// The alarm and SOE logs of a VantrelX or VantrelM meter on 2023-07-18, and its alarm
// settings, rows "#1" to "#16".
QVector<Alarm> alarms();
QVector<AlarmRecord> alarmRecords();
QVector<SoeRecord> soeRecords();

} // namespace SimMeterSetUp
