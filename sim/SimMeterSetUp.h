#pragma once

#include <QDateTime>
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
// The maximum and minimum an alarm channel watches ("V3" for channel 3, Volts CN), as
// the Max/Min keys name it; null for a channel without one.
const char *extremeOfAlarmChannel(int channel);
QVector<AlarmRecord> alarmRecords();
QVector<SoeRecord> soeRecords();

// The power-quality events of the Event Log repeat this pattern, one event every
// eventSpacingMinutes from 2023-07-18 00:00 on: the event's reason bits (1 sag, 2 swell,
// 4 interruption, so 7 all three in one event), the setting whose threshold it crossed,
// how many half-cycles it lasted and the second and millisecond of its minute. The
// record carries the rated voltage setting too.
struct EventPattern
{
    int reason;
    const char *thresholdKey;
    int halfCycles;
    int second, millisecond;
};
QVector<EventPattern> eventPatterns();
int eventSpacingMinutes();

// The dual-source log's records are the generator's test runs, every
// dualRunSpacingHours, the last on 2023-07-18 (as the SOE log's input 3 shows): each run
// switches the load to the generator and back (switching mode, metering direction after
// the switch, time of day). The energies are the meter's counters at that time.
struct DualSwitch
{
    int control, direction;
    int hour, minute, second;
};
QVector<DualSwitch> dualSwitches();
int dualRunSpacingHours();

// The identity of the meter beside its model code, serial number and firmware: the
// hardware version (two numbers for an OvriDC EV meter) and the release date of its
// firmware version (six characters "yymmdd": the latest release not above it), the
// boot version of a VantrelX or VantrelM meter (one that runs independent wiring or
// not), the MAC address of its network port.
QString hardwareVersion();
QString releaseDate(int family, const QString &firmware);
QString bootVersion(bool independentWiring);
QString macAddress();
// The power supply type an OvriDC EV meter reports: 0, the standard wide-range auxiliary
// supply (the model code's digits are its mounting and current input, not its supply).
int powerSupplyType();

// An I/O module fitted in a slot ("IO11" ... "IO32"): its model code as the family's
// item definitions name it ("11" an MDX-IO1 in IO11, "E1" an analog module for 0 to 20 mA,
// whose code gives the ranges its AO or AI type offers) and its hardware and software
// versions as the six characters of its version registers ("101203": 1.01 and 2.03).
// The slots not listed are empty, and the module status word reports these slots alone.
struct Module
{
    const char *slot;
    const char *model;
    const char *versions;
};
QVector<Module> modules();
// The status bit of each slot, in the order of the status word's bits.
QVector<const char *> moduleSlots();

// A setting that takes several registers (dates and times), its words as the register
// holds them.
struct Words
{
    const char *key;
    QVector<quint16> words;
};
// The daylight-saving rules (European: last Sunday of March 02:00 to last Sunday of
// October 03:00, an hour either way) and the TOU calendar: a year segment a month,
// three schedules (winter and summer working days, weekends and holidays) of eight
// segments over four tariffs, the year's holidays.
QVector<Words> calendarWords();
QVector<Setting> calendarSettings();
// The TOU settings a reset to default leaves (every other TOU setting 0): TOU off, one
// year segment from 01-01 on schedule 1, one schedule of one segment from 00:00 on the
// first tariff, no holidays, billing on the first of the month at midnight.
QVector<Words> touFactoryWords();
QVector<Setting> touFactorySettings();

// The network module's factory settings, which "Restore Default" brings back: DHCP off,
// 192.168.1.254/255.255.255.0 with gateway 192.168.1.1, no name servers, Modbus TCP port
// 502, HTTP port 80, no description.
QVector<Setting> networkFactorySettings();
QVector<Address> networkFactoryAddresses();

// When a TOU tariff's largest demand of the month came ("SHARP" ... "TOTAL"; the
// current month the clock's, the prior one the month before): a working day's segment
// of that tariff in the month's schedule, the total's in the peak tariff, whose demand
// is the largest; in the current month before the clock.
QDateTime touDemandTime(bool currentMonth, const QString &tariff, const QDateTime &clock);
// The start of the clock's month or of the month before, when their demands began.
QDateTime touMonthStart(bool currentMonth, const QDateTime &clock);

// The analog output points (in %) of a linear 4 to 20 mA output over the parameter's
// full range, by key ending ("_IN_START" ...).
QVector<Setting> analogOutputPoints();

// The parameters the Custom Read block serves, in slot order.
QVector<const char *> customReadParameters(int family);

// A setting's value in the family's set-up (fallback when the set-up leaves it alone).
double settingValue(int family, const char *key, double fallback);

} // namespace SimMeterSetUp
