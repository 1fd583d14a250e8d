#include "pages/DataType.h"
#include "sim/SimMeterSetUp.h"
#include "sim/SimRegisterImage.h"

#include <QStringList>

namespace {

// The date every log record of the simulated meter is from.
const quint16 logYear = 2023, logMonth = 7, logDay = 18;

// The code of a baud rate and of a parity in the communication settings' choices.
int baudCode(int baudRate)
{
    const int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int code = 0; code < int(sizeof rates / sizeof *rates); ++code) {
        if (rates[code] == baudRate)
            return code;
    }
    return 3; // 9600, the factory's
}

int parityCode(char parity, int stopBits)
{
    switch (parity) {
    case 'O':
    case 'o':
        return 2;
    case 'E':
    case 'e':
        return 3;
    default:
        return stopBits == 2 ? 1 : 0;
    }
}

} // namespace

void SimRegisterImage::writeSetting(const char *key, double value)
{
    const RegisterDefinition d = definitionOf(key);
    if (d.readFunctionCode != 3 || d.count <= 0)
        return;
    if (d.dataType == DataType::BitField || d.dataType == DataType::BitFieldSame35 || d.dataType == DataType::HexText)
        setRegisters(d.address, {quint16(int(value))});
    else
        writeNumber(d, value);
}

void SimRegisterImage::writeSetUp()
{
    for (const SimMeterSetUp::Setting &s : SimMeterSetUp::settings(m_identity.family))
        writeSetting(s.key, s.value);
    writeLineSettings();
    writeNetworkAddresses();
    writeDataLogs();
    writeAlarmLog();
    writeSoeLog();
    writeLogCounts();
}

// The meter's own RS-485 settings are those of the line it answers on (over TCP, the
// line the options would give it).
void SimRegisterImage::writeLineSettings()
{
    const bool vantrel = definitionOf("CHANNEL1_ADDRESS").count > 0;
    writeSetting(vantrel ? "CHANNEL1_ADDRESS" : "MODBUS_ADDRESS", m_identity.slave);
    writeSetting(vantrel ? "CHANNEL1_BAUD" : "RTU_BAUD", baudCode(m_identity.baudRate));
    writeSetting(vantrel ? "CHANNEL1_PARITY" : "RTU_PARITY", parityCode(m_identity.parity, m_identity.stopBits));
}

void SimRegisterImage::writeNetworkAddresses() { writeAddresses(SimMeterSetUp::networkAddresses(m_identity.family)); }

void SimRegisterImage::writeAddresses(const QVector<SimMeterSetUp::Address> &addresses)
{
    for (const SimMeterSetUp::Address &a : addresses) {
        const RegisterDefinition d = definitionOf(a.key);
        const QStringList bytes = QString::fromLatin1(a.dotted).split(QLatin1Char('.'));
        if (d.dataType != DataType::DottedBytes || d.count != 2 || bytes.size() != 4)
            continue;
        setRegisters(
            d.address,
            {quint16(bytes[0].toUInt() << 8 | bytes[1].toUInt()), quint16(bytes[2].toUInt() << 8 | bytes[3].toUInt())});
    }
}

// Each data log records its parameters (a two-register one in two slots) every minute,
// as its records are served: it has logged from 2023-07-18 00:00 up to the device clock
// and logs on, from its start time until its memory is full (mode 1, the stop time the
// last record's room gives); its status gives what its setting page computes from its
// record registers and sectors (a record takes two bytes a register and 12 more).
void SimRegisterImage::writeDataLogs()
{
    const SimMeterSetUp::LogParameters parameters = SimMeterSetUp::logParameters(m_identity.family);
    const QVector<int> sectors = SimMeterSetUp::logSectors();
    const QDateTime first(QDate(logYear, logMonth, logDay), QTime(0, 0), Qt::UTC);
    const QDateTime now = clockStartTime();
    for (int log = 1; log <= 4; ++log) {
        const auto key = [log](const char *name) { return "LOG" + QByteArray::number(log) + name; };
        const RegisterDefinition basic = definitionOf(key("_REG").constData());
        const RegisterDefinition firstSlot = definitionOf(key("_SET_1").constData());
        if (basic.count != 1 || firstSlot.count != 1)
            continue;
        QVector<quint16> slotWords;
        for (const char *parameter : parameters.value(log - 1)) {
            const RegisterDefinition p = definitionOf(parameter);
            for (int k = 0; k < p.count && p.count <= 2; ++k)
                slotWords << quint16(p.address + k);
        }
        const int space = log == 4 ? 38 : 114;
        slotWords.resize(qMin(slotWords.size(), space));
        const int used = slotWords.size();
        setRegisters(firstSlot.address, slotWords + QVector<quint16>(space - used, 0));
        setRegisters(basic.address, {quint16(used << 8 | sectors.value(log - 1))});
        writeSetting(key("_INTERVAL").constData(), 1);
        const int recordSize = dataLogRecordSize(log, used);
        const long long capacity = 65536 / recordSize * sectors.value(log - 1);
        const long long records = qMin(first.secsTo(now) / 60 + 1, capacity);
        writeSetting(key("_MAX_RECORD").constData(), double(capacity));
        writeSetting(key("_USED_RECORD").constData(), double(records));
        writeSetting(key("_RECORD_SIZE").constData(), recordSize);
        writeSetting(key("_MODE").constData(), 1);
        m_logTimelines[log - 1].resume(first, 1, records, now, m_clock.elapsed());
        const SimDataLogTimeline &timeline = m_logTimelines[log - 1];
        const struct
        {
            const char *name;
            QDateTime time;
        } times[] = {{"_START_TIME", first},
                     {"_END_TIME", timeline.timeOf(capacity - 1)},
                     {"_FIRST_TIME", timeline.timeOf(0)},
                     {"_LAST_TIME", timeline.timeOf(records - 1)}};
        for (const auto &t : times) {
            const RegisterDefinition d = definitionOf(key(t.name).constData());
            if (d.readFunctionCode == 3 && d.count == 3)
                setRegisters(d.address, byteStamp(t.time));
        }
    }
}

QDateTime SimRegisterImage::keyTime(const char *key) const
{
    const RegisterDefinition d = definitionOf(key);
    if (d.readFunctionCode != 3 || d.count != 3)
        return QDateTime();
    return byteStampTime({reg(d.address), reg(d.address + 1), reg(d.address + 2)});
}

void SimRegisterImage::followDataLogs()
{
    const QDateTime now = deviceTime();
    for (int log = 1; log <= 4; ++log) {
        const QByteArray n = "LOG" + QByteArray::number(log);
        const RegisterDefinition used = definitionOf((n + "_USED_RECORD").constData());
        if (used.readFunctionCode != 3 || used.count != 2)
            continue;
        const long long held = registerNumber((n + "_USED_RECORD").constData());
        const long long room = qMax(0LL, registerNumber((n + "_MAX_RECORD").constData()) - held);
        const QDateTime stopAt = registerNumber((n + "_MODE").constData()) == 1 ? keyTime((n + "_END_TIME").constData())
                                                                                : QDateTime();
        SimDataLogTimeline &timeline = m_logTimelines[log - 1];
        const long long due = timeline.recordsDue(now, m_clock.elapsed(), room, stopAt);
        if (due <= 0)
            continue;
        writeSetting((n + "_USED_RECORD").constData(), double(held + due));
        const RegisterDefinition first = definitionOf((n + "_FIRST_TIME").constData());
        const RegisterDefinition last = definitionOf((n + "_LAST_TIME").constData());
        if (held == 0 && first.count == 3)
            setRegisters(first.address, byteStamp(timeline.timeOf(0)));
        if (last.count == 3)
            setRegisters(last.address, byteStamp(timeline.timeOf(held + due - 1)));
    }
}

// An empty log that records anew from the next whole interval on (from its start time
// if it starts at a time that is later), at the interval its settings now give.
void SimRegisterImage::restartDataLog(int log)
{
    const QByteArray n = "LOG" + QByteArray::number(log);
    writeSetting((n + "_USED_RECORD").constData(), 0);
    for (const char *time : {"_FIRST_TIME", "_LAST_TIME"}) {
        const RegisterDefinition d = definitionOf((n + time).constData());
        if (d.readFunctionCode == 3 && d.count > 0)
            setRegisters(d.address, QVector<quint16>(d.count, 0));
    }
    const QDateTime start = registerNumber((n + "_MODE").constData()) == 1 ? keyTime((n + "_START_TIME").constData())
                                                                           : QDateTime();
    m_logTimelines[log - 1].restart(deviceTime(), m_clock.elapsed(), int(registerNumber((n + "_INTERVAL").constData())),
                                    start);
}

// The alarm settings and the day's alarm records (16, the log's room), with their count.
void SimRegisterImage::writeAlarmLog()
{
    const RegisterDefinition count = definitionOf("ALARM_NUMBER");
    if (count.count <= 0)
        return;
    const QVector<SimMeterSetUp::Alarm> alarms = SimMeterSetUp::alarms();
    for (int n = 1; n <= alarms.size(); ++n) {
        const auto key = [n](const char *field) { return QStringLiteral("ALARM_%1_%2").arg(n).arg(field).toLatin1(); };
        const SimMeterSetUp::Alarm &a = alarms[n - 1];
        writeSetting(key("PARA").constData(), a.channel);
        writeSetting(key("COMPARE").constData(), a.compare);
        writeSetting(key("SET").constData(), a.limit);
        writeSetting(key("DELAY").constData(), a.delay);
        writeSetting(key("RO").constData(), a.relay);
    }
    const QVector<SimMeterSetUp::AlarmRecord> records = SimMeterSetUp::alarmRecords();
    writeSetting("ALARM_NUMBER", records.size());
    for (int n = 1; n <= records.size(); ++n) {
        const SimMeterSetUp::AlarmRecord &r = records[n - 1];
        const auto key = [n](const char *field) { return QStringLiteral("ALARM_%1_%2").arg(n).arg(field).toLatin1(); };
        writeSetting(key("STATUS").constData(), r.limit << 8 | r.direction);
        writeSetting(key("CHANNEL").constData(), r.channel);
        writeSetting(key("VALUE").constData(), r.value);
        const RegisterDefinition time = definitionOf(key("TIME").constData());
        if (time.count == 7)
            setRegisters(time.address,
                         {logYear, logMonth, logDay, quint16(r.hour), quint16(r.minute), quint16(r.second),
                          quint16(r.millisecond)});
    }
}

// The day's SOE records (20, the log's room), with their count.
void SimRegisterImage::writeSoeLog()
{
    const RegisterDefinition count = definitionOf("SOE_NUMBER");
    if (count.count <= 0)
        return;
    const QVector<SimMeterSetUp::SoeRecord> records = SimMeterSetUp::soeRecords();
    writeSetting("SOE_NUMBER", records.size());
    writeSetting("SOE_MODULE_NUM", 1);
    for (int n = 1; n <= records.size(); ++n) {
        const SimMeterSetUp::SoeRecord &r = records[n - 1];
        const RegisterDefinition time = definitionOf(QStringLiteral("SOE_%1_TIME").arg(n).toLatin1().constData());
        if (time.count == 7)
            setRegisters(time.address,
                         {logYear, logMonth, logDay, quint16(r.hour), quint16(r.minute), quint16(r.second),
                          quint16(r.millisecond)});
        writeSetting(QStringLiteral("SOE_%1_STATUS").arg(n).toLatin1().constData(), r.inputs);
    }
    // "New Record" of each log (the Alarm Log's bit 0, the SOE log's bit 1): records no
    // one has cleared since they came; the other bits are unused.
    const bool alarms = registerNumber("ALARM_NUMBER") > 0;
    writeSetting("ALARM_SOE_LOG_STATUS", (alarms ? 0x1 : 0x0) | (records.isEmpty() ? 0x0 : 0x2));
}

void SimRegisterImage::runClock()
{
    const RegisterDefinition clock = definitionOf("METER_TIME");
    if (clock.readFunctionCode != 3 || clock.count != 7)
        return;
    QVector<quint16> words(7);
    for (int i = 0; i < 7; ++i)
        words[i] = reg(clock.address + i);
    setRegisters(clock.address, m_deviceClock.tick(words, m_clock.elapsed()));
}

// The pointer's first word has the log number less one in its high byte (3 for log 4).
long long SimRegisterImage::dataLogRecords(int pointerAddress) const
{
    const int log = qBound(1, (reg(pointerAddress) >> 8) + 1, 4);
    const RegisterDefinition used = definitionOf(("LOG" + QByteArray::number(log) + "_USED_RECORD").constData());
    if (used.readFunctionCode != 3 || used.count != 2)
        return m_identity.logRecords;
    return (static_cast<long long>(reg(used.address)) << 16) | reg(used.address + 1);
}
