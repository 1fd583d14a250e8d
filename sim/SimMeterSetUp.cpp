#include "sim/SimMeterSetUp.h"

#include <QByteArray>
#include <QString>

namespace SimMeterSetUp {

namespace {

// The tables keep one row a line.
// clang-format off

// A VantrelX or VantrelM meter commissioned on its network: Modbus on both RS-485
// channels (channel 2 left at the factory's 9600 baud, None 1, address 1), positive
// current directions, sliding demand over 15 minutes in 1-minute steps, full-wave
// energy, IEC convention, SOE on, the password the factory's and no seal, the dual-source
// function counting every energy on source 1 unless its input says otherwise, DST off
// (the European rule set ready), no error on the TOU calendar and no Profibus module. Of the fitted I/O modules' settings
// (the empty slots hold none): status inputs, the IO11 relay for control, the IO31 relay
// for the alarms, pulse outputs for the energies, the analog outputs on 4 to 20 mA for the
// total power and power factor and the analog inputs on 4 to 20 mA; waveform capture
// against the 100 V secondary and 5 A inputs.
const Setting vantrelSettings[] = {
    {"CHANNEL1_PROTOCOL", 0},
    {"CHANNEL2_PROTOCOL", 0},
    {"CHANNEL2_ADDRESS", 1},
    {"CHANNEL2_BAUD", 3},
    {"CHANNEL2_PARITY", 0},
    {"IA_DIRECTION", 0},
    {"IB_DIRECTION", 0},
    {"IC_DIRECTION", 0},
    {"DEMAND_TYPE", 0},
    {"DEMAND_WINDOW", 15},
    {"DEMAND_INTERVAL", 1},
    {"DO_ENERGY_WATT", 1000},
    {"DO_ENERGY_VAR", 1000},
    {"BACKLIGHT_TIME", 5},
    {"ENERGY_TYPE", 1},
    {"VAR_CONVENTION", 0},
    {"VAR_METHOD", 0},
    {"SOE_ENABLED", 1},
    {"LOAD_ATTRIBUTE", 0},
    {"LOAD_VALUE", 100},
    {"DUAL_ENABLE", 1},
    {"DUAL_ENERGY1", 1},
    {"DUAL_ENERGY2", 1},
    {"DUAL_ENERGY3", 1},
    {"DUAL_MODE", 0},
    {"DUAL_DIRECTION", 0},
    {"DHCP_FLAG", 0},
    {"MODBUS_PORT", 502},
    {"HTTP_PORT", 80},
    {"RATED_VOLTAGE", 100},
    {"V_SAG_TRIGGER", 1},
    {"V_SAG_LEVEL_THRESHOLD", 90},
    {"V_SAG_HCYCLE_THRESHOLD", 2},
    {"V_SWELL_TRIGGER", 1},
    {"V_SWELL_THRESHOLD", 110},
    {"WAVE_SAMPLE_TYPE", 1},
    {"WAVEFORM_MANUAL_SET", 0}, // no capture asked for
    {"WAVE_DI111_TRIGGER", 0x0002}, // a capture when the feeder breaker (IO11 DI 1) opens
    {"WAVE_DI211_TRIGGER", 0},
    {"WAVE_DI311_TRIGGER", 0},
    {"RATED_CURRENT", 5.0},
    {"OVER_CURRENT_TRIGGER", 1},
    {"OVER_CURRENT_THRESHOLD", 120},
    {"DST_ENABLE", 0},
    {"DST_FORMAT", 2},
    {"DST_2_START_MONTH", 3},
    {"DST_2_START_WEEK", 5},
    {"DST_2_START_WEEKDAY", 0},
    {"DST_2_END_MONTH", 10},
    {"DST_2_END_WEEK", 5},
    {"DST_2_END_WEEKDAY", 0},
    {"TOU_BILLING_MODE", 0},
    {"PASSWORD", 0},       // the factory's 0000
    {"SEAL_RUNTIME", 0},   // not sealed: no seal option on, the seal off
    {"SEAL_STATUS", 0},
    {"TOU_WRONG_INFO", 0}, // no error on the calendar
    {"PROFIBUS_ADDR", 0},  // no Profibus module
    {"IO11_DI1_TYPE", 0},  // every input a status input (the SOE log's breaker, door, generator)
    {"IO11_DI_PULSE_CONST", 1},
    {"IO11_RO_TYPE", 0},
    {"IO11_RO_OUTPUT", 0},
    {"IO11_RO_WIDTH", 500},
    {"IO21_DI1_TYPE", 0},
    {"IO21_DI_PULSE_CONST", 1},
    {"IO21_DO_TYPE", 0},
    {"IO21_DO_WIDTH", 80},
    {"IO21_DO1_OUTPUT", 0},
    {"IO21_DO2_OUTPUT", 2},
    {"IO21_AO_TYPE", 1},
    {"IO21_AO1_PARA", 6},
    {"IO21_AO1_SLOPE", 0},
    {"IO21_AO2_PARA", 9},
    {"IO21_AO2_SLOPE", 0},
    {"IO31_DI1_TYPE", 0},
    {"IO31_DI_PULSE_CONST", 1},
    {"IO31_AI_TYPE", 1},
    {"IO31_RO_TYPE", 1},
    {"IO31_RO_OUTPUT", 0},
    {"IO31_RO_WIDTH", 500},
    {"ALARM_MAIN", 1},
    {"ALARM_BACKLIGHT", 1},
    {"ALARM_1_ENABLE_BIT", 0x00FF}, // alarms #1 to #8 watch the network
    {"ALARM_1_AND_BIT", 0},         // each on its own
    {"ALARM_1_DO1_BIT", 0},         // the digital outputs give energy pulses
    {"ALARM_1_DO2_BIT", 0},
    {"ALARM_1_DO3_BIT", 0},         // IO22 is not fitted
    {"ALARM_1_DO4_BIT", 0},
};

// An OvriDC EV charger meter on the charger's LAN and RS-485, not sealed, its password the
// factory's: both Modbus ports on,
// sliding demand over 15 minutes in 1-minute steps, the pulse output for the summed
// energy import.
const Setting ovriDCSettings[] = {
    {"PASSWORD", 0},
    {"SEAL_STATUS", 0},
    {"SET_DEFAULT", 0},
    {"DHCP_FLAG", 0},
    {"RTU_ENABLE", 1},
    {"TCP_ENABLE", 1},
    {"TCP_PORT", 502},
    {"DEMAND_TYPE", 0},
    {"DEMAND_WINDOW", 15},
    {"DEMAND_INTERVAL", 1},
    {"PULSE_PARA", 4},
    {"PULSE_COUNT", 1000},
    {"BACKLIGHT_TIME", 5},
};

// A fixed address on the site's LAN, its router as gateway and first name server.
const Address lan[] = {
    {"NET_IP", "192.168.1.100"}, {"SUBNET_IP", "255.255.255.0"}, {"GATE_IP", "192.168.1.1"},
    {"DNS1_IP", "192.168.1.1"},  {"DNS2_IP", "8.8.8.8"},
};

// The alarm settings, rows "#1" to "#8" in use: each channel's limit a little beyond
// the operating point, in its register's units (V and A secondary in tenths and
// thousandths, kW and kvar secondary in thousandths, Hz in hundredths, power factor in
// thousandths), each switching the alarm relay of IO31 ("Relay 31"). Rows "#9" to "#16"
// are left at an over-frequency limit, switched off, on no relay.
const Alarm alarmRows[] = {
    {3, 1, 600, 1000, 3},    // V C above 240.0 V
    {2, 0, 550, 1000, 3},    // V B below 220.0 V
    {11, 1, 4250, 5000, 3},  // I C above 85.000 A
    {17, 1, 688, 5000, 3},   // P Sum above 55.040 kW
    {21, 1, 200, 10000, 3},  // Q Sum above 16.000 kvar
    {5, 1, 1025, 1000, 3},   // V AB above 410.0 V
    {29, 0, 950, 10000, 3},  // PF Sum below 0.950
    {0, 0, 4990, 500, 3},    // Frequency below 49.90 Hz
    {0, 1, 5100, 0, 0},      // #9 to #16: Frequency above 51.00 Hz, off
    {0, 1, 5100, 0, 0},
    {0, 1, 5100, 0, 0},
    {0, 1, 5100, 0, 0},
    {0, 1, 5100, 0, 0},
    {0, 1, 5100, 0, 0},
    {0, 1, 5100, 0, 0},
    {0, 1, 5100, 0, 0},
};

// The day's alarms in the order they came and went: the values the channel had then,
// near what it reads now; the day's trajectory (SimDayTrajectory.cpp) passes through each.
const AlarmRecord alarmLog[] = {
    {1, 1, 3, 601, 3, 5, 12, 30},      // Volts CN 240.4 V: the light load of the night
    {1, 0, 3, 598, 3, 9, 57, 610},     // Volts CN 239.2 V
    {6, 1, 5, 1028, 4, 44, 51, 520},   // Volts AB 411.2 V
    {6, 0, 5, 1023, 4, 52, 6, 440},    // Volts AB 409.2 V
    {7, 1, 29, 948, 6, 30, 27, 380},   // Power Factor Total 0.948: the motors of the morning
    {7, 0, 29, 953, 6, 41, 0, 730},    // Power Factor Total 0.953
    {3, 1, 11, 4290, 9, 41, 30, 250},  // I C 85.800 A: a load on phase C
    {3, 0, 11, 4210, 9, 47, 2, 900},   // I C 84.200 A
    {4, 1, 17, 693, 10, 20, 18, 340},  // Watt Total 55.440 kW: a heater between A and B
    {4, 0, 17, 684, 10, 31, 45, 70},   // Watt Total 54.720 kW
    {5, 1, 21, 203, 11, 2, 33, 810},   // VAR Total 16.240 kvar
    {5, 0, 21, 198, 11, 15, 10, 160},  // VAR Total 15.840 kvar
    {2, 1, 2, 548, 12, 14, 5, 120},    // Volts BN 219.2 V: the heavy load of noon
    {2, 0, 2, 552, 12, 16, 40, 480},   // Volts BN 220.8 V
    {8, 1, 0, 4989, 13, 12, 44, 10},   // Frequency 49.89 Hz
    {8, 0, 0, 4993, 13, 13, 20, 590},  // Frequency 49.93 Hz
};

// The day's input changes: DI 1 the feeder breaker (closed), DI 2 the panel door,
// DI 3 the generator's running signal during its weekly test run.
const SoeRecord soeLog[] = {
    {6, 2, 11, 120, 0b011},
    {6, 9, 47, 560, 0b001},
    {7, 30, 0, 40, 0b101},
    {7, 30, 5, 910, 0b100},
    {7, 30, 6, 230, 0b101},
    {7, 45, 12, 780, 0b001},
    {8, 15, 33, 300, 0b011},
    {8, 21, 4, 650, 0b001},
    {9, 3, 18, 90, 0b011},
    {9, 3, 59, 470, 0b001},
    {9, 58, 40, 820, 0b011},
    {10, 6, 2, 150, 0b001},
    {10, 47, 25, 610, 0b011},
    {10, 52, 9, 330, 0b001},
    {11, 12, 44, 20, 0b000},
    {11, 13, 21, 700, 0b001},
    {12, 5, 36, 480, 0b011},
    {12, 11, 58, 260, 0b001},
    {13, 20, 7, 940, 0b011},
    {13, 26, 45, 110, 0b001},
};

// The Event Log's events: sags below 90 % and swells above 110 % of the rated voltage,
// each a few half-cycles long, as a feeder with a large motor load sees them; the
// seventh a sag that deepened into an interruption and swelled on recovery, recorded
// as one event past the sag threshold ("Voltage Sag, Swell and Interruption").
const EventPattern eventLog[] = {
    {1, "V_SAG_LEVEL_THRESHOLD", 3, 12, 340},
    {1, "V_SAG_LEVEL_THRESHOLD", 6, 41, 80},
    {2, "V_SWELL_THRESHOLD", 2, 5, 910},
    {1, "V_SAG_LEVEL_THRESHOLD", 4, 27, 450},
    {1, "V_SAG_LEVEL_THRESHOLD", 11, 53, 220},
    {2, "V_SWELL_THRESHOLD", 3, 18, 670},
    {7, "V_SAG_LEVEL_THRESHOLD", 14, 9, 220},
};

// A test run: the load goes to the generator ("Grid to Generator", metered "To
// Generator") and comes back ("Generator to Grid", "To Grid") a quarter of an hour later.
const DualSwitch dualRun[] = {
    {1, 2, 7, 30, 5},
    {2, 1, 7, 45, 12},
};

// Firmware releases and the dates they were released, as the meters report them.
struct Release
{
    const char *firmware;
    const char *date;
};
const Release vantrelReleases[] = {
    {"6.06", "210412"},
    {"6.08", "211108"},
    {"6.13", "220914"},
    {"6.15", "230315"},
};
const Release ovriDCReleases[] = {
    {"1.01", "220601"},
    {"1.05", "230512"},
};

// A relay and input module (MDX-IO1) in IO11, an analog output module for 0 to 20 mA in
// IO21 and an analog input module for 0 to 20 mA in IO31 (the analog values are read in
// mA); the other three slots are empty.
const Module fittedModules[] = {
    {"IO11", "11", "101203"},
    {"IO21", "E1", "102204"},
    {"IO31", "F1", "100201"},
};

const char *const slotsByBit[] = {"IO11", "IO21", "IO31", "IO12", "IO22", "IO32"};

// The daylight-saving dates of 2023 for format 1 (month, day, hour, minute), the rule
// times of format 2 (hour, minute); the billing time, the first of the month at midnight.
const Words dstWords[] = {
    {"DST_1_START_TIME", {3, 26, 2, 0}},
    {"DST_1_END_TIEM", {10, 29, 3, 0}},
    {"DST_2_START_TIME", {2, 0}},
    {"DST_2_END_TIME", {3, 0}},
    {"TOU_BILLING_TIME", {1, 0, 0, 0}},
};

const Setting calendar[] = {
    {"DST_1_START_ADJUST", 60},
    {"DST_1_END_ADJUST", 60},
    {"DST_2_START_ADJUST", 60},
    {"DST_2_END_ADJUST", 60},
    {"TOU_YEAR_SEGMENT", 12},
    {"TOU_SCHEDULE_NUMBER", 3},
    {"TOU_SCHEDULE_SEGMENT", 8},
    {"TOU_TARIFF", 4},
    {"TOU_WEEKEND_SETTING", 65}, // Sunday and Saturday
    {"TOU_WEEKEND_SCHEDULE", 3},
    {"TOU_HOLIDAY_SETTING", 8},
    {"TOU_ENABLE", 1},
    {"TOU_SPECIAL_WEEKEND_ENABLE", 0},
};

// Schedule 1 winter working days, 2 summer working days, 3 weekends and holidays: the
// start of each segment (hour, minute) and its tariff (0 sharp, 1 peak, 2 valley,
// 3 normal).
struct Segment
{
    int hour, minute, tariff;
};
const Segment schedules[3][8] = {
    {{0, 0, 2}, {7, 0, 3}, {8, 0, 1}, {11, 0, 3}, {17, 0, 0}, {19, 0, 1}, {21, 0, 3}, {23, 0, 2}},
    {{0, 0, 2}, {6, 0, 3}, {10, 0, 1}, {12, 0, 0}, {15, 0, 1}, {18, 0, 3}, {21, 0, 1}, {23, 0, 2}},
    {{0, 0, 2}, {7, 0, 3}, {11, 0, 2}, {13, 0, 3}, {18, 0, 1}, {20, 0, 3}, {22, 0, 2}, {23, 30, 2}},
};

// The schedule of each month's working days: winter January to March and October to
// December, summer April to September.
const int monthSchedule[12] = {1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1};

// The year's public holidays (month, day).
const int holidays[][2] = {{1, 1}, {4, 7}, {4, 10}, {5, 1}, {5, 18}, {5, 29}, {12, 25}, {12, 26}};

const Setting analogPoints[] = {
    {"_IN_START", 0},
    {"_IN_SECOND", 30},
    {"_IN_THIRD", 70},
    {"_IN_END", 100},
    {"_OUT_START", 0},
    {"_OUT_SECOND", 30},
    {"_OUT_THIRD", 70},
    {"_OUT_END", 100},
};

// clang-format on

} // namespace

QVector<Setting> settings(int family)
{
    if (family == 2)
        return QVector<Setting>(std::begin(ovriDCSettings), std::end(ovriDCSettings));
    return QVector<Setting>(std::begin(vantrelSettings), std::end(vantrelSettings));
}

QVector<Address> networkAddresses(int /*family*/) { return QVector<Address>(std::begin(lan), std::end(lan)); }

// Log 1 the metering values, log 2 the demands, log 3 the energies, log 4 (which has
// less room) the distortion or the bus values.
LogParameters logParameters(int family)
{
    if (family == 2) {
        return {
            {"U_200MS", "I1_200MS", "I2_200MS", "I_SUM_200MS", "P1_200MS", "P2_200MS", "P_SUM_200MS"},
            {"DMD_I1_200MS", "DMD_I2_200MS", "DMD_I_SUM_200MS", "DMD_P1_200MS", "DMD_P2_200MS", "DMD_P_SUM_200MS"},
            {"E1_IMP_1S", "E2_IMP_1S", "E_SUM_IMP_1S", "C1_IMP_1S", "C2_IMP_1S", "C_SUM_IMP_1S"},
            {"U_200MS", "I_SUM_200MS", "P_SUM_200MS", "RF_U_200MS"},
        };
    }
    return {
        {"FREQ_1S", "UA_1S", "UB_1S", "UC_1S", "IA_1S", "IB_1S", "IC_1S", "P_1S", "Q_1S", "S_1S", "PF_1S"},
        {"P_DMD_1S", "Q_DMD_1S", "S_DMD_1S", "IA_DMD_1S", "IB_DMD_1S", "IC_DMD_1S"},
        {"EP_IMP_1S", "EP_EXP_1S", "EQ_IMP_1S", "EQ_EXP_1S"},
        {"THD_V1_3S", "THD_V2_3S", "THD_V3_3S", "THD_I1_3S", "THD_I2_3S", "THD_I3_3S"},
    };
}

QVector<int> logSectors() { return {40, 30, 20, 10}; }

QVector<Alarm> alarms() { return QVector<Alarm>(std::begin(alarmRows), std::end(alarmRows)); }

const char *extremeOfAlarmChannel(int channel)
{
    const struct
    {
        int channel;
        const char *extreme;
    } channels[] = {{0, "FREQ"}, {1, "V1"},  {2, "V2"},  {3, "V3"}, {5, "V12"}, {6, "V23"}, {7, "V31"},
                    {9, "I1"},   {10, "I2"}, {11, "I3"}, {17, "P"}, {21, "Q"},  {25, "S"},  {29, "PF"}};
    for (const auto &c : channels) {
        if (c.channel == channel)
            return c.extreme;
    }
    return nullptr;
}

QVector<AlarmRecord> alarmRecords() { return QVector<AlarmRecord>(std::begin(alarmLog), std::end(alarmLog)); }

QVector<SoeRecord> soeRecords() { return QVector<SoeRecord>(std::begin(soeLog), std::end(soeLog)); }

QVector<EventPattern> eventPatterns() { return QVector<EventPattern>(std::begin(eventLog), std::end(eventLog)); }

int eventSpacingMinutes() { return 8; }

QVector<DualSwitch> dualSwitches() { return QVector<DualSwitch>(std::begin(dualRun), std::end(dualRun)); }

// Twice a week, so a full log of 50 runs lies within the meter's run time.
int dualRunSpacingHours() { return 84; }

QString hardwareVersion() { return QStringLiteral("1.02"); }

QString releaseDate(int family, const QString &firmware)
{
    const Release *begin = family == 2 ? std::begin(ovriDCReleases) : std::begin(vantrelReleases);
    const Release *end = family == 2 ? std::end(ovriDCReleases) : std::end(vantrelReleases);
    QString date = QLatin1String(begin->date);
    for (const Release *r = begin; r != end; ++r) {
        if (QLatin1String(r->firmware) <= firmware)
            date = QLatin1String(r->date);
    }
    return date;
}

QString bootVersion(bool independentWiring)
{
    return independentWiring ? QStringLiteral("V1.607") : QStringLiteral("V1.506");
}

QString macAddress() { return QStringLiteral("00:1B:5C:08:2A:41"); }

int powerSupplyType() { return 0; }

QVector<Module> modules() { return QVector<Module>(std::begin(fittedModules), std::end(fittedModules)); }

QVector<const char *> moduleSlots() { return QVector<const char *>(std::begin(slotsByBit), std::end(slotsByBit)); }

namespace {

QByteArray numbered(const char *pattern, int a) { return QString::fromLatin1(pattern).arg(a).toLatin1(); }

QByteArray numbered(const char *pattern, int a, int b) { return QString::fromLatin1(pattern).arg(a).arg(b).toLatin1(); }

// The year segments, schedules and holidays by key; the schedules and holidays not in
// use hold zeros (a schedule or holiday of schedule 1).
void addTouCalendar(QVector<Words> &w, QVector<QByteArray> &keys)
{
    const auto add = [&](const QByteArray &key, QVector<quint16> words) {
        keys << key;
        w << Words{nullptr, std::move(words)};
    };
    for (int month = 1; month <= 12; ++month) {
        add(numbered("TOU_YEAR_%1_DATE", month), {quint16(month), 1});
        add(numbered("TOU_YEAR_%1_SCHEDULE", month), {quint16(monthSchedule[month - 1])});
        add(numbered("TOU_YEAR_%1_WEEKEND_SETTING", month), {65});
        const char *const days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
        for (int d = 0; d < 7; ++d) {
            const bool weekend = d == 0 || d == 6;
            add(QStringLiteral("TOU_YEAR_%1_%2_SCHEDULE").arg(month).arg(QLatin1String(days[d])).toLatin1(),
                {quint16(weekend ? 3 : monthSchedule[month - 1])});
        }
    }
    for (int sc = 1; sc <= 14; ++sc) {
        for (int n = 1; n <= 14; ++n) {
            const Segment s = sc <= 3 && n <= 8 ? schedules[sc - 1][n - 1] : Segment{0, 0, 0};
            add(numbered("TOU_SCHEDULE_%1_%2_TIME", sc, n), {quint16(s.hour), quint16(s.minute)});
            add(numbered("TOU_SCHEDULE_%1_%2_TARIFF", sc, n), {quint16(s.tariff)});
        }
    }
    const int holidayCount = int(sizeof holidays / sizeof *holidays);
    for (int h = 1; h <= 30; ++h) {
        const bool used = h <= holidayCount;
        add(numbered("TOU_HOLIDAY_%1_DATE", h),
            {quint16(used ? holidays[h - 1][0] : 0), quint16(used ? holidays[h - 1][1] : 0)});
        add(numbered("TOU_HOLIDAY_%1_SCHEDULE", h), {quint16(used ? 3 : 1)});
    }
}

} // namespace

QVector<Words> calendarWords()
{
    static QVector<QByteArray> keys; // the numbered keys' texts live as long as the tables
    static QVector<Words> all;
    if (all.isEmpty()) {
        all = QVector<Words>(std::begin(dstWords), std::end(dstWords));
        QVector<Words> tou;
        addTouCalendar(tou, keys);
        for (int i = 0; i < tou.size(); ++i)
            all << Words{keys[i].constData(), tou[i].words};
    }
    return all;
}

QVector<Setting> calendarSettings() { return QVector<Setting>(std::begin(calendar), std::end(calendar)); }

namespace {

bool isHoliday(const QDate &d)
{
    for (const auto &h : holidays) {
        if (d.month() == h[0] && d.day() == h[1])
            return true;
    }
    return false;
}

bool isWorkingDay(const QDate &d) { return d.dayOfWeek() <= 5 && !isHoliday(d); }

// The moment of the day a tariff's largest demand comes on a working day of the month:
// inside a segment of that tariff in the month's schedule (the total's in the peak).
QTime touDemandMoment(int month, const QString &tariff)
{
    const struct
    {
        const char *tariff;
        int summerHour, summerMinute, winterHour, winterMinute;
    } moments[] = {{"SHARP", 13, 45, 17, 45},
                   {"PEAK", 16, 30, 9, 30},
                   {"VALLEY", 5, 15, 5, 15},
                   {"NORMAL", 19, 15, 12, 15},
                   {"TOTAL", 16, 30, 9, 30}};
    const bool summer = monthSchedule[month - 1] == 2;
    for (const auto &m : moments) {
        if (tariff == QLatin1String(m.tariff))
            return summer ? QTime(m.summerHour, m.summerMinute) : QTime(m.winterHour, m.winterMinute);
    }
    return QTime();
}

} // namespace

QDateTime touDemandTime(bool currentMonth, const QString &tariff, const QDateTime &clock)
{
    if (!clock.isValid())
        return QDateTime();
    const QDate monthStart = QDate(clock.date().year(), clock.date().month(), 1).addMonths(currentMonth ? 0 : -1);
    const QTime moment = touDemandMoment(monthStart.month(), tariff);
    const auto at = [&](const QDate &d) { return QDateTime(d, moment, clock.timeSpec()); };
    if (!currentMonth) {
        // The prior month's: its second Wednesday that is a working day.
        int wednesdays = 0;
        for (QDate d = monthStart; d.month() == monthStart.month(); d = d.addDays(1)) {
            if (d.dayOfWeek() == 3 && isWorkingDay(d) && ++wednesdays == 2)
                return at(d);
        }
        return QDateTime(monthStart, QTime(0, 0), clock.timeSpec());
    }
    // The current month's: its latest Wednesday before the clock, else its latest working
    // day before it; none yet, the month's start, when its demands began anew.
    QDate latestWorkingDay;
    for (QDate d = clock.date(); d >= monthStart; d = d.addDays(-1)) {
        if (!isWorkingDay(d) || at(d) >= clock)
            continue;
        if (d.dayOfWeek() == 3)
            return at(d);
        if (!latestWorkingDay.isValid())
            latestWorkingDay = d;
    }
    return latestWorkingDay.isValid() ? at(latestWorkingDay) : QDateTime(monthStart, QTime(0, 0), clock.timeSpec());
}

QDateTime touMonthStart(bool currentMonth, const QDateTime &clock)
{
    if (!clock.isValid())
        return QDateTime();
    const QDate month = QDate(clock.date().year(), clock.date().month(), 1).addMonths(currentMonth ? 0 : -1);
    return QDateTime(month, QTime(0, 0), clock.timeSpec());
}

QVector<Words> touFactoryWords()
{
    static QVector<QByteArray> keys; // the numbered keys' texts live as long as the table
    static QVector<Words> all;
    if (all.isEmpty()) {
        for (int month = 1; month <= 12; ++month)
            keys << numbered("TOU_YEAR_%1_DATE", month);
        for (const QByteArray &key : keys)
            all << Words{key.constData(), {1, 1}};
        all << Words{"TOU_BILLING_TIME", {1, 0, 0, 0}};
    }
    return all;
}

QVector<Setting> touFactorySettings()
{
    static QVector<QByteArray> keys;
    static QVector<Setting> all;
    if (all.isEmpty()) {
        const char *const days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
        for (int month = 1; month <= 12; ++month) {
            keys << numbered("TOU_YEAR_%1_SCHEDULE", month);
            for (const char *day : days)
                keys << QStringLiteral("TOU_YEAR_%1_%2_SCHEDULE").arg(month).arg(QLatin1String(day)).toLatin1();
        }
        for (int h = 1; h <= 30; ++h)
            keys << numbered("TOU_HOLIDAY_%1_SCHEDULE", h);
        for (const QByteArray &key : keys)
            all << Setting{key.constData(), 1};
        const Setting general[] = {{"TOU_YEAR_SEGMENT", 1},
                                   {"TOU_SCHEDULE_NUMBER", 1},
                                   {"TOU_SCHEDULE_SEGMENT", 1},
                                   {"TOU_TARIFF", 1},
                                   {"TOU_WEEKEND_SCHEDULE", 1}};
        all += QVector<Setting>(std::begin(general), std::end(general));
    }
    return all;
}

QVector<Setting> networkFactorySettings() { return {{"DHCP_FLAG", 0}, {"MODBUS_PORT", 502}, {"HTTP_PORT", 80}}; }

QVector<Address> networkFactoryAddresses()
{
    return {{"NET_IP", "192.168.1.254"},
            {"SUBNET_IP", "255.255.255.0"},
            {"GATE_IP", "192.168.1.1"},
            {"DNS1_IP", "0.0.0.0"},
            {"DNS2_IP", "0.0.0.0"}};
}

QVector<Setting> analogOutputPoints() { return QVector<Setting>(std::begin(analogPoints), std::end(analogPoints)); }

QVector<const char *> customReadParameters(int family)
{
    if (family == 2)
        return {"U_200MS", "I1_200MS", "I2_200MS", "P_SUM_200MS", "E_SUM_IMP_1S", "C_SUM_IMP_1S"};
    return {"UA_1S", "UB_1S", "UC_1S", "IA_1S",   "IB_1S",     "IC_1S",
            "P_1S",  "Q_1S",  "PF_1S", "FREQ_1S", "EP_IMP_1S", "EQ_IMP_1S"};
}

double settingValue(int family, const char *key, double fallback)
{
    for (const Setting &s : settings(family)) {
        if (qstrcmp(s.key, key) == 0)
            return s.value;
    }
    return fallback;
}

} // namespace SimMeterSetUp
