// The records the log windows serve: data-log records of the parameters each log's
// slots name, at the values the operating point gave them then; the Event Log's voltage
// sags, swells and interruptions; the dual-source log's generator test runs.
#include "meter/RegisterKeys.h"
#include "pages/DataType.h"
#include "sim/SimMeterSetUp.h"
#include "sim/SimReadingRegisters.h"
#include "sim/SimRegisterImage.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QDateTime logStart(QDate(2023, 7, 18), QTime(0, 0), Qt::UTC);

int slotCount(int log) { return log == 4 ? 38 : 114; }

} // namespace

void SimRegisterImage::writeLogCounts()
{
    writeSetting("EVENT_LATEST_NUMBER", m_identity.logRecords);
    writeSetting("DUAL_LOG_NUMBER", m_identity.logRecords);
}

// Every reading register of one or two words by address: a slot holds an address, the
// program decodes the field by the register it chose there.
void SimRegisterImage::indexLogParameters()
{
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        const RegisterDefinition &d = it.value();
        if (d.readFunctionCode != 3 || d.count < 1 || d.count > 2)
            continue;
        m_parameterAt.insert(d.address,
                             {d, SimReadingRegisters::quantityOf(RegisterKeys::name(m_identity.family, it.key()))});
    }
}

QVector<SimRegisterImage::LogParameter> SimRegisterImage::logParametersOf(int log) const
{
    const RegisterDefinition first = definitionOf(("LOG" + QByteArray::number(log) + "_SET_1").constData());
    QVector<LogParameter> parameters;
    if (first.count != 1)
        return parameters;
    const int slots = slotCount(log);
    const SimReadings counters = m_network->counters(0, true, QDateTime());
    for (int i = 0; i < slots && reg(first.address + i) != 0;) {
        const int address = reg(first.address + i);
        const bool pair = i + 1 < slots && reg(first.address + i + 1) == address + 1;
        // Of the registers at the address, one the operating point has a value for, of
        // the width the slots give it.
        LogParameter chosen{RegisterDefinition{address, 1, 3, 0, DataType::Int16}, QString()};
        int rank = -1;
        for (auto it = m_parameterAt.constFind(address); it != m_parameterAt.cend() && it.key() == address; ++it) {
            const bool known = m_instantaneous.contains(it->quantity) || counters.contains(it->quantity);
            const int r = (known ? 2 : 0) + ((it->definition.count == 2) == pair ? 1 : 0);
            if (r > rank) {
                rank = r;
                chosen = it.value();
            }
        }
        parameters << chosen;
        i += chosen.definition.count;
    }
    return parameters;
}

double SimRegisterImage::runTimeAt(const QDateTime &time) const
{
    return qMax(0.0, m_network->startRunTimeHours() - double(time.secsTo(clockStartTime())) / 3600.0);
}

// Each parameter as the operating point had it at that moment of the run: the day's
// readings before the simulator started, the present ones since, the demands the sliding
// means of their window then; a counter as it stood then (dataLogFields).
QVector<double> SimRegisterImage::dataLogValues(const QVector<LogParameter> &parameters, qint64 runMs,
                                                const QDateTime &clock) const
{
    const SimReadings demands = m_network->demandsAt(
        runMs, clock, int(registerNumber("DEMAND_WINDOW")), int(registerNumber("DEMAND_INTERVAL")),
        m_demandClearedMs <= runMs ? m_demandClearedMs : std::numeric_limits<qint64>::min());
    SimReadings moment;
    if (runMs < 0)
        moment = m_network->readingsAt(runMs, false);
    QVector<double> values;
    for (const LogParameter &p : parameters) {
        if (demands.contains(p.quantity)) {
            values << demands.value(p.quantity);
            continue;
        }
        if (runMs < 0 && !moment.contains(p.quantity) && m_instantaneous.contains(p.quantity))
            moment = m_network->readingsAt(runMs, true); // a harmonic order, a crest factor
        const SimReadings &from = runMs < 0 ? moment : m_instantaneous;
        values << (from.contains(p.quantity) ? from.value(p.quantity) : std::nan(""));
    }
    return values;
}

// The fields of a data-log record: each parameter its value, a counter as it stood at the
// record's moment of the run (the clock at `time`), a register the operating point has no
// value for as it reads now.
QVector<quint16> SimRegisterImage::dataLogFields(const QVector<LogParameter> &parameters, const QVector<double> &values,
                                                 qint64 runMs, const QDateTime &time) const
{
    const double hours = qMax(0.0, m_network->startRunTimeHours() + double(runMs) / 3.6e6);
    const SimReadings counters = m_network->counters(hours, primaryEnergyReading(), time);
    QVector<quint16> words;
    for (int k = 0; k < parameters.size(); ++k) {
        const LogParameter &p = parameters[k];
        QVector<quint16> w(p.definition.count, 0);
        for (int i = 0; i < w.size(); ++i)
            w[i] = reg(p.definition.address + i);
        if (counters.contains(p.quantity))
            SimReadingRegisters::encode(p.definition, counters.value(p.quantity), w);
        else if (!std::isnan(values.value(k, std::nan(""))))
            SimReadingRegisters::encode(p.definition, values[k], w);
        words += w;
    }
    return words;
}

// The record number in two words, the time stamp (the log's timeline), then the fields;
// log 4 records each parameter's average, maximum and minimum over its interval, from
// the one-minute moments from the interval's start to the record's.
void SimRegisterImage::writeDataLogRecord(const LogInterface &log, long long n, bool exists)
{
    QVector<quint16> w;
    if (exists) {
        const int number = qBound(1, (reg(log.pointerAddress) >> 8) + 1, 4);
        const SimDataLogTimeline &timeline = m_logTimelines[number - 1];
        const QVector<LogParameter> parameters = logParametersOf(number);
        const QDateTime time = timeline.timeOf(n);
        const qint64 runMs = timeline.elapsedMsOf(n);
        w << quint16(quint64(n) >> 16) << quint16(n & 0xFFFF) << byteStamp(time);
        if (number == 4) {
            const int minutes = qMax(1, timeline.intervalMinutes());
            QVector<double> average = dataLogValues(parameters, runMs, time), maximum = average, minimum = average;
            for (int m = 1; m <= minutes; ++m) {
                const QVector<double> v = dataLogValues(parameters, runMs - 60000LL * m, time.addSecs(-60LL * m));
                for (int k = 0; k < v.size(); ++k) {
                    average[k] += v[k];
                    maximum[k] = std::max(maximum[k], v[k]);
                    minimum[k] = std::min(minimum[k], v[k]);
                }
            }
            for (double &a : average)
                a /= minutes + 1;
            for (const QVector<double> &values : {average, maximum, minimum})
                w += dataLogFields(parameters, values, runMs, time);
        } else {
            w += dataLogFields(parameters, dataLogValues(parameters, runMs, time), runMs, time);
        }
    }
    w.resize(log.windowCount);
    setRegisters(log.windowAddress, w);
}

// Time stamp with milliseconds, reason bits, rated voltage, the threshold crossed (%)
// and the event's length in half-cycles.
void SimRegisterImage::writeEventRecord(int address, int words, int n, bool exists)
{
    QVector<quint16> w;
    const QVector<SimMeterSetUp::EventPattern> patterns = SimMeterSetUp::eventPatterns();
    if (exists && !patterns.isEmpty()) {
        const SimMeterSetUp::EventPattern &e = patterns[(n - 1) % patterns.size()];
        const QDateTime time = logStart.addSecs(60LL * SimMeterSetUp::eventSpacingMinutes() * (n - 1) + e.second);
        const int family = m_identity.family;
        w << byteStamp(time) << quint16(e.millisecond) << quint16(e.reason)
          << quint16(SimMeterSetUp::settingValue(family, "RATED_VOLTAGE", 100))
          << quint16(SimMeterSetUp::settingValue(family, e.thresholdKey, 90)) << quint16(e.halfCycles);
    }
    w.resize(words);
    setRegisters(address, w);
}

// Time stamp, switching mode, metering direction and the six dual-source energies,
// as the counters stood at the switch.
void SimRegisterImage::writeDualRecord(int address, int words, int n, bool exists)
{
    QVector<quint16> w;
    const QVector<SimMeterSetUp::DualSwitch> switches = SimMeterSetUp::dualSwitches();
    if (exists && !switches.isEmpty()) {
        const int perRun = switches.size();
        const int runs = (m_identity.logRecords + perRun - 1) / perRun;
        const int run = (n - 1) / perRun + 1;
        const SimMeterSetUp::DualSwitch &s = switches[(n - 1) % perRun];
        const QDateTime time = QDateTime(logStart.date(), QTime(s.hour, s.minute, s.second), Qt::UTC)
                                   .addSecs(-3600LL * SimMeterSetUp::dualRunSpacingHours() * (runs - run));
        w << byteStamp(time) << quint16(s.control) << quint16(s.direction);
        const SimReadings counters = m_network->counters(runTimeAt(time), primaryEnergyReading(), time);
        const RegisterDefinition energy = definitionOf("DUAL_1_GRID_1");
        for (int k = 1; k <= 3; ++k) {
            for (const char *source : {"GRID_ENERGY", "GEN_ENERGY"}) {
                QVector<quint16> e(qMax(energy.count, 1), 0);
                SimReadingRegisters::encode(energy, counters.value(QLatin1String(source) + QString::number(k)), e);
                w += e;
            }
        }
    }
    w.resize(words);
    setRegisters(address, w);
}
