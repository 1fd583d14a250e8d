// The simulated meter's settings and logs are those of a meter set up for the network it
// measures: read over Modbus from the simulator of each family, decoded by the program's
// translator and checked against the family's Parse JSON (choices and ranges) and page
// model (the data-log catalogues), the way the setting and log pages show them.
#include "comm/Translator.h"
#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/DataType.h"
#include "support/PtyPair.h"
#include "support/ServedMeter.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <map>
#include <memory>
#include <modbus.h>

namespace {

// The keys of one family whose names differ between the families.
struct LineKeys
{
    const char *address, *baud, *parity;
};
LineKeys lineKeys(int family)
{
    if (family == 2)
        return {"MODBUS_ADDRESS", "RTU_BAUD", "RTU_PARITY"};
    return {"CHANNEL1_ADDRESS", "CHANNEL1_BAUD", "CHANNEL1_PARITY"};
}

// The reading an alarm channel of the Alarm Log names, by its channel number.
const char *const alarmChannelReadings[] = {
    "FREQ_1S",      "UA_1S",     "UB_1S",     "UC_1S",     "UAVG_1S",   "UAB_1S",    "UBC_1S",     "UCA_1S",
    "ULAVG_1S",     "IA_1S",     "IB_1S",     "IC_1S",     "IAVG_1S",   "IN_1S",     "PA_1S",      "PB_1S",
    "PC_1S",        "P_1S",      "QA_1S",     "QB_1S",     "QC_1S",     "Q_1S",      "SA_1S",      "SB_1S",
    "SC_1S",        "S_1S",      "PFA_1S",    "PFB_1S",    "PFC_1S",    "PF_1S",     "UNBAL_U_1S", "UNBAL_I_1S",
    "LOAD_TYPE_1S", "THD_V1_3S", "THD_V2_3S", "THD_V3_3S", "THD_I1_3S", "THD_I2_3S", "THD_I3_3S"};

// A date-time text of the translator ("2023-07-18 00:26:00", "2023-07-18 02:14:05:250",
// "2023-07-18 14:00:00, Tuesday", "23-07-18 07:00:00") as a time; invalid for any other text.
QDateTime timeOf(const QString &text)
{
    const QString t = text.section(QLatin1Char(','), 0, 0);
    QDateTime d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (t.size() > 20 && d.isValid())
        d = d.addMSecs(t.mid(20).toInt());
    if (!d.isValid() && t.size() == 17) {
        d = QDateTime::fromString(t, QStringLiteral("yy-MM-dd HH:mm:ss"));
        if (d.isValid() && d.date().year() < 2000)
            d = d.addYears(100);
    }
    return d;
}

// The first entry of the catalogue whose parameter starts at the address; null for none.
const ParaCatalogueEntry *catalogueEntry(const ParaSelectDefinition &selection, int address)
{
    for (const ParaCatalogueClass &c : selection.catalogue) {
        for (const ParaCatalogueEntry &e : c.entries) {
            if (e.startAddress == address)
                return &e;
        }
    }
    return nullptr;
}

// The smallest step a register's value can take: what a value and its copy in another
// register may differ by.
double stepOf(const RegisterDefinition &d, double value)
{
    switch (d.dataType) {
    case DataType::Int16:
    case DataType::Int32:
    case DataType::Int32Float:
        return 1.0;
    case DataType::Int16Tenths:
    case DataType::Int32Tenths:
    case DataType::Int32FloatTenths:
        return 0.1;
    case DataType::Int16Hundredths:
    case DataType::Int32FloatHundredths:
        return 0.01;
    case DataType::Int16Thousandths:
    case DataType::Int32FloatThousandths:
        return 0.001;
    default: // single precision, as the translator gives it (five decimals)
        return 2e-7 * std::fabs(value) + 1e-5;
    }
}

// The maximum and minimum of the Max/Min table a data-log parameter's values lie between
// ("UA_1S": "V1", "DMD_P1_200MS": "DMD_P1"); empty for a parameter without one.
QString extremeOf(const QString &key)
{
    QString base = key;
    for (const char *rate : {"_1S", "_3S", "_200MS"}) {
        if (base.endsWith(QLatin1String(rate)))
            base.chop(int(qstrlen(rate)));
    }
    const char *const phases[][2] = {{"UA", "V1"}, {"UB", "V2"}, {"UC", "V3"},
                                     {"IA", "I1"}, {"IB", "I2"}, {"IC", "I3"}};
    for (const auto &p : phases) {
        if (base == QLatin1String(p[0]))
            return QLatin1String(p[1]);
    }
    return base;
}

// An alarm channel of the Alarm Log: the reading it watches and the register units of
// one of its secondary units.
struct AlarmChannel
{
    int channel;
    const char *reading;
    double scale;
};
const AlarmChannel alarmChannels[] = {{0, "FREQ_1S", 100}, {2, "UB_1S", 10},   {3, "UC_1S", 10},   {5, "UAB_1S", 10},
                                      {11, "IC_1S", 1000}, {17, "P_1S", 1000}, {21, "Q_1S", 1000}, {29, "PF_1S", 1000}};

} // namespace

class TestSimulatorSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void choicesAndRanges_data();
    void choicesAndRanges();
    void answersOnItsOwnLine_data();
    void answersOnItsOwnLine();
    void intervalsFit_data();
    void intervalsFit();
    void networkSetUp_data();
    void networkSetUp();
    void dataLogPagesAgree_data();
    void dataLogPagesAgree();
    void dataLogRecordsFit_data();
    void dataLogRecordsFit();
    void dataLogRecordsFollowTheDay_data();
    void dataLogRecordsFollowTheDay();
    void energiesAreTheLoggedPowerOverTime_data();
    void energiesAreTheLoggedPowerOverTime();
    void alarmRecords_data();
    void alarmRecords();
    void eventRecords_data();
    void eventRecords();
    void dualSourceRecords_data();
    void dualSourceRecords();
    void soeRecords_data();
    void soeRecords();
    void clockRuns_data();
    void clockRuns();

private:
    using Served = ServedMeter;

    Served &served(int family, const QString &firmware = QString());
    // The meter of the test row's family and firmware columns.
    Served &fetchedServed();
    // The key's value as decoded; invalid for a key the map lacks or a failed read.
    QVariant value(Served &s, const QString &key);
    double number(Served &s, const QString &key) { return value(s, key).toDouble(); }
    // The key's reading as the reading pages show it: times its primary ratio.
    double shown(Served &s, const QString &key);
    double ratio(Served &s, const QString &ratioName);
    // The words of one record window after its pointer is written.
    QVector<quint16> window(Served &s, const QString &pointerKey, const QVector<quint16> &pointer,
                            const QString &windowKey);
    QVariant decoded(const QVector<quint16> &w, int position, const RegisterDefinition &d);
    // The parameters data log 1 to 4 records, in slot order, as the catalogue names them.
    QVector<ParaCatalogueEntry> logEntries(Served &s, int log);
    // A reading of the device clock, taken between startedMs and endedMs of the test's timer.
    struct ClockReading
    {
        QString text;
        QDateTime time;
        qint64 startedMs = 0;
        qint64 endedMs = 0;
    };
    ClockReading readClock(Served &s, const QElapsedTimer &timer);
    static bool clockAgrees(const ClockReading &r, const QDateTime &set, qint64 setStartedMs, qint64 setEndedMs);
    // The family and firmware columns, a row for each meter (the OvriDC EV's if asked).
    void addFamilies(bool withOvriDc = true);

    std::unique_ptr<TestWorkFolder> m_folder;
    std::map<QString, Served> m_served;
    Translator m_translator;
};

void TestSimulatorSettings::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
}

void TestSimulatorSettings::cleanupTestCase() { m_served.clear(); }

TestSimulatorSettings::Served &TestSimulatorSettings::served(int family, const QString &firmware)
{
    Served &s = m_served[QString::number(family) + firmware];
    if (!s.sim && s.error.isEmpty())
        s.open(family, firmware);
    return s;
}

TestSimulatorSettings::Served &TestSimulatorSettings::fetchedServed()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    return served(family, firmware);
}

QVector<quint16> TestSimulatorSettings::window(Served &s, const QString &pointerKey, const QVector<quint16> &pointer,
                                               const QString &windowKey)
{
    const RegisterDefinition p = s.definition(pointerKey), w = s.definition(windowKey);
    if (p.count != pointer.size() || !s.writeWords(p.address, pointer))
        return {};
    return s.words(w.address, w.count);
}

QVariant TestSimulatorSettings::decoded(const QVector<quint16> &w, int position, const RegisterDefinition &d)
{
    if (position < 0 || position + d.count > w.size())
        return QVariant();
    return m_translator.decodeRegisters(w.constData(), d.count, d.dataType, position);
}

QVariant TestSimulatorSettings::value(Served &s, const QString &key)
{
    const RegisterDefinition d = s.definition(key);
    if (d.count <= 0 || d.readFunctionCode != 3)
        return QVariant();
    const QVector<quint16> w = s.words(d.address, d.count);
    if (w.isEmpty())
        return QVariant();
    return m_translator.decodeRegisters(w.constData(), d.count, d.dataType, 999);
}

double TestSimulatorSettings::ratio(Served &s, const QString &ratioName)
{
    if (s.family == 2 || ratioName.isEmpty())
        return 1.0;
    const double volt = number(s, "PT1") / number(s, "PT2"), current = number(s, "CT1") / number(s, "CT2");
    if (ratioName == QLatin1String("voltPrimary"))
        return volt;
    if (ratioName == QLatin1String("currentPrimary"))
        return current;
    if (ratioName == QLatin1String("currentNPrimary"))
        return number(s, "CT41") / number(s, "CT42");
    if (ratioName == QLatin1String("powerPrimary"))
        return volt * current;
    return 1.0;
}

double TestSimulatorSettings::shown(Served &s, const QString &key)
{
    const QString ratioName = s.parse.value(key).toObject().value(QLatin1String("primaryType")).toString();
    return number(s, key) * ratio(s, ratioName);
}

void TestSimulatorSettings::addFamilies(bool withOvriDc)
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::newRow("VantrelX 6.08") << 0 << QStringLiteral("6.08");
    QTest::newRow("VantrelX 6.15") << 0 << QStringLiteral("6.15");
    QTest::newRow("VantrelM 6.15") << 1 << QStringLiteral("6.15");
    if (withOvriDc)
        QTest::newRow("OvriDC EV") << 2 << QString();
}

void TestSimulatorSettings::choicesAndRanges_data() { addFamilies(); }

// Every setting that its page shows as a choice holds one of its choices, every number
// with a range lies inside it, every on/off box is on or off; the channel of every alarm
// record is one the Alarm Log names. (An empty module slot holds no settings: its
// page shows it unavailable.)
void TestSimulatorSettings::choicesAndRanges()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QSet<QString> emptySlots;
    const RegisterDefinition status = s.definition("IO11_STATUS");
    if (status.count == 1) {
        const QVector<quint16> word = s.words(status.address, 1);
        const char *const slotNames[] = {"IO11", "IO21", "IO31", "IO12", "IO22", "IO32"};
        for (int bit = 0; bit < 6; ++bit) {
            if (word.isEmpty() || !(word[0] & (1 << bit)))
                emptySlots.insert(QLatin1String(slotNames[bit]));
        }
    }
    QStringList wrong;
    int checked = 0;
    for (auto it = s.parse.constBegin(); it != s.parse.constEnd(); ++it) {
        const QJsonObject item = it.value().toObject();
        if (emptySlots.contains(item.value(QLatin1String("ioType")).toString()))
            continue;
        const RegisterDefinition d = s.definition(it.key());
        const bool setting = d.writeFunctionCode == 16 || it.key().endsWith(QLatin1String("_CHANNEL"));
        const bool whole = d.dataType == DataType::Int32 || d.dataType == DataType::Int16;
        if (d.count <= 0 || d.readFunctionCode != 3 || !setting || !whole
            || item.contains(QLatin1String("bitPosition")))
            continue;
        const QVariant v = value(s, it.key());
        const QString text = v.toString();
        if (item.contains(QLatin1String("intToStringTable"))) {
            ++checked;
            if (!item.value(QLatin1String("intToStringTable")).toObject().contains(text))
                wrong << it.key() + QLatin1Char('=') + text;
        } else if (item.contains(QLatin1String("range")) && !it.key().startsWith(QLatin1String("TOU_"))) {
            // (The TOU schedules and tariffs are not set up: the meter bills on one tariff.)
            ++checked;
            const QJsonObject range = item.value(QLatin1String("range")).toObject();
            const int x = v.toInt();
            if (x < range.value(QLatin1String("min")).toString().toInt()
                || x > range.value(QLatin1String("max")).toString().toInt())
                wrong << it.key() + QLatin1Char('=') + text;
        }
    }
    for (const char *onOff : {"DHCP_FLAG", "RTU_ENABLE", "TCP_ENABLE", "DUAL_ENABLE", "INDEPENDENT_ENABLE"}) {
        const QVariant v = value(s, onOff);
        if (v.isValid() && v.toInt() != 0 && v.toInt() != 1)
            wrong << QLatin1String(onOff) + QLatin1Char('=') + v.toString();
    }
    QVERIFY(checked > 5);
    for (const QString &w : qAsConst(wrong))
        qWarning("outside its choices or range: %s", qPrintable(w));
    QVERIFY2(
        wrong.isEmpty(),
        qPrintable(QString::number(wrong.size()) + QStringLiteral(" outside: ") + wrong.join(QStringLiteral(", "))));
}

void TestSimulatorSettings::answersOnItsOwnLine_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("baudCode");
    QTest::addColumn<int>("parityCode");
    QTest::newRow("VantrelX 9600 None 1") << 0 << 1 << 9600 << "N" << 1 << 3 << 0;
    QTest::newRow("VantrelM 19200 Even") << 1 << 17 << 19200 << "E" << 1 << 4 << 3;
    QTest::newRow("OvriDC EV 38400 None 2") << 2 << 5 << 38400 << "N" << 2 << 5 << 1;
    QTest::newRow("VantrelX 2400 Odd") << 0 << 247 << 2400 << "O" << 1 << 1 << 2;
}

// Over RTU the meter's own communication settings are the line it answers on: its
// slave address, baud rate and parity.
void TestSimulatorSettings::answersOnItsOwnLine()
{
    QFETCH(int, family);
    QFETCH(int, slave);
    QFETCH(int, baud);
    QFETCH(QString, parity);
    QFETCH(int, stopBits);
    QFETCH(int, baudCode);
    QFETCH(int, parityCode);
    PtyPair pty(m_folder->portsFolder(), 9);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    SimulatedMeter::Options o;
    o.family = family;
    o.slave = slave;
    o.rtuDevice = pty.meterDevice();
    o.baudRate = baud;
    o.parity = parity;
    o.stopBits = stopBits;
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    modbus_t *ctx = modbus_new_rtu(pty.programDevice().toLocal8Bit().constData(), baud, parity.at(0).toLatin1(), 8,
                                   stopBits);
    QVERIFY(ctx);
    QCOMPARE(modbus_connect(ctx), 0);
    modbus_set_slave(ctx, slave);
    // The test's patience, not a meter's: a busy machine may answer a read late.
    modbus_set_response_timeout(ctx, 10, 0);
    Meter meter;
    meter.setModel(family);
    meter.loadBaseRegisterMap();
    const LineKeys keys = lineKeys(family);
    QVector<int> read;
    for (const char *key : {keys.address, keys.baud, keys.parity}) {
        const RegisterDefinition d = meter.registerDefinitionByName(QString::fromLatin1(key));
        QCOMPARE(d.count, 1);
        quint16 w = 0;
        QCOMPARE(modbus_read_registers(ctx, d.address, 1, &w), 1);
        read << w;
    }
    modbus_close(ctx);
    modbus_free(ctx);
    QCOMPARE(read, (QVector<int>{slave, baudCode, parityCode}));
}

void TestSimulatorSettings::intervalsFit_data() { addFamilies(); }

// The demand window is a whole number of demand intervals; a data log's records lie
// its logging interval apart.
void TestSimulatorSettings::intervalsFit()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const int interval = int(number(s, "DEMAND_INTERVAL")), window = int(number(s, "DEMAND_WINDOW"));
    QVERIFY2(interval >= 1 && window >= interval && window % interval == 0,
             qPrintable(QStringLiteral("interval %1 min, window %2 min").arg(interval).arg(window)));
    for (int log = 1; log <= 4; ++log) {
        const QString n = QString::number(log);
        const int minutes = value(s, "LOG" + n + "_INTERVAL").toInt();
        const int used = value(s, "LOG" + n + "_USED_RECORD").toInt();
        const QDateTime first = timeOf(value(s, "LOG" + n + "_FIRST_TIME").toString());
        const QDateTime last = timeOf(value(s, "LOG" + n + "_LAST_TIME").toString());
        QVERIFY2(minutes >= 1 && used >= 2 && first.isValid() && last.isValid(), qPrintable(n));
        QCOMPARE(first.secsTo(last), qint64(used - 1) * minutes * 60);
    }
}

void TestSimulatorSettings::networkSetUp_data() { addFamilies(); }

// The network module holds one plausible network: a mask of leading ones, an address
// and a gateway in the one subnet that are neither its network nor its broadcast
// address, two distinct ports.
void TestSimulatorSettings::networkSetUp()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const auto address = [&](const char *key) {
        const QStringList parts = value(s, key).toString().split(QLatin1Char('.'));
        quint32 a = 0;
        for (const QString &p : parts)
            a = (a << 8) | quint32(p.toUInt() & 0xFF);
        return parts.size() == 4 ? a : 0u;
    };
    const quint32 ip = address("NET_IP"), mask = address("SUBNET_IP"), gateway = address("GATE_IP");
    QVERIFY2(mask != 0 && (~mask & (~mask + 1)) == 0, qPrintable(value(s, "SUBNET_IP").toString()));
    for (quint32 host : {ip, gateway}) {
        QCOMPARE(host & mask, ip & mask);
        QVERIFY((host & ~mask) != 0 && (host & ~mask) != ~mask);
    }
    QVERIFY(ip != gateway);
    QVERIFY(address("DNS1_IP") != 0);
    const QString portKey = s.family == 2 ? QStringLiteral("TCP_PORT") : QStringLiteral("MODBUS_PORT");
    QCOMPARE(number(s, portKey), 502.0);
    if (s.family != 2)
        QCOMPARE(number(s, "HTTP_PORT"), 80.0);
}

void TestSimulatorSettings::dataLogPagesAgree_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("log");
    const struct
    {
        const char *name;
        int family;
        const char *firmware;
    } meters[] = {
        {"VantrelX 6.08", 0, "6.08"}, {"VantrelX 6.15", 0, "6.15"}, {"VantrelM 6.15", 1, "6.15"}, {"OvriDC EV", 2, ""}};
    for (const auto &m : meters) {
        for (int log = 1; log <= 4; ++log)
            QTest::addRow("%s, data log %d", m.name, log) << m.family << QString::fromLatin1(m.firmware) << log;
    }
}

// Each data log records parameters of its page's catalogue; its setting page (the
// record registers, the sectors and the maximum records they give) and its reading page
// (maximum and used records, record size, first and last record time) agree, and the
// record window serves exactly the used records, at the times the status gives.
void TestSimulatorSettings::dataLogPagesAgree()
{
    QFETCH(int, log);
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const QString n = QString::number(log);
    std::unique_ptr<CommonOrganizer> organizer(FamilyRegistry::find(s.family)->createOrganizer(s.firmware));
    QVERIFY(organizer);
    const ParaSelectDefinition selection = organizer->getDataLogSelect(QStringLiteral("Data Log ") + n);
    QVERIFY(!selection.catalogue.isEmpty());

    // The slots, up to the first empty one, are whole catalogue entries.
    const int slotCount = log == 4 ? 38 : 114;
    const RegisterDefinition first = s.definition("LOG" + n + "_SET_1");
    const QVector<quint16> slotWords = s.words(first.address, slotCount);
    QCOMPARE(slotWords.size(), slotCount);
    QStringList columns;
    int used = 0;
    while (used < slotCount && slotWords.at(used) != 0) {
        const ParaCatalogueEntry *entry = catalogueEntry(selection, slotWords.at(used));
        QVERIFY2(entry,
                 qPrintable(QStringLiteral("slot %1 holds 0x%2, no parameter of the catalogue")
                                .arg(used + 1)
                                .arg(slotWords.at(used), 0, 16)));
        if (entry->width == 2) {
            QVERIFY(used + 1 < slotCount);
            QCOMPARE(int(slotWords.at(used + 1)), entry->startAddress + 1);
        }
        columns << RegisterKeys::name(s.family, entry->registerId);
        used += entry->width;
    }
    QVERIFY2(columns.size() >= 3, qPrintable(columns.join(QStringLiteral(", "))));
    for (int k = used; k < slotCount; ++k)
        QCOMPARE(int(slotWords.at(k)), 0);

    const QVector<quint16> basic = s.words(s.definition("LOG" + n + "_REG").address, 1);
    QCOMPARE(int(basic.value(0) >> 8), used);
    const int sectors = basic.value(0) & 0xFF;
    QVERIFY(sectors >= 1);
    if (log == 1) {
        int all = 0;
        for (const char *key : {"LOG1_REG", "LOG2_REG", "LOG3_REG"})
            all += s.words(s.definition(key).address, 1).value(0) & 0xFF;
        QVERIFY2(all <= 100, qPrintable(QString::number(all)));
    }
    // A record holds 12 bytes and each value set of its registers: log 4 records three
    // (average, maximum, minimum), as its window serves them.
    const int recordSize = 2 * used * (log == 4 ? 3 : 1) + 12;
    const int maximum = 65536 / recordSize * sectors;
    QCOMPARE(value(s, "LOG" + n + "_MAX_RECORD").toInt(), maximum);
    QCOMPARE(value(s, "LOG" + n + "_RECORD_SIZE").toInt(), recordSize);
    const int records = value(s, "LOG" + n + "_USED_RECORD").toInt();
    QVERIFY(records >= 1 && records <= maximum);
    const int mode = value(s, "LOG" + n + "_MODE").toInt();
    QVERIFY(mode >= 0 && mode <= 2);

    // The window serves the used records, their first and last at the status's times.
    const RegisterDefinition pointer = s.definition(log == 4 ? "LOG4_READ_ALL" : "LOG123_READ_ALL");
    const RegisterDefinition window = s.definition(log == 4 ? "LOG4_READ_WINDOW" : "LOG123_READ_WINDOW");
    const auto record = [&](int offset) {
        if (!s.writeWords(pointer.address, {quint16((log - 1) << 8), 0x0100, 0, quint16(offset)}))
            return QVector<quint16>();
        return s.words(window.address, window.count);
    };
    const QVector<quint16> last = record(records - 1), past = record(records);
    QCOMPARE(past, QVector<quint16>(window.count, 0));
    QVERIFY(last != past);
    const RegisterDefinition stamp = s.definition("LOG1_FIRST_TIME");
    const auto stampOf = [&](const QVector<quint16> &w) {
        return m_translator.decodeRegisters(w.constData() + 2, stamp.count, stamp.dataType, 999).toString();
    };
    QCOMPARE(stampOf(record(0)), value(s, "LOG" + n + "_FIRST_TIME").toString());
    QCOMPARE(stampOf(last), value(s, "LOG" + n + "_LAST_TIME").toString());
}

void TestSimulatorSettings::dataLogRecordsFit_data() { dataLogPagesAgree_data(); }

// Each field of a data-log record, decoded by the register its slot names, is a value of
// that parameter (log 4: its average, maximum and minimum), the last record's near what it
// reads now (the day's records follow the day: dataLogRecordsFollowTheDay); the values
// move from record to record, and the records come a minute apart.
void TestSimulatorSettings::dataLogRecordsFit()
{
    QFETCH(int, log);
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const QString n = QString::number(log);
    std::unique_ptr<CommonOrganizer> organizer(FamilyRegistry::find(s.family)->createOrganizer(s.firmware));
    const ParaSelectDefinition selection = organizer->getDataLogSelect(QStringLiteral("Data Log ") + n);
    const QVector<quint16> slotWords = s.words(s.definition("LOG" + n + "_SET_1").address, log == 4 ? 38 : 114);
    QVector<ParaCatalogueEntry> entries;
    for (int used = 0; used < slotWords.size() && slotWords.at(used) != 0;) {
        const ParaCatalogueEntry *entry = catalogueEntry(selection, slotWords.at(used));
        QVERIFY(entry);
        entries << *entry;
        used += entry->width;
    }
    QVERIFY(!entries.isEmpty());
    const int passes = log == 4 ? 3 : 1;
    const RegisterDefinition stamp = s.definition("LOG1_FIRST_TIME");
    const QString pointerKey = log == 4 ? "LOG4_READ_ALL" : "LOG123_READ_ALL";
    const QString windowKey = log == 4 ? "LOG4_READ_WINDOW" : "LOG123_READ_WINDOW";
    const int records = value(s, "LOG" + n + "_USED_RECORD").toInt();
    QDateTime firstTime;
    QVector<double> firstValues;
    bool moved = false;
    for (int r : {0, 1, 2, 30, records - 1}) {
        const QVector<quint16> w = window(s, pointerKey, {quint16((log - 1) << 8), 0x0100, 0, quint16(r)}, windowKey);
        QVERIFY(!w.isEmpty());
        const QDateTime time = timeOf(decoded(w, 2, stamp).toString());
        if (r == 0)
            firstTime = time;
        QCOMPARE(time, firstTime.addSecs(60 * r));
        int position = 2 + stamp.count;
        QVector<double> values;
        for (int pass = 0; pass < passes; ++pass) {
            for (const ParaCatalogueEntry &e : entries) {
                const RegisterDefinition d = s.map.value(e.registerId);
                const QString key = RegisterKeys::name(s.family, e.registerId);
                const double recorded = decoded(w, position, d).toDouble(), present = number(s, key);
                position += d.count;
                values << recorded;
                QVERIFY2(r != records - 1 || std::fabs(recorded - present) <= 0.03 * std::fabs(present) + 1e-6,
                         qPrintable(QStringLiteral("record %1, %2: %3 recorded, %4 now")
                                        .arg(r)
                                        .arg(key)
                                        .arg(recorded)
                                        .arg(present)));
            }
        }
        if (passes == 3) { // maximum above and minimum below the average
            const int m = entries.size();
            for (int k = 0; k < m; ++k) {
                if (values[k] > 0)
                    QVERIFY(values[m + k] >= values[k] && values[2 * m + k] <= values[k]);
            }
        }
        if (r == 0)
            firstValues = values;
        moved = moved || values != firstValues;
    }
    QVERIFY2(moved, "every record holds the same values");
}

QVector<ParaCatalogueEntry> TestSimulatorSettings::logEntries(Served &s, int log)
{
    const QString n = QString::number(log);
    std::unique_ptr<CommonOrganizer> organizer(FamilyRegistry::find(s.family)->createOrganizer(s.firmware));
    const ParaSelectDefinition selection = organizer->getDataLogSelect(QStringLiteral("Data Log ") + n);
    const QVector<quint16> slotWords = s.words(s.definition("LOG" + n + "_SET_1").address, log == 4 ? 38 : 114);
    QVector<ParaCatalogueEntry> entries;
    for (int used = 0; used < slotWords.size() && slotWords.at(used) != 0;) {
        const ParaCatalogueEntry *entry = catalogueEntry(selection, slotWords.at(used));
        if (!entry)
            return {};
        entries << *entry;
        used += entry->width;
    }
    return entries;
}

void TestSimulatorSettings::dataLogRecordsFollowTheDay_data() { addFamilies(); }

// The data logs, the Max/Min table and the Alarm Log tell of one day: every value a log
// recorded lies between that parameter's minimum and maximum (log 4: its average, maximum
// and minimum alike), the record of an extreme's moment holds that extreme (log 4 as its
// maximum or minimum), and no record between an alarm's coming and going lies on the near
// side of the alarm's limit. The Max/Min table is read in secondary units, as the records
// hold their values.
void TestSimulatorSettings::dataLogRecordsFollowTheDay()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const RegisterDefinition mode = s.definition("REALTIME_READING");
    if (mode.count == 1)
        QVERIFY(s.writeWord(mode.address, 1));
    struct Spell
    {
        QString reading;
        QDateTime from, to;
        double limit;
        bool above;
    };
    QVector<Spell> spells;
    QHash<int, QDateTime> came; // by limit
    const int alarms = s.family == 2 ? 0 : value(s, "ALARM_NUMBER").toInt();
    for (int n = 1; n <= alarms; ++n) {
        const QString k = QStringLiteral("ALARM_%1_").arg(n), status = value(s, k + "STATUS").toString();
        const int limit = status.left(2).toInt(nullptr, 16), channel = value(s, k + "CHANNEL").toInt();
        const QDateTime at = timeOf(value(s, k + "TIME").toString());
        if (status.endsWith(QLatin1String("01"))) {
            came.insert(limit, at);
            continue;
        }
        const QString setting = QStringLiteral("ALARM_%1_").arg(limit);
        for (const AlarmChannel &c : alarmChannels) {
            if (c.channel == channel && came.contains(limit))
                spells << Spell{QLatin1String(c.reading), came.value(limit), at, number(s, setting + "SET") / c.scale,
                                value(s, setting + "COMPARE").toInt() == 1};
        }
    }
    QVERIFY(s.family == 2 || spells.size() >= 7);
    struct Field
    {
        QString key, extreme;
        RegisterDefinition d, extremeValue;
        double maximum = 0, minimum = 0;
        QDateTime maximumTime, minimumTime;
    };
    const RegisterDefinition stamp = s.definition("LOG1_FIRST_TIME");
    int checked = 0, atStamps = 0, inSpells = 0;
    for (int log = 1; log <= 4; ++log) {
        QVector<Field> fields;
        for (const ParaCatalogueEntry &e : logEntries(s, log)) {
            Field f;
            f.key = RegisterKeys::name(s.family, e.registerId);
            f.d = s.map.value(e.registerId);
            const QString x = extremeOf(f.key);
            f.extremeValue = s.definition(x + "_MAX_VALUE");
            if (f.extremeValue.count > 0) {
                f.extreme = x;
                f.maximum = number(s, x + "_MAX_VALUE");
                f.minimum = number(s, x + "_MIN_VALUE");
                f.maximumTime = timeOf(value(s, x + "_MAX_TIME").toString());
                f.minimumTime = timeOf(value(s, x + "_MIN_TIME").toString());
            }
            fields << f;
        }
        QVERIFY(!fields.isEmpty());
        const int passes = log == 4 ? 3 : 1; // log 4: average, maximum, minimum
        const int records = value(s, QStringLiteral("LOG%1_USED_RECORD").arg(log)).toInt();
        const QDateTime first = timeOf(value(s, QStringLiteral("LOG%1_FIRST_TIME").arg(log)).toString());
        QSet<QDateTime> stamps;
        for (const Field &f : qAsConst(fields))
            stamps << f.maximumTime << f.minimumTime;
        for (int r = 0; r < records; ++r) {
            // Data log 1 (the alarm channels) record by record; the others every fourth
            // record and those of an extreme's moment, for the test's time.
            if (log != 1 && r % 4 != 0 && !stamps.contains(first.addSecs(60LL * r)))
                continue;
            const QVector<quint16> w = window(s, log == 4 ? "LOG4_READ_ALL" : "LOG123_READ_ALL",
                                              {quint16((log - 1) << 8), 0x0100, 0, quint16(r)},
                                              log == 4 ? "LOG4_READ_WINDOW" : "LOG123_READ_WINDOW");
            QVERIFY(!w.isEmpty());
            const QDateTime time = timeOf(decoded(w, 2, stamp).toString());
            int position = 2 + stamp.count;
            for (int pass = 0; pass < passes; ++pass) {
                for (const Field &f : qAsConst(fields)) {
                    const double v = decoded(w, position, f.d).toDouble();
                    position += f.d.count;
                    const QString row = QStringLiteral("data log %1, record %2 (%3), %4 = %5")
                                            .arg(log)
                                            .arg(r)
                                            .arg(time.toString(Qt::ISODate), f.key)
                                            .arg(v, 0, 'g', 8);
                    const double tolerance = stepOf(f.extremeValue, v) + stepOf(f.d, v);
                    if (!f.extreme.isEmpty()) {
                        ++checked;
                        QVERIFY2(v >= f.minimum - tolerance && v <= f.maximum + tolerance,
                                 qPrintable(row + QStringLiteral(" outside %1 .. %2").arg(f.minimum).arg(f.maximum)));
                        const bool atMaximum = time == f.maximumTime && (passes == 1 || pass == 1);
                        const bool atMinimum = time == f.minimumTime && (passes == 1 || pass == 2);
                        if (atMaximum || atMinimum) {
                            ++atStamps;
                            const double extreme = atMaximum ? f.maximum : f.minimum;
                            QVERIFY2(std::fabs(v - extreme) <= tolerance,
                                     qPrintable(row + QStringLiteral(", the extreme of that moment %1").arg(extreme)));
                        }
                    }
                    for (const Spell &sp : qAsConst(spells)) {
                        if (sp.reading != f.key || pass != 0 || time < sp.from || time > sp.to)
                            continue;
                        ++inSpells;
                        QVERIFY2(sp.above ? v > sp.limit : v < sp.limit,
                                 qPrintable(row
                                            + QStringLiteral(" between the alarm's coming at %1 and going at %2, "
                                                             "limit %3")
                                                  .arg(sp.from.toString(Qt::ISODate), sp.to.toString(Qt::ISODate))
                                                  .arg(sp.limit)));
                    }
                }
            }
        }
    }
    QVERIFY(checked > 500);
    QVERIFY2(atStamps >= 3, qPrintable(QString::number(atStamps)));
    QVERIFY(s.family == 2 || inSpells >= 10);
    if (mode.count == 1)
        QVERIFY(s.writeWord(mode.address, 0));
}

// The OvriDC EV keeps none of these logs.
void TestSimulatorSettings::energiesAreTheLoggedPowerOverTime_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("energy");
    QTest::newRow("VantrelX 6.15") << 0 << QStringLiteral("6.15") << "P_1S"
                                   << "EP_IMP_1S";
    QTest::newRow("VantrelM 6.15") << 1 << QStringLiteral("6.15") << "P_1S"
                                   << "EP_IMP_1S";
    QTest::newRow("OvriDC EV") << 2 << QString() << "P_SUM_200MS"
                               << "E_SUM_IMP_1S";
}

// The energy counters are the integral of the power: what the imported energy rose by
// between two records of the energy log (data log 3) is the power data log 1 recorded
// meanwhile, minute by minute. The TOU months hold whole days like that one, its evening
// at the present load: the current month 17 of them and the day up to the clock, the
// prior month 30 (June). Energies count in units of 100 kWh in primary energy reading.
void TestSimulatorSettings::energiesAreTheLoggedPowerOverTime()
{
    QFETCH(QString, power);
    QFETCH(QString, energy);
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const double powerRatio = ratio(s, "powerPrimary"), energyUnit = s.family == 2 ? 1.0 : 100.0;
    const RegisterDefinition stamp = s.definition("LOG1_FIRST_TIME");
    // The position of a key's field in the records of a log, and its register.
    const auto field = [&](int log, const QString &key, RegisterDefinition &d) {
        int position = 2 + stamp.count;
        for (const ParaCatalogueEntry &e : logEntries(s, log)) {
            d = s.map.value(e.registerId);
            if (RegisterKeys::name(s.family, e.registerId) == key)
                return position;
            position += d.count;
        }
        return -1;
    };
    RegisterDefinition powerField, energyField;
    const int powerAt = field(1, power, powerField), energyAt = field(3, energy, energyField);
    QVERIFY2(powerAt > 0 && energyAt > 0, "data log 1 records no power or data log 3 no energy");
    const auto recorded = [&](int log, int record, int position, const RegisterDefinition &d) {
        const QVector<quint16> w = window(s, "LOG123_READ_ALL", {quint16((log - 1) << 8), 0x0100, 0, quint16(record)},
                                          "LOG123_READ_WINDOW");
        return decoded(w, position, d).toDouble();
    };
    // 03:00 to 14:00, the day's last record the present power.
    const int from = 180, to = 840;
    QCOMPARE(timeOf(value(s, "LOG1_FIRST_TIME").toString()).addSecs(60 * to).time(), QTime(14, 0));
    double drawn = 0.0, day = 0.0; // primary kWh: 03:00 to 14:00, 00:00 to 14:00
    for (int r = 0; r < to; ++r) {
        const double kWh = recorded(1, r, powerAt, powerField) * powerRatio / 60.0;
        day += kWh;
        if (r >= from)
            drawn += kWh;
    }
    const double rose = (recorded(3, to, energyAt, energyField) - recorded(3, from, energyAt, energyField))
        * energyUnit;
    QVERIFY2(std::fabs(rose - drawn) <= 0.005 * drawn,
             qPrintable(QStringLiteral("%1 rose %2 kWh from 03:00 to 14:00, the power logged %3 kWh")
                            .arg(energy)
                            .arg(rose)
                            .arg(drawn)));
    if (s.family == 2)
        return;
    const double wholeDay = day + 10.0 * number(s, power) * powerRatio;
    const struct
    {
        const char *key;
        double expected;
    } months[] = {{"TOU_CI_EP_IMP_TOTAL_1S", 17 * wholeDay + day}, {"TOU_PI_EP_IMP_TOTAL_1S", 30 * wholeDay}};
    for (const auto &m : months) {
        const double month = number(s, QLatin1String(m.key)) * energyUnit;
        QVERIFY2(
            std::fabs(month - m.expected) <= 0.003 * m.expected,
            qPrintable(QStringLiteral("%1 %2 kWh, the logged day gives %3 kWh").arg(m.key).arg(month).arg(m.expected)));
    }
}

void TestSimulatorSettings::alarmRecords_data() { addFamilies(false); }

// Every alarm record names a real channel, the alarm setting (its limit) that watches
// that channel, and a value near what the channel reads now, as the Alarm Log shows it;
// the records come one after another before the meter's clock, as many as the count says.
void TestSimulatorSettings::alarmRecords()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const QJsonObject channelItem = s.parse.value("ALARM_1_VALUE").toObject();
    const QDateTime now = timeOf(value(s, "METER_TIME").toString());
    QVERIFY(now.isValid());
    const int count = value(s, "ALARM_NUMBER").toInt();
    QVERIFY(count >= 1 && count <= 16);
    QDateTime previous;
    for (int r = 1; r <= 16; ++r) {
        const QString k = QStringLiteral("ALARM_%1_").arg(r);
        const QDateTime time = timeOf(value(s, k + "TIME").toString());
        if (r > count) {
            QVERIFY2(!time.isValid(), qPrintable(k + "TIME"));
            continue;
        }
        const QString row = QStringLiteral("record %1: ").arg(r);
        QVERIFY2(time.isValid() && time < now, qPrintable(row + value(s, k + "TIME").toString()));
        QVERIFY2(!previous.isValid() || previous < time, qPrintable(row + value(s, k + "TIME").toString()));
        previous = time;
        const int channel = value(s, k + "CHANNEL").toInt();
        QVERIFY2(channel >= 0 && channel < int(sizeof alarmChannelReadings / sizeof *alarmChannelReadings),
                 qPrintable(row + QString::number(channel)));
        const QString status = value(s, k + "STATUS").toString(); // limit, then In (01) or Out (00)
        const int limit = status.left(2).toInt(nullptr, 16), direction = status.right(2).toInt(nullptr, 16);
        QVERIFY2(limit >= 1 && limit <= 16 && (direction == 0 || direction == 1), qPrintable(row + status));
        QCOMPARE(value(s, QStringLiteral("ALARM_%1_PARA").arg(limit)).toInt(), channel);
        const QString c = QString::number(channel);
        const double divisor = channelItem.value("valueTable").toObject().value(c).toString().mid(1).toDouble();
        const QString ratioName = channelItem.value("primaryTable").toObject().value(c).toString();
        const double recorded = value(s, k + "VALUE").toDouble() / divisor * ratio(s, ratioName);
        const double present = shown(s, QLatin1String(alarmChannelReadings[channel]));
        QVERIFY2(std::fabs(recorded - present) <= 0.1 * std::fabs(present),
                 qPrintable(row + QStringLiteral("%1 recorded, %2 now").arg(recorded).arg(present)));
    }
}

void TestSimulatorSettings::soeRecords_data() { alarmRecords_data(); }

// SOE is on and its records come one after another before the meter's clock, as many as
// the count says.
void TestSimulatorSettings::soeRecords()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(value(s, "SOE_ENABLED").toInt(), 1);
    const QDateTime now = timeOf(value(s, "METER_TIME").toString());
    const int count = value(s, "SOE_NUMBER").toInt();
    QVERIFY(count >= 1 && count <= 20);
    QDateTime previous;
    for (int r = 1; r <= 20; ++r) {
        const QString key = QStringLiteral("SOE_%1_TIME").arg(r);
        const QDateTime time = timeOf(value(s, key).toString());
        if (r > count) {
            QVERIFY2(!time.isValid(), qPrintable(key));
            continue;
        }
        QVERIFY2(time.isValid() && time < now, qPrintable(key + QLatin1Char(' ') + value(s, key).toString()));
        QVERIFY2(!previous.isValid() || previous < time, qPrintable(key + QLatin1Char(' ') + value(s, key).toString()));
        previous = time;
    }
}

void TestSimulatorSettings::eventRecords_data() { alarmRecords_data(); }

// The Event Log holds as many events as its latest number says: each a sag or a swell
// the Event Log names, or a sag that became an interruption and swelled on recovery, of
// the rated voltage set, past the threshold set for it (the sag's for the combined
// event), at least as long as the half-cycles the sag setting asks for, one after
// another; every ten events hold a combined one.
void TestSimulatorSettings::eventRecords()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const int latest = value(s, "EVENT_LATEST_NUMBER").toInt();
    QVERIFY2(latest >= 10 && latest <= 65535, qPrintable(QString::number(latest)));
    const QJsonObject reasons = s.parse.value("EVENT_1_REASON").toObject().value("bitToStringTable").toObject();
    const QString combined = QStringLiteral("Voltage Sag, Swell and Interruption");
    const QMap<QString, QString> thresholds{{"Voltage Sag", "V_SAG_LEVEL_THRESHOLD"},
                                            {"Voltage Swell", "V_SWELL_THRESHOLD"},
                                            {combined, "V_SAG_LEVEL_THRESHOLD"}};
    const int rated = value(s, "RATED_VOLTAGE").toInt(), shortest = value(s, "V_SAG_HCYCLE_THRESHOLD").toInt();
    QDateTime previous;
    for (int first : {1, 11, latest - 9}) {
        const QVector<quint16> w = window(s, "EVENT_READ_ALL", {quint16(first), 10}, "EVENT_READ_WINDOW");
        QCOMPARE(w.size(), 80);
        if (first == latest - 9)
            previous = QDateTime();
        int combinedEvents = 0;
        for (int k = 0; k < 10; ++k) {
            const QString row = QStringLiteral("event %1: ").arg(first + k);
            const QString f = QStringLiteral("EVENT_%1_").arg(k + 1);
            const QString stampText = decoded(w, 8 * k, s.definition(f + "TIME")).toString();
            const QDateTime time = timeOf(stampText);
            QVERIFY2(time.isValid() && (!previous.isValid() || previous < time), qPrintable(row + stampText));
            previous = time;
            const QString reason =
                reasons.value(decoded(w, 8 * k + 4, s.definition(f + "REASON")).toString()).toString();
            QVERIFY2(thresholds.contains(reason), qPrintable(row + reason));
            combinedEvents += reason == combined;
            QCOMPARE(decoded(w, 8 * k + 5, s.definition(f + "RATED")).toInt(), rated);
            QCOMPARE(decoded(w, 8 * k + 6, s.definition(f + "THRESHOLD")).toInt(),
                     value(s, thresholds[reason]).toInt());
            QVERIFY(decoded(w, 8 * k + 7, s.definition(f + "HCYCLE")).toInt() >= shortest);
        }
        QVERIFY2(combinedEvents >= 1, qPrintable(QStringLiteral("events %1 to %2").arg(first).arg(first + 9)));
    }
    // None past the latest.
    const QVector<quint16> past = window(s, "EVENT_READ_ALL", {quint16(latest + 1), 10}, "EVENT_READ_WINDOW");
    QCOMPARE(past, QVector<quint16>(80, 0));
}

void TestSimulatorSettings::dualSourceRecords_data() { alarmRecords_data(); }

// The dual-source log holds as many records as its count says: switches the page names
// between grid and generator, one after another before the meter's clock, with energies
// that count up to what the dual-source readings show now, the day's record close to it.
void TestSimulatorSettings::dualSourceRecords()
{
    Served &s = fetchedServed();
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const int count = value(s, "DUAL_LOG_NUMBER").toInt();
    QVERIFY2(count >= 5, qPrintable(QString::number(count)));
    const QJsonObject modes = s.parse.value("DUAL_1_CONTROL").toObject().value("controlIntToStringTable").toObject();
    const QJsonObject directions =
        s.parse.value("DUAL_1_DIRECTION").toObject().value("directionIntToStringTable").toObject();
    const QDateTime now = timeOf(value(s, "METER_TIME").toString());
    const char *const energies[] = {"GRID_ENERGY1", "GEN_ENERGY1",  "GRID_ENERGY2",
                                    "GEN_ENERGY2",  "GRID_ENERGY3", "GEN_ENERGY3"};
    QDateTime previous;
    QVector<double> before(6, 0.0);
    for (int first = 1; first <= count; first += 5) {
        const QVector<quint16> w = window(s, "DUAL_READ_NUMBER", {quint16(first)}, "DUAL_READ_ALL");
        QCOMPARE(w.size(), 85);
        for (int k = 0; k < 5 && first + k <= count; ++k) {
            const QString row = QStringLiteral("record %1: ").arg(first + k);
            const QString f = QStringLiteral("DUAL_%1_").arg(k + 1);
            const QString stampText = decoded(w, 17 * k, s.definition(f + "TIME")).toString();
            const QDateTime time = timeOf(stampText);
            QVERIFY2(time.isValid() && time < now && (!previous.isValid() || previous < time),
                     qPrintable(row + stampText));
            previous = time;
            const QString mode = decoded(w, 17 * k + 3, s.definition(f + "CONTROL")).toString();
            const QString direction = decoded(w, 17 * k + 4, s.definition(f + "DIRECTION")).toString();
            QVERIFY2(modes.contains(mode) && directions.contains(direction), qPrintable(row + mode + ' ' + direction));
            for (int e = 0; e < 6; ++e) {
                const double recorded = decoded(w, 17 * k + 5 + 2 * e, s.definition(f + "GRID_1")).toDouble();
                const double present = number(s, QLatin1String(energies[e]));
                // Counting up to the present, the last record (the day's test run) close to it.
                const bool last = first + k == count;
                QVERIFY2(
                    recorded >= before[e] && recorded <= present && (!last || recorded >= 0.98 * present),
                    qPrintable(
                        row + QStringLiteral("%1: %2 recorded, %3 now").arg(energies[e]).arg(recorded).arg(present)));
                before[e] = recorded;
            }
        }
    }
    const QVector<quint16> past = window(s, "DUAL_READ_NUMBER", {quint16(count + 1)}, "DUAL_READ_ALL");
    QCOMPARE(past, QVector<quint16>(85, 0));
}

void TestSimulatorSettings::clockRuns_data()
{
    QTest::addColumn<int>("family");
    QTest::newRow("VantrelX") << 0;
    QTest::newRow("VantrelM") << 1;
    QTest::newRow("OvriDC EV") << 2;
}

// The device clock runs with the run time, and runs on from a time written to it. It
// counts whole seconds, so each reading is checked against the time the test measured
// around the reads and writes: never fewer seconds than surely passed, never more than
// could have.
void TestSimulatorSettings::clockRuns()
{
    QFETCH(int, family);
    Served &s = served(family);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QElapsedTimer timer;
    timer.start();
    const ClockReading before = readClock(s, timer);
    QVERIFY2(before.time.isValid(), qPrintable(before.text));
    ClockReading after = readClock(s, timer);
    while (after.time.isValid() && before.time.secsTo(after.time) < 2 && timer.elapsed() < 30000) {
        QTest::qWait(50);
        after = readClock(s, timer);
    }
    const qint64 counted = before.time.secsTo(after.time);
    // Two readings of a running clock: less than a second more or less than passed between
    // them (a millisecond more for the timer's own steps).
    const qint64 least = after.startedMs - before.endedMs, most = after.endedMs - before.startedMs;
    QVERIFY2(counted >= 2 && counted * 1000 >= least - 1000 && counted * 1000 <= most + 1000,
             qPrintable(QStringLiteral("%1 to %2: %3 s counted in %4 to %5 ms")
                            .arg(before.text, after.text)
                            .arg(counted)
                            .arg(least)
                            .arg(most)));

    // Written a second before midnight on a Friday, it reads that time, then turns to
    // Saturday.
    const RegisterDefinition clock = s.definition("METER_TIME");
    const QVector<quint16> set{5, 2024, 3, 15, 23, 59, 59};
    const QDateTime written(QDate(2024, 3, 15), QTime(23, 59, 59));
    qint64 setStarted = timer.elapsed();
    QVERIFY(s.writeWords(clock.address, set));
    qint64 setEnded = timer.elapsed();
    ClockReading reading = readClock(s, timer);
    QVERIFY2(clockAgrees(reading, written, setStarted, setEnded), qPrintable(reading.text));
    while (reading.time.isValid() && reading.time.date() == written.date() && timer.elapsed() < 60000) {
        QTest::qWait(50);
        reading = readClock(s, timer);
    }
    QVERIFY2(reading.text.startsWith(QLatin1String("2024-03-16 00:00:0")), qPrintable(reading.text));
    QVERIFY2(clockAgrees(reading, written, setStarted, setEnded), qPrintable(reading.text));

    // Set through the command channel, as the tests set registers, alike.
    const QDateTime commanded(QDate(2023, 7, 18), QTime(15, 30));
    setStarted = timer.elapsed();
    QVERIFY(s.sim->setRegisters(clock.address, {2, 2023, 7, 18, 15, 30, 0}));
    setEnded = timer.elapsed();
    reading = readClock(s, timer);
    QVERIFY2(clockAgrees(reading, commanded, setStarted, setEnded), qPrintable(reading.text));
}

TestSimulatorSettings::ClockReading TestSimulatorSettings::readClock(Served &s, const QElapsedTimer &timer)
{
    ClockReading r;
    r.startedMs = timer.elapsed();
    r.text = value(s, "METER_TIME").toString();
    r.endedMs = timer.elapsed();
    r.time = timeOf(r.text);
    return r;
}

// A clock set to `set` while the write ran (setStartedMs to setEndedMs) reads `set` plus
// the whole seconds since, as far as the times measured around both allow (give or take
// a millisecond of the timer's own steps), with the weekday of the date it shows.
bool TestSimulatorSettings::clockAgrees(const ClockReading &r, const QDateTime &set, qint64 setStartedMs,
                                        qint64 setEndedMs)
{
    if (!r.time.isValid())
        return false;
    const qint64 seconds = set.secsTo(r.time);
    const QString weekday = QLocale::c().dayName(r.time.date().dayOfWeek());
    return seconds >= 0 && seconds * 1000 <= r.endedMs - setStartedMs + 1
        && (seconds + 1) * 1000 >= r.startedMs - setEndedMs && r.text.endsWith(QStringLiteral(", ") + weekday);
}

QTEST_MAIN(TestSimulatorSettings)
#include "tst_simulator_settings.moc"
