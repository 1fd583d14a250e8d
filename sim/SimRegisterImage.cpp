#include "sim/SimRegisterImage.h"

#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "meter/ModelCatalogue.h"
#include "meter/RegisterKeys.h"
#include "pages/DataType.h"
#include "sim/SimReadingRegisters.h"

#include <cstring>
#include <limits>
#include <utility>

namespace {

const int addressSpace = 0x10000;

bool isSinglePrecision(int dataType) { return dataType >= DataType::Float32 && dataType <= DataType::Float32Percent; }

quint16 floatHigh(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return quint16(bits >> 16);
}

quint16 floatLow(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return quint16(bits & 0xFFFF);
}

} // namespace

QVector<quint16> SimRegisterImage::byteStamp(const QDateTime &t)
{
    if (!t.isValid())
        return {0, 0, 0};
    const QDate d = t.date();
    const QTime h = t.time();
    return {quint16(((d.year() - 2000) << 8) | d.month()), quint16((d.day() << 8) | h.hour()),
            quint16((h.minute() << 8) | h.second())};
}

QDateTime SimRegisterImage::byteStampTime(const QVector<quint16> &w)
{
    if (w.size() != 3)
        return QDateTime();
    return QDateTime(QDate(2000 + (w[0] >> 8), w[0] & 0xFF, w[1] >> 8), QTime(w[1] & 0xFF, w[2] >> 8, w[2] & 0xFF),
                     Qt::UTC);
}

QDateTime SimRegisterImage::clockStartTime() { return QDateTime(QDate(2023, 7, 18), QTime(14, 0), Qt::UTC); }

// The device clock starts on the afternoon of the day whose records the logs hold.
SimRegisterImage::SimRegisterImage(const Identity &identity)
    : m_identity(identity), m_demandClearedMs(std::numeric_limits<qint64>::min()), m_deviceClock(clockStartTime())
{
    m_clock.start(); // the run time, from the device clock's start
    if (m_identity.firmware.isEmpty())
        m_identity.firmware = defaultFirmware(m_identity.family);
    if (m_identity.modelCode.isEmpty())
        m_identity.modelCode = defaultModelCode(m_identity.family);
    m_mapping = modbus_mapping_new(addressSpace, addressSpace, addressSpace, 0);
    if (!m_mapping)
        return;
    // The register map at the meter's firmware: base map and the patches it has reached.
    Meter meter;
    meter.setModel(m_identity.family);
    meter.loadBaseRegisterMap();
    if (meter.checkFirmwareVersion(m_identity.firmware).code == 0)
        meter.loadRegisterMap();
    m_map = meter.registerMap();
    if (m_identity.family == 2)
        m_network.reset(new SimDirectCurrentPoint);
    else
        m_network.reset(new SimThreePhasePoint);
    fillDefaults();
    writeWiring();
    writeOperatingModes();
    writeModuleSignals();
    writeReadings();
    writeSetUp();
    writeIdentity();
    writeIdentityDetails();
    writeModules();
    writeCalendar();
    writeCustomRead();
    writeExtremeTimes();
    followTouDemandTimes();
    findCommands();
    findLogInterfaces();
    indexLogParameters();
    // Each record window holds what its pointer names from the start, as a meter's
    // does: no record until a pointer names one.
    for (const LogInterface &log : qAsConst(m_logs))
        fillWindow(log);
    followCustomRead();
    runClock(); // from here on, a change of the clock's registers sets it
}

SimRegisterImage::~SimRegisterImage()
{
    if (m_mapping)
        modbus_mapping_free(m_mapping);
}

QString SimRegisterImage::defaultFirmware(int family)
{
    const FamilyDescriptor *descriptor = FamilyRegistry::find(family);
    return descriptor ? descriptor->sampleFirmware : QString();
}

QString SimRegisterImage::defaultModelCode(int family)
{
    for (auto it = modelCatalogue.cbegin(); it != modelCatalogue.cend(); ++it) {
        if (it.value().family == family)
            return it.key();
    }
    return QString();
}

quint16 SimRegisterImage::reg(int address) const
{
    return (address >= 0 && address < addressSpace) ? m_mapping->tab_registers[address] : 0;
}

void SimRegisterImage::setRegisters(int address, const QVector<quint16> &words)
{
    for (int i = 0; i < words.size(); ++i) {
        if (address + i >= 0 && address + i < addressSpace)
            m_mapping->tab_registers[address + i] = words[i];
    }
}

void SimRegisterImage::setBits(bool coils, int address, const QVector<bool> &bits)
{
    uint8_t *table = coils ? m_mapping->tab_bits : m_mapping->tab_input_bits;
    for (int i = 0; i < bits.size(); ++i) {
        if (address + i >= 0 && address + i < addressSpace)
            table[address + i] = bits[i] ? 1 : 0;
    }
}

void SimRegisterImage::writeText(int address, int count, const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    QVector<quint16> words(count, 0);
    for (int i = 0; i < latin1.size() && i < 2 * count; ++i)
        words[i / 2] |= (i % 2 == 0) ? quint16(quint8(latin1[i]) << 8) : quint16(quint8(latin1[i]));
    setRegisters(address, words);
}

namespace {

// A plausible value of the register's data type, different from register to register
// (small runs 1 to 100 with the address); none for texts and block registers.
QVector<quint16> defaultWords(const RegisterDefinition &d, int small)
{
    QVector<quint16> w(d.count, 0);
    switch (d.dataType) {
    case DataType::Int32:
        w[d.count - 1] = quint16(small);
        break;
    case DataType::Int32Tenths:
    case DataType::Int16:
    case DataType::Int16Tenths:
    case DataType::Int16Hundredths:
    case DataType::Int16Thousandths:
        w[d.count - 1] = quint16(small * 10 + 3);
        break;
    case DataType::Float32:
    case DataType::Float32Same4:
    case DataType::Float32Same5:
    case DataType::Float32Hundredths:
    case DataType::Float32Thousandths:
    case DataType::Float32Percent:
    case DataType::Float32Character:
        if (d.count >= 2) {
            const float f = 200.0f + float(small) + 0.5f;
            w[0] = floatHigh(f);
            w[1] = floatLow(f);
        }
        break;
    case DataType::Int32Float:
    case DataType::Int32FloatTenths:
    case DataType::Int32FloatHundredths:
    case DataType::Int32FloatThousandths:
        w[d.count - 1] = quint16(small * 1000 + 5);
        break;
    case DataType::WordPointWord:
        w[0] = 1;
        w[d.count - 1] = 0;
        break;
    case DataType::DottedBytes:
        w[0] = 0xC0A8;
        if (d.count > 1)
            w[1] = quint16(0x0100 | quint16(small));
        break;
    case DataType::FactorDateTime:
        if (d.count >= 4)
            w = {quint16(small * 10), 0x1707, 0x120C, 0x2238};
        break;
    case DataType::WordMonthDayTime:
    case DataType::WordDayTime:
        w = QVector<quint16>{7, 18, 12, 34}.mid(0, d.count);
        break;
    case DataType::WordDate:
    case DataType::WordTime:
        w = QVector<quint16>{7, 18}.mid(0, d.count);
        break;
    case DataType::WordDateTime:
    case DataType::WordDateTimeSeconds:
        w = QVector<quint16>{23, 7, 18, 12, 34, 56, 0}.mid(0, d.count);
        break;
    case DataType::ByteDateTimeWord:
    case DataType::ByteDateTime:
        w = QVector<quint16>{0x1707, 0x120C, 0x2238, 0}.mid(0, d.count);
        break;
    case DataType::WeekdayDateTime:
        w = QVector<quint16>{2, 2023, 7, 18, 12, 34, 56}.mid(0, d.count);
        break;
    case DataType::BitField:
    case DataType::BitFieldSame35:
        w[d.count - 1] = 0x0005;
        break;
    default: // texts and block registers stay as the single keys leave them
        return {};
    }
    return w;
}

} // namespace

// Plausible values by data type, so that every page of the family shows something
// that decodes cleanly. Block registers (type 36) keep what the single keys wrote.
void SimRegisterImage::fillDefaults()
{
    m_definitionCount = m_map.size();

    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        const RegisterDefinition &d = it.value();
        if (d.readFunctionCode == 1 || d.readFunctionCode == 2) {
            setBits(d.readFunctionCode == 1, d.address, QVector<bool>(qMax(d.count, 1), (it.key() % 2) == 1));
            continue;
        }
        if (d.readFunctionCode != 3 || d.count <= 0)
            continue;
        const QVector<quint16> w = defaultWords(d, (d.address % 100) + 1);
        if (!w.isEmpty())
            setRegisters(d.address, w);
    }
}

// The voltage and current transformer set-up of a meter wired through a 400:100 PT and
// 100:5 CTs (neutral 50:5) on 5 A inputs. The readings pages multiply by the primary
// ratios these give (4, 20, 10 and 80); the by-type defaults would leave the CT2
// specification at a code no meter reports, which makes every ratio 0 and every scaled
// value read 0. Independent wiring sums input channels 1 to 3 in summation 1 and
// channels 1 and 2 in summation 2. An OvriDC EV meter, whose pages show what it reports,
// measures its DC bus and outputs directly: its ratios are 1.
void SimRegisterImage::writeWiring()
{
    const struct
    {
        const char *key;
        double value;
    } vantrel[] = {{"CT2_SPEC", 5}, {"PT1", 400.0}, {"PT2", 100.0}, {"CT1", 100},
                   {"CT2", 5},      {"CT41", 50},   {"CT42", 5}},
      ovriDC[] = {{"PT1", 1000}, {"PT2", 1000}, {"CT1", 50}, {"CT2", 50}};
    if (definitionOf("CT2_SPEC").count <= 0) {
        for (const auto &w : ovriDC)
            writeNumber(definitionOf(w.key), w.value);
        return;
    }
    for (const auto &w : vantrel)
        writeNumber(definitionOf(w.key), w.value);
    for (const auto &bitmap : {std::make_pair("SUMMATION1_CHA", 0x0007), std::make_pair("SUMMATION2_CHA", 0x0003)}) {
        const RegisterDefinition d = definitionOf(bitmap.first);
        if (d.readFunctionCode == 3 && d.count == 1)
            setRegisters(d.address, {quint16(bitmap.second)});
    }
}

// The operating modes of a meter as it leaves the factory, each a value its setting
// page offers: Wye 3LN wiring, readings in primary units, energy in kWh, current inputs
// A, B and C on their own phases and, for independent wiring, measured against Va, Vb
// and Vc. A meter whose firmware has independent wiring is calibrated for it and has a
// boot loader that supports it, but it is switched off: a meter reports it on only
// where its calibration says it can run it, and a user who switches it on finds its page.
// An OvriDC EV meter has the two reading modes alone.
void SimRegisterImage::writeOperatingModes()
{
    const struct
    {
        const char *key;
        double value;
    } modes[] = {{"VOLTAGE_WIRING", 0},
                 {"CURRENT_WIRING", 0},
                 {"REALTIME_READING", 0},
                 {"ENERGY_READING", 0},
                 {"IN_MODE", 0},
                 {"IN_CALIB_FLAG", 1},
                 {"INDEPENDENT_ENABLE", 0},
                 {"V_ID_IA", 1},
                 {"V_ID_IB", 2},
                 {"V_ID_IC", 3},
                 {"V_ID_IN", 0},
                 {"IA_PHASE", 0},
                 {"IB_PHASE", 1},
                 {"IC_PHASE", 2},
                 {"IN_PHASE", 0}};
    for (const auto &m : modes)
        writeNumber(definitionOf(m.key), m.value); // a family without the key keeps its defaults
}

// The analog module signals of the fitted modules inside their 4 to 20 mA range, as a
// running process drives them; the by-type defaults would show currents no module carries.
void SimRegisterImage::writeModuleSignals()
{
    const struct
    {
        const char *key;
        double milliamperes;
    } signalRows[] = {{"IO21_AO1_REAL", 12.0}, {"IO21_AO2_REAL", 8.4}, {"IO31_AI1_REAL", 14.2}, {"IO31_AI2_REAL", 6.8}};
    for (const auto &row : signalRows)
        writeReading(definitionOf(row.key), row.milliamperes);
}

// The readings come from one operating point (see SimOperatingPoint.h) instead of the
// by-type defaults, which gave every register its own number: phase voltages beside an
// average none of them make up, powers beside totals that are not their sums. The
// counters among them are remembered for countUp.
void SimRegisterImage::writeReadings()
{
    m_instantaneous = m_network->instantaneous();
    SimReadings readings = m_instantaneous;
    const SimReadings counters = m_network->counters(m_network->startRunTimeHours(), primaryEnergyReading(),
                                                     clockStartTime());
    for (auto it = counters.cbegin(); it != counters.cend(); ++it)
        readings.insert(it.key(), it.value());
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        const QString quantity = SimReadingRegisters::quantityOf(RegisterKeys::name(m_identity.family, it.key()));
        const auto reading = readings.constFind(quantity);
        if (reading == readings.cend() || !writeReading(it.value(), reading.value()))
            continue;
        m_readingRegisters.append({it.value(), quantity});
        if (counters.contains(quantity))
            m_counters.append({it.value(), quantity});
        const double ratio = m_network->primaryRatio(quantity);
        if (ratio != 1.0 && isSinglePrecision(it.value().dataType))
            m_modeRecords.append({it.value(), reading.value(), ratio});
    }
    followReadingMode();
}

bool SimRegisterImage::writeReading(const RegisterDefinition &d, double value)
{
    if (d.readFunctionCode != 3 || d.count <= 0 || d.address < 0 || d.address + d.count > addressSpace)
        return false;
    QVector<quint16> words(d.count);
    for (int i = 0; i < d.count; ++i)
        words[i] = reg(d.address + i);
    if (!SimReadingRegisters::encode(d, value, words))
        return false;
    setRegisters(d.address, words);
    return true;
}

void SimRegisterImage::beforeRequest()
{
    runClock();
    countUp();
    followDemands();
    followTouDemandTimes();
    followReadingMode();
    followDataLogs();
    followCustomRead();
}

void SimRegisterImage::followReadingMode()
{
    const RegisterDefinition d = definitionOf("REALTIME_READING");
    if (m_modeRecords.isEmpty() || d.readFunctionCode != 3 || d.count <= 0)
        return;
    const int mode = reg(d.address + d.count - 1);
    if (mode == m_recordMode)
        return;
    m_recordMode = mode;
    for (const ModeRecord &r : qAsConst(m_modeRecords))
        writeReading(r.definition, mode == 0 ? r.secondary * r.ratio : r.secondary);
}

// Energies are primary in primary energy reading mode unless independent wiring, whose
// readings are all secondary, is switched on.
bool SimRegisterImage::primaryEnergyReading() const
{
    const RegisterDefinition mode = definitionOf("ENERGY_READING");
    const RegisterDefinition independent = definitionOf("INDEPENDENT_ENABLE");
    const bool primaryMode = mode.count <= 0 || reg(mode.address + mode.count - 1) == 0;
    const bool independentOn = independent.count > 0 && reg(independent.address + independent.count - 1) == 1;
    return primaryMode && !independentOn;
}

void SimRegisterImage::countUp()
{
    if (m_counters.isEmpty())
        return;
    const double hours = m_network->startRunTimeHours() + double(m_clock.elapsed()) / 3.6e6;
    const bool primary = primaryEnergyReading();
    const QDateTime clock = deviceTime();
    const SimReadings counters = m_network->counters(hours, primary, clock);
    // A cleared counter holds what it has counted since its clear.
    QHash<double, SimReadings> atClear;
    for (auto it = m_clearedAtHours.cbegin(); it != m_clearedAtHours.cend(); ++it) {
        if (!atClear.contains(it.value()))
            atClear.insert(it.value(), m_network->counters(it.value(), primary, clock));
    }
    for (const CounterRegister &c : qAsConst(m_counters)) {
        double v = counters.value(c.quantity);
        const auto cleared = m_clearedAtHours.constFind(c.quantity);
        if (cleared != m_clearedAtHours.cend())
            v = qMax(0.0, v - atClear.value(cleared.value()).value(c.quantity));
        writeReading(c.definition, v);
    }
}

// An integer-coded number in the register's own scale, the low word last.
void SimRegisterImage::writeNumber(const RegisterDefinition &d, double value)
{
    int scale = 0;
    switch (d.dataType) {
    case DataType::Int32:
    case DataType::Int16:
    case DataType::Int32Float:
        scale = 1;
        break;
    case DataType::Int32Tenths:
    case DataType::Int16Tenths:
    case DataType::Int32FloatTenths:
        scale = 10;
        break;
    case DataType::Int16Hundredths:
    case DataType::Int32FloatHundredths:
        scale = 100;
        break;
    case DataType::Int16Thousandths:
    case DataType::Int32FloatThousandths:
        scale = 1000;
        break;
    default:
        return;
    }
    if (d.readFunctionCode != 3 || d.count <= 0)
        return;
    const quint32 n = quint32(qint32(qRound(value * scale)));
    QVector<quint16> w(d.count, 0);
    w[d.count - 1] = quint16(n & 0xFFFF);
    if (d.count >= 2)
        w[d.count - 2] = quint16(n >> 16);
    setRegisters(d.address, w);
}

// Identity registers as the connect reads them, by the family's own definitions: for
// VantrelX and VantrelM the model code and firmware version are texts; an OvriDC EV meter
// reports its model code in the first two registers of its serial number and its firmware
// version as two numbers ("1.05" is 1 and 5).
RegisterDefinition SimRegisterImage::definitionOf(const char *key) const
{
    return m_map.value(RegisterKeys::id(m_identity.family, QString::fromLatin1(key)));
}

void SimRegisterImage::writeIdentity()
{
    Meter meter;
    meter.setModel(m_identity.family);
    meter.loadBaseRegisterMap();
    const RegisterDefinition serial = meter.registerDefinitionByName(QStringLiteral("SERIAL_NUMBER"));
    const RegisterDefinition model = meter.registerDefinitionByName(QStringLiteral("MODEL_INITIAL"));
    const RegisterDefinition firmware = meter.registerDefinitionByName(QStringLiteral("FIRMWARE_VERSION"));
    if (serial.count > 0)
        writeText(serial.address, serial.count, m_identity.serial);
    if (model.count > 0)
        writeText(model.address, model.count, m_identity.modelCode);
    // An OvriDC EV meter's model code is the first four characters of its serial number:
    // the serial it serves is the model code and the rest of the serial given.
    if (serial.count > 0) {
        QByteArray served;
        for (int i = 0; i < serial.count; ++i) {
            const quint16 w = reg(serial.address + i);
            for (const char c : {char(w >> 8), char(w & 0xFF)}) {
                if (c != 0)
                    served += c;
            }
        }
        m_identity.serial = QString::fromLatin1(served);
    }
    if (firmware.count > 0) {
        if (firmware.dataType == DataType::WordPointWord) {
            const QStringList parts = m_identity.firmware.split(QLatin1Char('.'));
            QVector<quint16> w(firmware.count, 0);
            w[0] = quint16(parts.value(0).toUInt());
            w[firmware.count - 1] = quint16(parts.value(1).toUInt());
            setRegisters(firmware.address, w);
        } else {
            writeText(firmware.address, firmware.count, m_identity.firmware);
        }
    }
}

void SimRegisterImage::findLogInterfaces()
{
    struct Names
    {
        LogKind kind;
        const char *pointer;
        const char *window;
        int perWindow;
    };
    const Names names[] = {
        {LogKind::DataLog, "LOG123_READ_ALL", "LOG123_READ_WINDOW", 1},
        {LogKind::DataLog, "LOG4_READ_ALL", "LOG4_READ_WINDOW", 1},
        {LogKind::EventLog, "EVENT_READ_ALL", "EVENT_READ_WINDOW", 10},
        {LogKind::DualLog, "DUAL_READ_NUMBER", "DUAL_READ_ALL", 5},
    };
    for (const Names &n : names) {
        const RegisterDefinition p = definitionOf(n.pointer);
        const RegisterDefinition w = definitionOf(n.window);
        if (p.count > 0 && w.count > 0)
            m_logs << LogInterface{n.kind, p.address, w.address, w.count, n.perWindow};
    }
}

void SimRegisterImage::afterRegisterWrite(int address, int count)
{
    const auto covers = [address, count](int a) { return a >= address && a < address + count; };
    for (const LogInterface &log : qAsConst(m_logs)) {
        if (covers(log.pointerAddress))
            fillWindow(log);
    }
    for (const Command &c : qAsConst(m_commands)) {
        if (covers(c.address) && reg(c.address) != 0) {
            runCommand(c.key);
            setRegisters(c.address, {0}); // done: the command register reads 0 again
        }
    }
    for (int log = 1; log <= 4; ++log) {
        const QByteArray n = QByteArray::number(log);
        const RegisterDefinition basic = definitionOf(("LOG" + n + "_REG").constData());
        const RegisterDefinition mode = definitionOf(("LOG" + n + "_MODE").constData());
        if (basic.count == 1 && covers(basic.address))
            recomputeDataLog(log);
        else if (mode.count == 1 && covers(mode.address))
            restartDataLog(log);
    }
}

void SimRegisterImage::fillWindow(const LogInterface &log)
{
    const int p = log.pointerAddress;
    switch (log.kind) {
    case LogKind::DataLog: {
        // log number, status, then the record offset in two words (first high)
        const long long n = (static_cast<long long>(reg(p + 2)) << 16) | reg(p + 3);
        writeDataLogRecord(log, n, n < dataLogRecords(p));
        break;
    }
    case LogKind::EventLog: {
        // first record number, number of records; records count from 1
        const int first = reg(p), wanted = reg(p + 1);
        const int slot = log.windowCount / log.recordsPerWindow;
        for (int k = 0; k < log.recordsPerWindow; ++k) {
            const int n = first + k;
            writeEventRecord(log.windowAddress + k * slot, slot, n,
                             k < wanted && n >= 1 && n <= registerNumber("EVENT_LATEST_NUMBER"));
        }
        break;
    }
    case LogKind::DualLog: {
        // the first record number as an integer; records count from 1
        const int first = reg(p);
        const int slot = log.windowCount / log.recordsPerWindow;
        for (int k = 0; k < log.recordsPerWindow; ++k) {
            const int n = first + k;
            writeDualRecord(log.windowAddress + k * slot, slot, n,
                            first >= 1 && n <= registerNumber("DUAL_LOG_NUMBER"));
        }
        break;
    }
    }
}
