// The meter's clear commands and its data-log settings: a clear clears the readings,
// counters or log it names, as the meter's own clear does, and a data log's new record
// registers and sectors give its record size and room.
#include "meter/RegisterKeys.h"
#include "pages/DataType.h"
#include "sim/SimMeterSetUp.h"
#include "sim/SimReadingRegisters.h"
#include "sim/SimRegisterImage.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

bool startsWith(const QString &q, const char *prefix) { return q.startsWith(QLatin1String(prefix)); }

bool isExtreme(const QString &q) { return q.endsWith(QLatin1String("_MAX")) || q.endsWith(QLatin1String("_MIN")); }

// The energies and charges: every counter but the run time, the TOU tariffs' and the
// dual-source energies, which have clears of their own.
bool isEnergy(const QString &q)
{
    return q != QLatin1String("DEVICE_RUNTIME") && !startsWith(q, "TOU_") && !startsWith(q, "GRID_ENERGY")
        && !startsWith(q, "GEN_ENERGY");
}

bool isDualEnergy(const QString &q) { return startsWith(q, "GRID_ENERGY") || startsWith(q, "GEN_ENERGY"); }

bool isRunTime(const QString &q) { return q == QLatin1String("DEVICE_RUNTIME"); }

// The present demands (not the TOU tariffs' largest ones, nor the maxima of the Max/Min
// table).
bool isDemand(const QString &q)
{
    return (q.endsWith(QLatin1String("_DMD")) || startsWith(q, "DMD_") || q.contains(QLatin1String("_DMD_SUM2")))
        && !startsWith(q, "TOU_") && !isExtreme(q);
}

// The TOU readings of one tariff: its energies of both months and its largest demands.
template <const char *Tariff>
bool isTariff(const QString &q)
{
    return startsWith(q, "TOU_") && q.contains(QLatin1Char('_') + QLatin1String(Tariff));
}
const char sharp[] = "SHARP", peak[] = "PEAK", valley[] = "VALLEY", normal[] = "NORMAL", total[] = "TOTAL";

const char *const commandKeys[] = {"ENERGY_CLEAR",      "DEMAND_CLEAR",   "MAXMIN_CLEAR",      "RUNTIME_CLEAR",
                                   "TOU_SHARP_CLEAR",   "TOU_PEAK_CLEAR", "TOU_VALLEY_CLEAR",  "TOU_NORMAL_CLEAR",
                                   "TOU_TOTAL_CLEAR",   "ALARM_CLEAR",    "EVENT_CLEAR",       "WAVE_CLEAR",
                                   "LOG1_CLEAR",        "LOG2_CLEAR",     "LOG3_CLEAR",        "LOG4_CLEAR",
                                   "DUAL_ENERGY_CLEAR", "DUAL_LOG_CLEAR", "TOU_DEFAULT_RESET", "NET_RESTORE_DEFAULT"};

} // namespace

// The command registers read 0 until a command is written to them.
void SimRegisterImage::findCommands()
{
    for (const char *key : commandKeys) {
        const RegisterDefinition d = definitionOf(key);
        if (d.readFunctionCode != 3 || d.count != 1)
            continue;
        m_commands << Command{d.address, QByteArray(key)};
        setRegisters(d.address, {0});
    }
}

long long SimRegisterImage::registerNumber(const char *key) const
{
    const RegisterDefinition d = definitionOf(key);
    if (d.readFunctionCode != 3 || d.count <= 0)
        return 0;
    if (d.count == 1)
        return reg(d.address);
    return (static_cast<long long>(reg(d.address + d.count - 2)) << 16) | reg(d.address + d.count - 1);
}

void SimRegisterImage::runCommand(const QByteArray &key)
{
    struct Tariff
    {
        const char *key;
        bool (*clears)(const QString &);
    };
    const Tariff tariffs[] = {{"TOU_SHARP_CLEAR", isTariff<sharp>},
                              {"TOU_PEAK_CLEAR", isTariff<peak>},
                              {"TOU_VALLEY_CLEAR", isTariff<valley>},
                              {"TOU_NORMAL_CLEAR", isTariff<normal>},
                              {"TOU_TOTAL_CLEAR", isTariff<total>}};
    if (key == "ENERGY_CLEAR")
        restartCounters(isEnergy);
    else if (key == "DUAL_ENERGY_CLEAR")
        restartCounters(isDualEnergy);
    else if (key == "RUNTIME_CLEAR")
        restartCounters(isRunTime);
    else if (key == "DEMAND_CLEAR")
        clearDemands();
    else if (key == "MAXMIN_CLEAR")
        clearExtremes();
    else if (key == "ALARM_CLEAR")
        clearAlarmLog();
    else if (key == "EVENT_CLEAR")
        writeSetting("EVENT_LATEST_NUMBER", 0);
    else if (key == "DUAL_LOG_CLEAR")
        writeSetting("DUAL_LOG_NUMBER", 0);
    else if (key.startsWith("LOG"))
        clearDataLog(key.at(3) - '0');
    else if (key == "TOU_DEFAULT_RESET")
        resetTouSettings();
    else if (key == "NET_RESTORE_DEFAULT")
        restoreNetworkModule();
    else if (key == "WAVE_CLEAR")
        writeSetting("WAVEFORM_MANUAL_SET", 0); // no capture pending; the captures are gone
    for (const Tariff &t : tariffs) {
        if (key == t.key) {
            restartCounters(t.clears);
            zeroReadings(t.clears);
        }
    }
}

// The TOU settings as the meter leaves the factory (SimMeterSetUp::touFactorySettings):
// every TOU setting register but the commands 0, then the factory's calendar.
void SimRegisterImage::resetTouSettings()
{
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        const QString key = RegisterKeys::name(m_identity.family, it.key());
        const RegisterDefinition &d = it.value();
        if (key.startsWith(QLatin1String("TOU_")) && d.readFunctionCode == 3 && d.writeFunctionCode == 16 && d.count > 0
            && d.dataType != DataType::HexText)
            setRegisters(d.address, QVector<quint16>(d.count, 0));
    }
    for (const SimMeterSetUp::Setting &s : SimMeterSetUp::touFactorySettings())
        writeSetting(s.key, s.value);
    for (const SimMeterSetUp::Words &w : SimMeterSetUp::touFactoryWords()) {
        const RegisterDefinition d = definitionOf(w.key);
        if (d.readFunctionCode == 3 && d.count == w.words.size())
            setRegisters(d.address, w.words);
    }
}

// The network module's factory settings (SimMeterSetUp::networkFactorySettings).
void SimRegisterImage::restoreNetworkModule()
{
    for (const SimMeterSetUp::Setting &s : SimMeterSetUp::networkFactorySettings())
        writeSetting(s.key, s.value);
    writeAddresses(SimMeterSetUp::networkFactoryAddresses());
    const RegisterDefinition description = definitionOf("MODULE_DESCRIBE");
    if (description.readFunctionCode == 3 && description.count > 0)
        setRegisters(description.address, QVector<quint16>(description.count, 0));
}

void SimRegisterImage::restartCounters(bool (*clears)(const QString &))
{
    const double hours = m_network->startRunTimeHours() + double(m_clock.elapsed()) / 3.6e6;
    for (const CounterRegister &c : qAsConst(m_counters)) {
        if (clears(c.quantity))
            m_clearedAtHours.insert(c.quantity, hours);
    }
    countUp();
}

// The readings that are no counters (which restart instead) read 0 from here on.
void SimRegisterImage::zeroReadings(bool (*clears)(const QString &))
{
    for (const CounterRegister &r : qAsConst(m_readingRegisters)) {
        const bool counter = std::any_of(m_counters.cbegin(), m_counters.cend(),
                                         [&r](const CounterRegister &c) { return c.quantity == r.quantity; });
        if (clears(r.quantity) && !counter)
            writeReading(r.definition, 0.0);
    }
}

// The demands restart from 0: a sliding demand shows nothing until its first interval
// has passed, and all of the load once the window has filled.
void SimRegisterImage::clearDemands()
{
    m_demandClearedMs = m_clock.elapsed();
    followDemands();
}

void SimRegisterImage::followDemands()
{
    // On the device clock's whole intervals, to its millisecond, so that the demands turn
    // once an interval.
    const qint64 runMs = m_clock.elapsed();
    const SimReadings demands = m_network->demandsAt(runMs, m_deviceClock.preciseTime(runMs),
                                                     int(registerNumber("DEMAND_WINDOW")),
                                                     int(registerNumber("DEMAND_INTERVAL")), m_demandClearedMs);
    if (demands == m_demands)
        return;
    m_demands = demands;
    for (const CounterRegister &r : qAsConst(m_readingRegisters)) {
        const auto demand = demands.constFind(r.quantity);
        if (isDemand(r.quantity) && demand != demands.cend())
            writeReading(r.definition, demand.value());
    }
    if (m_network->observe(demands, deviceTime()))
        writeExtremes();
}

// Each maximum and minimum is the present value from here on, stamped with the clock's
// present time; in single precision it follows the real-time reading mode as before.
void SimRegisterImage::clearExtremes()
{
    SimReadings present = m_instantaneous;
    for (auto it = m_demands.cbegin(); it != m_demands.cend(); ++it)
        present.insert(it.key(), it.value());
    m_network->clearExtremes(present, deviceTime());
    writeExtremes();
}

void SimRegisterImage::writeExtremes()
{
    const SimReadings extremes = m_network->extremes();
    for (ModeRecord &r : m_modeRecords) {
        for (const CounterRegister &c : qAsConst(m_readingRegisters)) {
            if (c.definition.address == r.definition.address && extremes.contains(c.quantity))
                r.secondary = extremes.value(c.quantity);
        }
    }
    for (const CounterRegister &c : qAsConst(m_readingRegisters)) {
        if (extremes.contains(c.quantity))
            writeReading(c.definition, extremes.value(c.quantity));
    }
    m_recordMode = -1;
    followReadingMode();
    writeExtremeTimes();
}

QDateTime SimRegisterImage::deviceTime() const
{
    const RegisterDefinition clock = definitionOf("METER_TIME");
    if (clock.count != 7)
        return QDateTime();
    // The clock: weekday, year, month, day, hour, minute, second.
    QVector<quint16> c(7);
    for (int i = 0; i < 7; ++i)
        c[i] = reg(clock.address + i);
    return QDateTime(QDate(c[1], c[2], c[3]), QTime(c[4], c[5], c[6]), Qt::UTC);
}

void SimRegisterImage::writeStamp(const RegisterDefinition &d, const QDateTime &t)
{
    if (d.readFunctionCode != 3 || !t.isValid())
        return;
    const QDate day = t.date();
    const QTime time = t.time();
    const quint16 year = quint16(day.year() % 100), month = quint16(day.month()), date = quint16(day.day());
    const quint16 hour = quint16(time.hour()), minute = quint16(time.minute()), second = quint16(time.second());
    if (d.dataType == DataType::WordDateTime && d.count == 6)
        setRegisters(d.address, {year, month, date, hour, minute, second});
    else if (d.dataType == DataType::WordDateTimeSeconds && d.count == 7)
        setRegisters(d.address, {quint16(day.year()), month, date, hour, minute, second, 0});
    else if (d.dataType == DataType::ByteDateTime && d.count == 3)
        setRegisters(d.address, {quint16(year << 8 | month), quint16(date << 8 | hour), quint16(minute << 8 | second)});
}

// Each maximum and minimum has the time of the moment it was reached (of the day: an
// extreme that an alarm went beyond, halfway between the alarm coming and going).
void SimRegisterImage::writeExtremeTimes()
{
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        QString key = RegisterKeys::name(m_identity.family, it.key());
        if (!key.endsWith(QLatin1String("_MAX_TIME")) && !key.endsWith(QLatin1String("_MIN_TIME")))
            continue;
        key.chop(5);
        writeStamp(it.value(), m_network->extremeTime(SimReadingRegisters::quantityOf(key + QStringLiteral("_VALUE"))));
    }
}

// An empty Alarm Log, its "New Record" off (bit 0 of the status the SOE log shares).
void SimRegisterImage::clearAlarmLog()
{
    const int records = int(registerNumber("ALARM_NUMBER"));
    writeSetting("ALARM_NUMBER", 0);
    const RegisterDefinition status = definitionOf("ALARM_SOE_LOG_STATUS");
    if (status.readFunctionCode == 3 && status.count == 1)
        setRegisters(status.address, {quint16(reg(status.address) & ~0x1)});
    for (int n = 1; n <= records; ++n) {
        for (const char *field : {"STATUS", "CHANNEL", "VALUE", "TIME"}) {
            const RegisterDefinition d = definitionOf(
                QStringLiteral("ALARM_%1_%2").arg(n).arg(QLatin1String(field)).toLatin1().constData());
            if (d.readFunctionCode == 3 && d.count > 0)
                setRegisters(d.address, QVector<quint16>(d.count, 0));
        }
    }
}

// An empty log: no records used, no first and last record time; it records anew.
void SimRegisterImage::clearDataLog(int log) { restartDataLog(log); }

int SimRegisterImage::dataLogRecordSize(int log, int usedRegisters)
{
    return 2 * usedRegisters * (log == 4 ? 3 : 1) + 12;
}

// The record registers (high byte) and sectors (low byte) the settings now give: a
// record takes dataLogRecordSize bytes, a sector holds 64 KiB of whole records.
// A new record layout makes the old records unreadable: the log starts anew.
void SimRegisterImage::recomputeDataLog(int log)
{
    const QByteArray n = QByteArray::number(log);
    const quint16 basic = reg(definitionOf(("LOG" + n + "_REG").constData()).address);
    const int size = dataLogRecordSize(log, basic >> 8), sectors = basic & 0xFF;
    const long long maximum = 65536LL / size * sectors;
    writeSetting(("LOG" + n + "_RECORD_SIZE").constData(), size);
    writeSetting(("LOG" + n + "_MAX_RECORD").constData(), double(maximum));
    restartDataLog(log);
}
