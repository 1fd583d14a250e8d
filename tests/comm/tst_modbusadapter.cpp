#include "comm/ModbusAdapter.h"
#include "comm/TaskResult.h"
#include "comm/Translator.h"
#include "config/AppSetting.h"
#include "config/SettingRanges.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "platform/ComPortClaims.h"
#include "platform/SerialLine.h"
#include "platform/SerialPort.h"
#include "support/PtyPair.h"
#include "support/PeerPriority.h"
#include "support/ScriptedRtuPeer.h"
#include "support/ScriptedTcpPeer.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Requests = QVector<SimRequest>;
Q_DECLARE_METATYPE(Requests)

namespace {

SimRequest req(int fc, int address, int count) { return SimRequest{fc, address, count, QString()}; }

int ovriId(const char *name) { return RegisterKeys::id(2, QString::fromLatin1(name)); }

IniSetting tcpSetting(int model, quint16 port, int timeoutMs = 1000)
{
    IniSetting s;
    s.commonSetting.meterModel = model;
    s.commonSetting.connectWay = 1;
    s.modbusCommonSetting.timeout = timeoutMs;
    s.modbusCommonSetting.scanRate = 1000;
    s.modbusTCPSetting.ipAddress = QStringLiteral("127.0.0.1");
    s.modbusTCPSetting.unitId = 1;
    s.modbusTCPSetting.portNum = port;
    return s;
}

IniSetting rtuSetting(int model, int comNum, int slave, int parity = 0)
{
    IniSetting s;
    s.commonSetting.meterModel = model;
    s.commonSetting.connectWay = 0;
    s.modbusCommonSetting.timeout = 500;
    s.modbusCommonSetting.scanRate = 1000;
    s.modbusRTUSetting.comNum = comNum;
    s.modbusRTUSetting.slaveAddress = slave;
    s.modbusRTUSetting.baudRate = 19200;
    s.modbusRTUSetting.parity = parity;
    return s;
}

SimulatedMeter::Options simOptions(int family, const QString &model = QString(), const QString &firmware = QString())
{
    SimulatedMeter::Options o;
    o.family = family;
    o.modelCode = model;
    o.firmware = firmware;
    o.serial = family == 2 ? QStringLiteral("E015-00042") : QStringLiteral("SN-0042");
    return o;
}

Requests identityRequests(int family)
{
    if (family == 2)
        return {req(3, 0xF040, 2), req(3, 0xF000, 2), req(3, 0xF040, 16)};
    return {req(3, 0xF000, 2), req(3, 0xF004, 2), req(3, 0xF040, 16)};
}

// The debug output written while one lives, as the program writes it (its categories'
// rules kept): every line, from any thread. The handler is installed with the first and
// stays, so that it is never swapped while another thread logs through it.
class DebugLines
{
public:
    DebugLines()
    {
        static const bool installed = [] {
            previous = qInstallMessageHandler(&DebugLines::take);
            return true;
        }();
        Q_UNUSED(installed)
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
        collecting = true;
    }
    ~DebugLines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        collecting = false;
    }
    static QStringList taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (collecting)
                lines << text;
        }
        if (const QtMessageHandler handler = previous.load())
            handler(type, context, text);
    }
    static std::mutex mutex;
    static QStringList lines;
    static bool collecting;
    static std::atomic<QtMessageHandler> previous;
};
std::mutex DebugLines::mutex;
QStringList DebugLines::lines;
bool DebugLines::collecting = false;
std::atomic<QtMessageHandler> DebugLines::previous{nullptr};

// Polls until the simulated meter has logged count requests (10 s at most).
bool waitUntilRequests(const SimulatedMeter &sim, int count)
{
    QDeadlineTimer deadline(10000);
    while (sim.requests().size() < count && !deadline.hasExpired())
        QTest::qWait(10);
    return sim.requests().size() >= count;
}

} // namespace

// The Modbus adapter against the simulated meter: identification over TCP and RTU,
// page reads and writes, and the three log reads, checked on the wire.
class TestModbusAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void connectionParameters();
    void identifyTcp_data();
    void identifyTcp();
    void identifyFailures_data();
    void identifyFailures();
    void automaticModel();
    void automaticModelNoMeter();
    void identifyRtu_data();
    void identifyRtu();
    void secondKeyOnOpenPort();
    void portFreeAfterItsLinkVanished();
    void responseTimeoutIsTheSetting();
    void slowTcpHandshakeConnectsWithinTheTimeout();
    void tcpConnectFailureSaysWhy_data();
    void tcpConnectFailureSaysWhy();
    void tcpConnectToAbsentHostSaysWhy();

    void readPageBlocks();
    void readPageFailures();
    void lateReplyIsNotTakenForTheNextBlock();
    void readPageRtu();
    void readBits();
    void readPageBitBlocks();
    void updateWithReadBack();
    void writeList();
    void nullContextSendsNothing();
    void haltedAdapterSendsNothingMore();
    void passwordHiddenInDebugOutput();

    void strayBytesThenEveryReadSucceeds_data();
    void strayBytesThenEveryReadSucceeds();
    void lateRtuReplyIsTakenForNoOtherBlock();
    void rtuReplyLateByHalfATimeoutAnswersNoOtherBlock_data();
    void rtuReplyLateByHalfATimeoutAnswersNoOtherBlock();
    void rtuReplyAfterNoiseAnswersNoOtherBlock_data();
    void rtuReplyAfterNoiseAnswersNoOtherBlock();
    void replyFromAnotherSlaveIsRefused_data();
    void replyFromAnotherSlaveIsRefused();
    void exceptionReplyOfAnyCodeIsTheMetersAnswer_data();
    void exceptionReplyOfAnyCodeIsTheMetersAnswer();
    void exceptionReplyNamingAnotherFunctionIsABadFrame_data();
    void exceptionReplyNamingAnotherFunctionIsABadFrame();
    void waitingTaskEndsAtOnce_data();
    void waitingTaskEndsAtOnce();
    void lineQuietSinceItsWaitWasLeftNeedsNoNewWait();
    void tcpReadLeftWhileABlockFailsSendsNoMore();
    void tcpReplyWaitEndsOnPageChange_data();
    void tcpReplyWaitEndsOnPageChange();
    void lateBitReplyAnswersNoRegisterRead();
    void tcpReplySplitAroundTheNextRequestCostsItNothing();
    void tcpLengthFieldDisagreeingWithItsBytesIsABadFrame_data();
    void tcpLengthFieldDisagreeingWithItsBytesIsABadFrame();
    void tcpBurstOfHeldRepliesGivesTheWaitingBlockItsOwn();
    void tcpFrameBegunBeforeTheRequestIsNoReplyToIt();
    void tcpStaleFramesUntilTheTimeoutDoNotLengthenIt();
    void tcpGarbageThenFirstGoodReadWithinOneCycle();
    void updateStoredDespiteItsLostReply_data();
    void updateStoredDespiteItsLostReply();
    void addressReadBackWithLeadingZerosMatches();
    void storedAsWrittenWhateverItReadsAs_data();
    void storedAsWrittenWhateverItReadsAs();

    void owedWaitIsOnlyItsRest_data();
    void owedWaitIsOnlyItsRest();
    void replyJustInsideTwiceTheTimeoutAnswersNoOtherBlock();
    void everyRtuRequestFollowsASilence();
    void identificationTriesAgainAfterNoise_data();
    void identificationTriesAgainAfterNoise();
    void rtuReplyCutMidFrameFailsAtTheByteTimeout();
    void everyOfferedSpeedIsSetOnTheLine_data();
    void everyOfferedSpeedIsSetOnTheLine();

    void dataLogRecord();
    void dataLogStopAndFailures();
    void lostPointerWriteLeavesItsRecordUndelivered();
    void eventLogBatches();
    void dualLogBatches();

private:
    // A connected OvriDC EV meter on its own simulator, over a pty (rtu) or TCP.
    struct Link
    {
        std::unique_ptr<PtyPair> pty;
        std::unique_ptr<SimulatedMeter> sim;
        Meter meter;
        ModbusAdapter adapter;
        ~Link() { ModbusAdapter::closeMeterConnection(&meter); }
    };
    bool openLink(Link &link, bool rtu, int timeoutMs);

    // A meter scripted byte by byte (ScriptedRtuPeer) on a pty, holding the simulated
    // OvriDC EV meter's identity registers; not yet connected.
    struct PeerLink
    {
        std::unique_ptr<PtyPair> pty;
        std::unique_ptr<ScriptedRtuPeer> peer;
        IniSetting setting;
        Meter meter;
        ModbusAdapter adapter;
        ~PeerLink() { ModbusAdapter::closeMeterConnection(&meter); }
    };
    bool openPeerLink(PeerLink &link, int baudRate, int timeoutMs);
    QVector<quint16> identityWords; // the simulated meter's registers from 0xF000

    // A connected OvriDC EV meter on its own simulator.
    bool connectOvri(SimulatedMeter &sim, Meter &meter, ModbusAdapter &adapter, int timeoutMs = 1000);

    std::unique_ptr<TestWorkFolder> folder;
};

void TestModbusAdapter::initTestCase()
{
    qRegisterMetaType<ReturnMsg>();
    qRegisterMetaType<ModbusTCPSetting>();
    qRegisterMetaType<ModbusRTUSetting>();
    qRegisterMetaType<MeterModel>("MeterModel");
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    QVERIFY2(QFileInfo::exists(SimulatedMeter::programPath()), qPrintable(SimulatedMeter::programPath()));

    // The identity a scripted meter serves: the simulated meter's, read over TCP.
    SimulatedMeter sim(simOptions(2));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    modbus_t *context = modbus_new_tcp("127.0.0.1", sim.tcpPort());
    QVERIFY(context && modbus_connect(context) == 0);
    identityWords.fill(0, 0x50);
    const int read = modbus_read_registers(context, 0xF000, identityWords.size(), identityWords.data());
    modbus_close(context);
    modbus_free(context);
    QCOMPARE(read, identityWords.size());
}

bool TestModbusAdapter::connectOvri(SimulatedMeter &sim, Meter &meter, ModbusAdapter &adapter, int timeoutMs)
{
    if (!sim.start())
        return false;
    const bool ok = adapter.connectMeter(&meter, tcpSetting(2, sim.tcpPort(), timeoutMs)) == 0;
    sim.clearRequests();
    return ok;
}

void TestModbusAdapter::connectionParameters()
{
    QCOMPARE(ModbusAdapter::comPortName(9), QStringLiteral("Com9"));
    QCOMPARE(ModbusAdapter::comPortName(10), QStringLiteral("\\\\.\\Com10"));
    const QVector<QPair<int, QPair<char, int>>> parity = {{0, {'N', 1}}, {1, {'N', 2}}, {2, {'O', 1}},
                                                          {3, {'E', 1}}, {7, {'E', 1}}, {-1, {'E', 1}}};
    for (const auto &p : parity) {
        QCOMPARE(ModbusAdapter::parityCharacter(p.first), p.second.first);
        QCOMPARE(ModbusAdapter::stopBits(p.first), p.second.second);
    }
    // The timeout the user enters is the whole response time-out.
    // It lies between 1 ms and the ceiling, whatever the setting holds.
    const QVector<QVector<int>> timeouts = {{5000, 5, 0},     {1000, 1, 0},   {1500, 1, 500000},
                                            {250, 0, 250000}, {0, 0, 1000},   {-5, 0, 1000},
                                            {30000, 30, 0},   {30001, 30, 0}, {99999999, 30, 0}};
    for (const auto &t : timeouts) {
        uint32_t s = 99, us = 99;
        ModbusAdapter::responseTimeout(t[0], s, us);
        QCOMPARE(int(s), t[1]);
        QCOMPARE(int(us), t[2]);
    }
}

void TestModbusAdapter::identifyTcp_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::newRow("VantrelX") << 0 << "6.13";
    QTest::newRow("VantrelM") << 1 << "6.15";
    QTest::newRow("OvriDC EV") << 2 << "1.05";
}

void TestModbusAdapter::identifyTcp()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    SimulatedMeter sim(simOptions(family, QString(), firmware));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QSignalSpy spy(&adapter, &ModbusAdapter::modbusTcpConnectResult);
    const IniSetting setting = tcpSetting(family, sim.tcpPort());
    QCOMPARE(adapter.connectMeter(&meter, setting), 0);

    QCOMPARE(sim.requests(), identityRequests(family));
    QCOMPARE(adapter.runState(), 0);
    QCOMPARE(meter.model(), family);
    QCOMPARE(meter.firmwareVersion(), firmware);
    QCOMPARE(meter.serialNumber(), family == 2 ? QStringLiteral("E015-00042") : QStringLiteral("SN-0042"));
    QVERIFY(meter.connection().connected);
    QVERIFY(meter.connection().context != nullptr);
    QCOMPARE(meter.connection().ipAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(meter.connection().comNumber, 0);
    IniSetting stored = setting;
    stored.modbusRTUSetting = ModbusRTUSetting();
    QCOMPARE(meter.setting(), stored);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<ReturnMsg>().message, QStringLiteral("Modbus TCP Connection Success!"));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::identifyFailures_data()
{
    QTest::addColumn<int>("settingModel");
    QTest::addColumn<int>("simFamily");
    QTest::addColumn<QString>("simModel");
    QTest::addColumn<QString>("simFirmware");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");

    QTest::newRow("unknown model") << 0 << 0 << "ZZZZ"
                                   << ""
                                   << "Meter Model Not Matched!" << 1;
    QTest::newRow("model of another family") << 0 << 1 << ""
                                             << ""
                                             << "Meter Model Not Matched!" << 1;
    QTest::newRow("VantrelX firmware below minimum") << 0 << 0 << ""
                                                     << "6.05"
                                                     << "Meter Firmware Version Not Supported!" << 2;
    QTest::newRow("VantrelM firmware below minimum") << 1 << 1 << ""
                                                     << "6.12"
                                                     << "Meter Firmware Version Not Supported!" << 2;
    QTest::newRow("OvriDC EV firmware below minimum") << 2 << 2 << ""
                                                      << "1.00"
                                                      << "Meter Firmware Version Not Supported!" << 2;
}

void TestModbusAdapter::identifyFailures()
{
    QFETCH(int, settingModel);
    QFETCH(int, simFamily);
    QFETCH(QString, simModel);
    QFETCH(QString, simFirmware);
    QFETCH(QString, message);
    QFETCH(int, requests);
    SimulatedMeter sim(simOptions(simFamily, simModel, simFirmware));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QSignalSpy spy(&adapter, &ModbusAdapter::modbusTcpConnectResult);
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(settingModel, sim.tcpPort())), 1);
    QCOMPARE(spy.count(), 1);
    const ReturnMsg msg = spy.at(0).at(1).value<ReturnMsg>();
    QCOMPARE(msg.code, 1);
    QCOMPARE(msg.message, message);
    QVERIFY(spy.at(0).at(3).toString().isEmpty());
    QCOMPARE(sim.requests().size(), requests);
    QCOMPARE(adapter.runState(), 1);
    QVERIFY(!meter.connection().connected);
    QVERIFY(meter.connection().context == nullptr);
    QVERIFY(meter.serialNumber().isEmpty());
    QCOMPARE(meter.setting(), IniSetting());
}

void TestModbusAdapter::automaticModel()
{
    SimulatedMeter sim(simOptions(1));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QSignalSpy spy(&adapter, &ModbusAdapter::modbusTcpConnectResult);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(3, sim.tcpPort())), 0);
    QVERIFY(timer.elapsed() >= 500);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(1).value<ReturnMsg>().message, QStringLiteral("Meter Model Not Matched!"));
    QCOMPARE(meter.model(), 1);
    QCOMPARE(meter.setting().commonSetting.meterModel, 1);
    Requests expected{req(3, 0xF000, 2)};
    expected << identityRequests(1);
    QCOMPARE(sim.requests(), expected);
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::automaticModelNoMeter()
{
    Meter meter;
    ModbusAdapter adapter;
    QSignalSpy spy(&adapter, &ModbusAdapter::modbusTcpConnectResult);
    QElapsedTimer timer;
    timer.start();
    // Nothing listens on port 1 of the loopback address.
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(3, 1)), 1);
    QVERIFY(timer.elapsed() >= 1000);
    QCOMPARE(spy.count(), 2);
    QVERIFY(spy.at(0).at(1).value<ReturnMsg>().message.startsWith(QStringLiteral("Modbus Connection Failed: ")));
    QCOMPARE(meter.model(), 1);
    QCOMPARE(adapter.runState(), 1);
}

void TestModbusAdapter::identifyRtu_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("settingSlave");
    QTest::addColumn<QString>("message");
    QTest::newRow("VantrelX none 1 stop") << 0 << 0 << 7 << "Modbus RTU Connection Success!";
    QTest::newRow("VantrelM odd") << 1 << 2 << 7 << "Modbus RTU Connection Success!";
    QTest::newRow("OvriDC EV even") << 2 << 3 << 7 << "Modbus RTU Connection Success!";
    QTest::newRow("OvriDC EV none 2 stop") << 2 << 1 << 7 << "Modbus RTU Connection Success!";
    QTest::newRow("other slave address") << 2 << 0 << 8 << "Modbus Read Model Failed: Connection timed out";
}

void TestModbusAdapter::identifyRtu()
{
    QFETCH(int, family);
    QFETCH(int, parity);
    QFETCH(int, settingSlave);
    QFETCH(QString, message);
    static int comNumber = 20;
    const int com = ++comNumber;
    PtyPair pty(folder->portsFolder(), com);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    SimulatedMeter::Options o = simOptions(family);
    o.rtuDevice = pty.meterDevice();
    o.slave = 7;
    o.baudRate = 19200;
    o.parity = QString(QChar::fromLatin1(ModbusAdapter::parityCharacter(parity)));
    o.stopBits = ModbusAdapter::stopBits(parity);
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));

    Meter meter;
    ModbusAdapter adapter;
    QSignalSpy spy(&adapter, &ModbusAdapter::modbusRtuConnectResult);
    const IniSetting setting = rtuSetting(family, com, settingSlave, parity);
    const int result = adapter.connectMeter(&meter, setting);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Com%1").arg(com));
    QCOMPARE(spy.at(0).at(1).value<ReturnMsg>().message, message);
    if (settingSlave != 7) {
        QCOMPARE(result, 1);
        QVERIFY(!meter.connection().connected);
        return;
    }
    QCOMPARE(result, 0);
    QCOMPARE(sim.requests(), identityRequests(family));
    QCOMPARE(meter.connection().comNumber, com);
    QVERIFY(meter.connection().ipAddress.isEmpty());
    IniSetting stored = setting;
    stored.modbusTCPSetting = ModbusTCPSetting();
    QCOMPARE(meter.setting(), stored);
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::secondKeyOnOpenPort()
{
    PtyPair pty(folder->portsFolder(), 13);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    SimulatedMeter::Options o = simOptions(2);
    o.rtuDevice = pty.meterDevice();
    o.baudRate = 19200;
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));

    Meter first, second, third;
    ModbusAdapter a1, a2, a3;
    QCOMPARE(a1.connectMeter(&first, rtuSetting(2, 13, 1)), 0);
    QSignalSpy spy(&a2, &ModbusAdapter::modbusRtuConnectResult);
    QCOMPARE(a2.connectMeter(&second, rtuSetting(2, 13, 2)), 1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<ReturnMsg>().message,
             QStringLiteral("Modbus Connection Failed: ") + QString::fromLocal8Bit(modbus_strerror(EBUSY)));
    QVERIFY(first.connection().connected);
    // Once the first meter's connection is ended, the port is free again.
    ModbusAdapter::closeMeterConnection(&first);
    QCOMPARE(a3.connectMeter(&third, rtuSetting(2, 13, 1)), 0);
    ModbusAdapter::closeMeterConnection(&third);
}

void TestModbusAdapter::portFreeAfterItsLinkVanished()
{
    PtyPair pty(folder->portsFolder(), 14);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    SimulatedMeter::Options o = simOptions(2);
    o.rtuDevice = pty.meterDevice();
    o.baudRate = 19200;
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    const QString device = QFileInfo(pty.programDevice()).canonicalFilePath();
    QVERIFY(!device.isEmpty());

    Meter first, second;
    ModbusAdapter a1, a2;
    QCOMPARE(a1.connectMeter(&first, rtuSetting(2, 14, 1)), 0);
    QVERIFY(ComPortClaims::isClaimed(device));
    // The link goes while the meter is connected, as with an adapter unplugged; the
    // connection ended then lets go of the device it took all the same.
    QVERIFY(QFile::remove(pty.programDevice()));
    ModbusAdapter::closeMeterConnection(&first);
    QVERIFY(!ComPortClaims::isClaimed(device));
    QVERIFY(QFile::link(device, pty.programDevice()));
    QCOMPARE(a2.connectMeter(&second, rtuSetting(2, 14, 1)), 0);
    ModbusAdapter::closeMeterConnection(&second);
    QVERIFY(!ComPortClaims::isClaimed(device));
}

void TestModbusAdapter::responseTimeoutIsTheSetting()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter, 300));
    // A reply 600 ms late is past a 300 ms time-out (never "1 s plus 300 µs").
    QVERIFY(sim.delayOn(600, 3));
    const PageReadInfo block{0x1000, 4, 3};
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(adapter.readPage(&meter, {block}, {ovriId("PASSWORD")}), 1);
    QVERIFY2(timer.elapsed() < 600, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(sim.clearFaults());
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::slowTcpHandshakeConnectsWithinTheTimeout()
{
    // A meter whose TCP handshake takes about a second (behind a VPN or a cellular router):
    // the connect waits for it up to the time-out setting, as every reply is waited for.
    const int timeoutMs = 3000, holdMs = 600;
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.holdHandshakes(holdMs);
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), timeoutMs)), 0);
    QVERIFY2(timer.elapsed() >= holdMs, qPrintable(QString::number(timer.elapsed()))); // held indeed
    QCOMPARE(meter.serialNumber(), QStringLiteral("E015-00042"));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::tcpConnectFailureSaysWhy_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("cause");
    // A handshake longer than the time-out: a meter whose connection request the network
    // lost once is reached only by the one the system sends again, after a second.
    QTest::newRow("handshake past the time-out") << false << "Modbus Connection Failed: Connection timed out";
    QTest::newRow("refused port") << true << "Modbus Connection Failed: Connection refused";
}

void TestModbusAdapter::tcpConnectFailureSaysWhy()
{
    // The meter's tab says only that it did not connect: the debug output names the address
    // tried and why, in words that say what happened.
    QFETCH(bool, refused);
    QFETCH(QString, cause);
    ScriptedTcpPeer peer;
    peer.holdHandshakes(5000);
    // A port of 127.0.0.1 bound and not listening refuses every connection request.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(closed >= 0 && ::bind(closed, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(closed, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    if (!refused)
        QVERIFY(peer.start());
    const quint16 port = refused ? ntohs(address.sin_port) : quint16(peer.port());
    Meter meter;
    ModbusAdapter adapter;
    QSignalSpy spy(&adapter, &ModbusAdapter::modbusTcpConnectResult);
    DebugLines output;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, port, 300)), 1);
    ::close(closed);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<ReturnMsg>().message, cause);
    const QString line = QStringLiteral("127.0.0.1:%1 (OVRIDCEV) Connect Failed : ").arg(port) + cause;
    QVERIFY2(DebugLines::taken().contains(line), qPrintable(DebugLines::taken().join(QLatin1Char('\n'))));
}

void TestModbusAdapter::tcpConnectToAbsentHostSaysWhy()
{
    // A meter switched off, or an address mistyped, on the local network: no host answers
    // the address's neighbour query, and the system gives up on the connection with "No
    // route to host". The debug output names that cause, never a refusal. The connect runs
    // on a thread of its own inside a network namespace the test creates (a veth pair whose
    // far end holds no address), so nothing leaves the machine.
    QString cause, setupFailure;
    int result = -1;
    DebugLines output;
    std::thread inside([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            setupFailure = QStringLiteral("unshare: ") + QString::fromLocal8Bit(strerror(errno));
            return;
        }
        // Run by a child of this thread, so in its namespace. One neighbour query, answered
        // or not within 100 ms, makes the failure quick.
        const char *script = "set -e; ip link set lo up; ip link add v0 type veth peer name v1;"
                             " ip addr add 10.9.0.1/24 dev v0; ip link set v0 up; ip link set v1 up;"
                             " echo 1 > /proc/sys/net/ipv4/neigh/v0/mcast_solicit;"
                             " echo 100 > /proc/sys/net/ipv4/neigh/v0/retrans_time_ms";
        if (std::system(script) != 0) {
            setupFailure = QStringLiteral("the namespace's interfaces could not be set up");
            return;
        }
        Meter meter;
        ModbusAdapter adapter;
        QSignalSpy spy(&adapter, &ModbusAdapter::modbusTcpConnectResult);
        IniSetting setting = tcpSetting(2, 502, 5000);
        setting.modbusTCPSetting.ipAddress = QStringLiteral("10.9.0.2");
        result = adapter.connectMeter(&meter, setting);
        if (spy.count() == 1)
            cause = spy.at(0).at(1).value<ReturnMsg>().message;
    });
    inside.join();
    if (!setupFailure.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no network namespace can be made here (") + setupFailure
                         + QStringLiteral("): run the suite as root to check the cause of a failed connect")));
    QCOMPARE(result, 1);
    QCOMPARE(cause, QStringLiteral("Modbus Connection Failed: No route to host"));
    const QString line = QStringLiteral("10.9.0.2:502 (OVRIDCEV) Connect Failed : ") + cause;
    QVERIFY2(DebugLines::taken().contains(line), qPrintable(DebugLines::taken().join(QLatin1Char('\n'))));
}

void TestModbusAdapter::readPageBlocks()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    QVERIFY(sim.setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000, 0xC0A8, 0x0102}));

    const int password = ovriId("PASSWORD"), parity = ovriId("RTU_PARITY"), netIp = ovriId("NET_IP");
    const int dhcp = ovriId("DHCP_FLAG");
    // Block 1 ends inside NET_IP (0x1004, two registers): NET_IP is decoded from block 2 only.
    const QVector<PageReadInfo> blocks{{0x1000, 5, 3}, {0x1004, 2, 3}, {0x1000, 4, 1}};
    QCOMPARE(adapter.readPage(&meter, blocks, {password, parity, netIp, dhcp}), 0);
    QCOMPARE(sim.requests(), (Requests{req(3, 0x1000, 5), req(3, 0x1004, 2), req(1, 0x1000, 4)}));
    const QMap<int, QVariant> values = meter.values();
    QCOMPARE(values.value(password), QVariant(1234));
    QCOMPARE(values.value(parity), QVariant(1));
    QCOMPARE(values.value(dhcp), QVariant(0));
    QCOMPARE(values.value(netIp), QVariant(QStringLiteral("192.168.001.002")));

    // An empty block list sends nothing; an empty id list reads and stores nothing.
    sim.clearRequests();
    QCOMPARE(adapter.readPage(&meter, {}, {password}), 0);
    QVERIFY(sim.requests().isEmpty());
    QVERIFY(sim.setRegisters(0x1000, {0x0001}));
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 1, 3}}, {}), 0);
    QCOMPARE(sim.requests().size(), 1);
    QCOMPARE(meter.values().value(password), QVariant(1234));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::readPageFailures()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    QVERIFY(adapter.readPage(&meter, {{0x1000, 6, 3}}, {password, netIp}) == 0);
    const QVariant before = meter.values().value(password);
    QVERIFY(sim.setRegisters(0x1000, {0x0007, 0, 0, 0, 0x0A00, 0x0001}));

    // First block refused by the meter, second read: one failure, one debug line.
    QVERIFY(sim.exceptionOn(3, 0x1000));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Start Address : 4096 Read Failed : .+!$"));
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 4, 3}, {0x1004, 2, 3}}, {password, netIp}), 1);
    QCOMPARE(meter.values().value(password), before);
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));

    // Both blocks fail: 2, and the cache is unchanged.
    QVERIFY(sim.exceptionOn(3, 0x1004));
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 4, 3}, {0x1004, 2, 3}}, {password, netIp}), 2);
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
    QVERIFY(sim.clearFaults());

    // A dropped connection fails the read and the next one at once; nothing hangs.
    QVERIFY(sim.dropOn(3));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 4, 3}, {0x1004, 2, 3}}, {password}), 2);
    QVERIFY(timer.elapsed() < 3000);
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::lateReplyIsNotTakenForTheNextBlock()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter, 300));
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    QVERIFY(sim.setRegisters(0x1000, {0x0007, 0x0000, 0, 0, 0x0A00, 0x0001}));
    // The first block's reply comes 450 ms late, past its 300 ms time-out, and so while the
    // second block's reply is awaited. Both blocks have two registers: taking the late
    // reply for the second block would show the first block's words as NET_IP.
    QVERIFY(sim.delayOn(450, 3, 0x1000));
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}, {0x1004, 2, 3}}, {password, netIp}), 1);
    QVERIFY(!meter.values().value(password).isValid());
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
    QVERIFY(sim.clearFaults());
    // The connection goes on in step: the next read gets its own replies.
    QVERIFY(sim.setRegisters(0x1004, {0x0A00, 0x0002}));
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}, {0x1004, 2, 3}}, {password, netIp}), 0);
    QCOMPARE(meter.values().value(password), QVariant(7));
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.002")));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::readPageRtu()
{
    const int com = 40;
    PtyPair pty(folder->portsFolder(), com);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    SimulatedMeter::Options o = simOptions(2);
    o.rtuDevice = pty.meterDevice();
    o.slave = 7;
    o.baudRate = 19200;
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, rtuSetting(2, com, 7)), 0);
    QVERIFY(sim.setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000, 0xC0A8, 0x0102}));
    const int password = ovriId("PASSWORD"), parity = ovriId("RTU_PARITY"), netIp = ovriId("NET_IP");
    sim.clearRequests();
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 4, 3}, {0x1004, 2, 3}}, {password, parity, netIp}), 0);
    QCOMPARE(sim.requests(), (Requests{req(3, 0x1000, 4), req(3, 0x1004, 2)}));
    QCOMPARE(meter.values().value(password), QVariant(1234));
    QCOMPARE(meter.values().value(parity), QVariant(1));
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("192.168.001.002")));

    // An exception reply fails its block only; the block after it is still read and stored.
    QVERIFY(sim.exceptionOn(3, 0x1000));
    QVERIFY(sim.setRegisters(0x1004, {0x0A00, 0x0001}));
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 4, 3}, {0x1004, 2, 3}}, {password, netIp}), 1);
    QCOMPARE(meter.values().value(password), QVariant(1234));
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
    QVERIFY(sim.clearFaults());
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::readBits()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    const ModbusConnection ctx = meter.connection();
    QVERIFY(sim.setCoils(10, {false, true}));
    QVERIFY(sim.setInputs(20, {true}));
    QVariant value = 42;
    QCOMPARE(adapter.readRegister(ctx, RegisterDefinition{11, 1, 1, 5, 1}, value), 0);
    QCOMPARE(value, QVariant(1));
    QCOMPARE(adapter.readRegister(ctx, RegisterDefinition{20, 1, 2, 0, 1}, value), 0);
    QCOMPARE(value, QVariant(1));
    QCOMPARE(adapter.writeRegister(ctx, RegisterDefinition{10, 1, 1, 5, 1}, QVariant(1)), 0);
    QCOMPARE(adapter.readRegister(ctx, RegisterDefinition{10, 1, 1, 5, 1}, value), 0);
    QCOMPARE(value, QVariant(1));
    QCOMPARE(sim.requests(), (Requests{req(1, 11, 1), req(2, 20, 1), req(5, 10, 1), req(1, 10, 1)}));
    // An unknown read code gives 1 and leaves the value.
    value = 42;
    QCOMPARE(adapter.readRegister(ctx, RegisterDefinition{10, 1, 4, 0, 1}, value), 1);
    QCOMPARE(value, QVariant(42));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::readPageBitBlocks()
{
    SimulatedMeter sim(simOptions(0));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(0, sim.tcpPort())), 0);
    const int di1 = RegisterKeys::id(0, "IO11_DI1_STATE"), di3 = RegisterKeys::id(0, "IO11_DI3_STATE");
    const int ro1 = RegisterKeys::id(0, "IO11_RO1"), ro2 = RegisterKeys::id(0, "IO11_RO2");
    if (meter.registerDefinition(di1).readFunctionCode != 2 || meter.registerDefinition(ro2).readFunctionCode != 1)
        QSKIP("the VantrelX map does not hold the digital inputs and relays");
    QVERIFY(sim.setInputs(0, {true, false, true}));
    QVERIFY(sim.setCoils(0, {false, true}));
    sim.clearRequests();
    // Each bit decodes only from the block of its own function code.
    QCOMPARE(adapter.readPage(&meter, {{0x0000, 3, 2}, {0x0000, 2, 1}}, {di1, di3, ro1, ro2}), 0);
    QCOMPARE(sim.requests(), (Requests{req(2, 0, 3), req(1, 0, 2)}));
    const QMap<int, QVariant> values = meter.values();
    QCOMPARE(values.value(di1), QVariant(1));
    QCOMPARE(values.value(di3), QVariant(1));
    QCOMPARE(values.value(ro1), QVariant(0));
    QCOMPARE(values.value(ro2), QVariant(1));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::updateWithReadBack()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    const int baud = ovriId("RTU_BAUD"), writeTime = ovriId("METER_WRITE_TIME");
    const int function = ovriId("FUNCTION_TYPE"), volts = ovriId("U_200MS");

    // Lower-case hexadecimal text matches its upper-case read-back.
    QCOMPARE(adapter.updatePage(&meter, {{baud, 3}, {writeTime, QStringLiteral("000200070012000900220038000a")}}), 0);
    QCOMPARE(sim.requests(), (Requests{req(16, 0x1001, 1), req(3, 0x1001, 1), req(16, 0x103F, 7), req(3, 0x103F, 7)}));
    QCOMPARE(sim.requests().at(0).data, QStringLiteral("0003"));
    QCOMPARE(meter.values().value(baud), QVariant(3));
    QCOMPARE(meter.values().value(writeTime), QVariant(QStringLiteral("000200070012000900220038000a")));

    // A read-only register: no write, 1 for the write, still read back and compared (mismatch).
    sim.clearRequests();
    QCOMPARE(adapter.updatePage(&meter, {{function, 99}}), 2);
    QCOMPARE(sim.requests(), (Requests{req(3, 0xF052, 1)}));
    QVERIFY(meter.values().value(function) != QVariant(99));

    // A data type without an encoding sends nothing (never zeros); the read-back differs.
    sim.clearRequests();
    QCOMPARE(adapter.updatePage(&meter, {{volts, 230.5}}), 2);
    QCOMPARE(sim.requests(), (Requests{req(3, 0x3000, 2)}));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::writeList()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    const int a = ovriId("DEMAND_CLEAR"), b = ovriId("MAXMIN_CLEAR"), c = ovriId("ENERGY_CLEAR");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(adapter.writeValues(&meter, {{a, 1}, {b, 1}, {c, 1}}), 0);
    QVERIFY(timer.elapsed() >= 300);
    const Requests requests = sim.requests();
    QCOMPARE(requests.size(), 3);
    for (const SimRequest &r : requests)
        QCOMPARE(r.functionCode, 16);
    QVERIFY(!meter.values().value(a).isValid()); // nothing read back, nothing stored
    // A failed write is counted and the next write is made all the same.
    sim.clearRequests();
    QVERIFY(sim.exceptionOn(16, requests.at(0).address));
    QCOMPARE(adapter.writeValues(&meter, {{a, 1}, {b, 1}}), 1);
    QCOMPARE(sim.requests().size(), 2);
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::nullContextSendsNothing()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    ModbusAdapter::closeMeterConnection(&meter);
    ModbusAdapter::closeMeterConnection(&meter); // a second close does nothing
    const int password = ovriId("PASSWORD");
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}, {0x1004, 2, 3}}, {password}), 2);
    QCOMPARE(adapter.updatePage(&meter, {{password, 5}}), 3);
    QCOMPARE(adapter.writeValues(&meter, {{password, 5}}), 1);
    QCOMPARE(adapter.readDataLog(&meter, {{ovriId("LOG123_READ_ALL"), "00010001"}, {ovriId("LOG123_READ_WINDOW"), ""}},
                                 {}, 0, 1),
             2);
    QVariant v;
    QCOMPARE(adapter.readRegister(ModbusConnection(), RegisterDefinition{0x1000, 1, 3, 16, 1}, v), 1);
    QCOMPARE(adapter.writeRegister(ModbusConnection(), RegisterDefinition{0x1000, 1, 3, 16, 1}, 1), 1);
    QVERIFY(sim.requests().isEmpty());
}

void TestModbusAdapter::haltedAdapterSendsNothingMore()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    const int password = ovriId("PASSWORD");
    const QVector<PageReadInfo> blocks{{0x1000, 2, 3}, {0x1004, 2, 3}, {0x1000, 4, 1}};

    // Halted while the first block is on the wire: that block ends, no other goes out.
    QVERIFY(sim.delayOn(300));
    int result = -1;
    std::thread read([&] { result = adapter.readPage(&meter, blocks, {password}); });
    QTRY_VERIFY_WITH_TIMEOUT(!sim.requests().isEmpty(), 5000);
    adapter.haltTransfers(true);
    read.join();
    QCOMPARE(result, 2);
    QCOMPARE(sim.requests(), (Requests{req(3, 0x1000, 2)}));
    QVERIFY(sim.clearFaults());

    // Halted before: every operation fails at once and sends nothing.
    sim.clearRequests();
    const QVector<ModbusValuePair> control{{ovriId("LOG123_READ_ALL"), "00010001"}, {ovriId("LOG123_READ_WINDOW"), ""}};
    QVERIFY(adapter.readPage(&meter, blocks, {password}) != 0);
    QVERIFY(adapter.updatePage(&meter, {{password, 5}, {password, 6}}) != 0);
    QVERIFY(adapter.writeValues(&meter, {{password, 5}}) != 0);
    QVERIFY(adapter.readDataLog(&meter, control, {}, 0, 3) != 0);
    QVERIFY(adapter.readEventLog(&meter, control, {}, 1, 3) != 0);
    QVERIFY(adapter.readDualLog(&meter, control, {}, 3) != 0);
    QVERIFY2(sim.requests().isEmpty(), qPrintable(describeRequests(sim.requests())));

    adapter.haltTransfers(false);
    QCOMPARE(adapter.readPage(&meter, blocks, {password}), 0);
    QCOMPARE(sim.requests().size(), 3);
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::passwordHiddenInDebugOutput()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    QVERIFY(sim.setRegisters(0x1000, {0x1234, 0x0002}));
    QLoggingCategory::setFilterRules(QStringLiteral("qv.comm.values.debug=true"));
    // The lines of one block come as one message, a line per value.
    QTest::ignoreMessage(QtDebugMsg, "PASSWORD is ****\nRTU_BAUD is 2");
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {ovriId("PASSWORD"), ovriId("RTU_BAUD")}), 0);
    QCOMPARE(meter.values().value(ovriId("PASSWORD")), QVariant(0x1234));
    QTest::ignoreMessage(QtDebugMsg, "readValue is ****");
    QTest::ignoreMessage(QtDebugMsg, "writeValue is ****");
    QCOMPARE(adapter.updatePage(&meter, {{ovriId("PASSWORD"), 4321}}), 0);
    QLoggingCategory::setFilterRules(QString());
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::dataLogRecord()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    const int pointer = ovriId("LOG123_READ_ALL"), window = ovriId("LOG123_READ_WINDOW");
    const int interval = ovriId("LOG1_INTERVAL"), set1 = ovriId("LOG1_SET_1");
    QCOMPARE(adapter.readDataLog(&meter, {{pointer, "0001000100000000"}, {window, ""}}, {interval, set1}, 26, 1), 0);
    const Requests requests = sim.requests();
    QCOMPARE(requests, (Requests{req(16, 0x6000, 4), req(3, 0x6004, 123)}));
    QCOMPARE(requests.at(0).data, QStringLiteral("000100010000001A"));
    const QVector<LogRecord> records = meter.dataLogRecordsFrom(0);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].recordNumber, 26);
    QCOMPARE(records[0].fieldValues.size(), 3);
    QCOMPARE(records[0].fieldValues[0].first, ovriId("LOG1_FIRST_TIME"));
    QCOMPARE(records[0].fieldValues[0].second, QVariant(QStringLiteral("2023-07-18 00:26:00")));
    // Each field from its own words of record 26, as the meter serves them.
    const QVector<quint16> served = sim.servedWindow(0x6000, {0x0001, 0x0001, 0, 26}, 0x6004, 123);
    QCOMPARE(served.size(), 123);
    Translator translator;
    QCOMPARE(records[0].fieldValues[1],
             ModbusValuePair(
                 interval,
                 translator.decodeRegisters(served.constData(), 1, meter.registerDefinition(interval).dataType, 5)));
    QCOMPARE(records[0].fieldValues[2],
             ModbusValuePair(
                 set1, translator.decodeRegisters(served.constData(), 1, meter.registerDefinition(set1).dataType, 6)));
    QVERIFY(records[0].fieldValues[1] != records[0].fieldValues[2]);

    // No records asked: the buffer is emptied and nothing is sent.
    sim.clearRequests();
    QCOMPARE(adapter.readDataLog(&meter, {{pointer, "00010001"}, {window, ""}}, {interval}, 0, 0), 0);
    QVERIFY(sim.requests().isEmpty());
    QVERIFY(meter.dataLogRecordsFrom(0).isEmpty());
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::dataLogStopAndFailures()
{
    SimulatedMeter sim(simOptions(2));
    Meter meter;
    ModbusAdapter adapter;
    QVERIFY(connectOvri(sim, meter, adapter));
    const int pointer = ovriId("LOG123_READ_ALL"), window = ovriId("LOG123_READ_WINDOW");
    const int interval = ovriId("LOG1_INTERVAL");

    // A stop request ends the read after the record in hand, never before the first.
    adapter.setRunState(3);
    QCOMPARE(adapter.readDataLog(&meter, {{pointer, "00010001"}, {window, ""}}, {interval}, 0, 5), 0);
    QCOMPARE(meter.dataLogRecordsFrom(0).size(), 1);
    adapter.setRunState(2);

    // A failed window read counts and the record is still appended, from zero words.
    sim.clearRequests();
    QVERIFY(sim.exceptionOn(3, 0x6004));
    QCOMPARE(adapter.readDataLog(&meter, {{pointer, "00010001"}, {window, ""}}, {interval}, 3, 2), 2);
    const QVector<LogRecord> records = meter.dataLogRecordsFrom(0);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].recordNumber, 4);
    QCOMPARE(records[1].fieldValues[1], ModbusValuePair(interval, 0));
    QCOMPARE(sim.requests().size(), 4);

    // A field reaching past the window gets no value, never words from outside it.
    QVERIFY(sim.clearFaults());
    QVector<int> tooMany(130, interval);
    QCOMPARE(adapter.readDataLog(&meter, {{pointer, "00010001"}, {window, ""}}, tooMany, 1, 1), 0);
    const LogRecord last = meter.dataLogRecordsFrom(0).value(0);
    QCOMPARE(last.fieldValues.size(), 131);
    const QVector<quint16> served = sim.servedWindow(0x6000, {0x0001, 0x0001, 0, 1}, 0x6004, 123);
    QCOMPARE(served.size(), 123);
    Translator translator;
    const int type = meter.registerDefinition(interval).dataType;
    for (int i = 1; i <= 118; ++i) // the window's words 5 to 122, one each
        QCOMPARE(last.fieldValues.at(i).second, translator.decodeRegisters(served.constData(), 1, type, 4 + i));
    QVERIFY(!last.fieldValues.at(119).second.isValid());
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::lostPointerWriteLeavesItsRecordUndelivered()
{
    const int timeoutMs = 500;
    Link link;
    QVERIFY(openLink(link, true, timeoutMs));
    const int pointer = ovriId("LOG123_READ_ALL"), window = ovriId("LOG123_READ_WINDOW");
    const int interval = ovriId("LOG1_INTERVAL"), set1 = ovriId("LOG1_SET_1");
    link.sim->clearRequests();

    // The window read of record 77 is held back; meanwhile the meter is made deaf to the
    // pointer writes, so the one of record 78 goes unheard (as a garbled request) and the
    // window still holds record 77 when it is read. Record 79's pointer is heard again.
    QVERIFY(link.sim->delayOn(200, 3, 0x6004));
    int total = -1;
    std::thread task([&] {
        total = link.adapter.readDataLog(&link.meter, {{pointer, "0001000100000000"}, {window, ""}}, {interval, set1},
                                         77, 3);
    });
    QVERIFY(waitUntilRequests(*link.sim, 2));
    QVERIFY(link.sim->dropOn(16, 0x6000));
    QVERIFY(waitUntilRequests(*link.sim, 3));
    QVERIFY(link.sim->clearFaults());
    task.join();
    // The pointer write failed, and its window was not read.
    QCOMPARE(total, 2);
    QCOMPARE(link.sim->requests(),
             (Requests{req(16, 0x6000, 4), req(3, 0x6004, 123), req(16, 0x6000, 4), req(16, 0x6000, 4),
                       req(3, 0x6004, 123)}));

    const QVector<LogRecord> records = link.meter.dataLogRecordsFrom(0);
    QCOMPARE(records.size(), 3);
    Translator translator;
    const QVector<quint16> zeros(123, 0);
    const QVector<int> fields{ovriId("LOG1_FIRST_TIME"), interval, set1};
    for (int r = 0; r < 3; ++r) {
        const int n = 77 + r;
        QCOMPARE(records[r].recordNumber, n);
        // Record 78 is left as a failed window read leaves it, decoded from no words of the
        // meter; its neighbours hold exactly what the meter serves for them.
        const QVector<quint16> served = r == 1
            ? zeros
            : link.sim->servedWindow(0x6000, {0x0001, 0x0001, 0, quint16(n)}, 0x6004, 123);
        QCOMPARE(served.size(), 123);
        QCOMPARE(records[r].fieldValues.size(), fields.size());
        int position = 2;
        for (int f = 0; f < fields.size(); ++f) {
            const RegisterDefinition d = link.meter.registerDefinition(fields[f]);
            QCOMPARE(records[r].fieldValues[f],
                     ModbusValuePair(fields[f],
                                     translator.decodeRegisters(served.constData(), d.count, d.dataType, position)));
            position += d.count;
        }
    }
    QVERIFY(records[0].fieldValues != records[2].fieldValues);
}

void TestModbusAdapter::eventLogBatches()
{
    SimulatedMeter sim(simOptions(0));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(0, sim.tcpPort())), 0);
    const int pointer = RegisterKeys::id(0, "EVENT_READ_ALL"), window = RegisterKeys::id(0, "EVENT_READ_WINDOW");
    if (meter.registerDefinition(pointer).count == 0 || meter.registerDefinition(window).count == 0)
        QSKIP("the VantrelX map does not hold the event-log registers yet");
    QVector<int> fields;
    for (int record = 1; record <= 10; ++record) {
        for (const char *field : {"TIME", "REASON", "RATED", "THRESHOLD", "HCYCLE"})
            fields << RegisterKeys::id(0, QStringLiteral("EVENT_%1_%2").arg(record).arg(field));
    }
    sim.clearRequests();
    adapter.setRunState(3); // ignored by the event-log read
    QCOMPARE(adapter.readEventLog(&meter, {{pointer, ""}, {window, ""}}, fields, 1, 23), 0);
    const Requests requests = sim.requests();
    QCOMPARE(requests.size(), 6);
    QCOMPARE(requests.at(0).data, QStringLiteral("0001000A"));
    QCOMPARE(requests.at(2).data, QStringLiteral("000B000A"));
    QCOMPARE(requests.at(4).data, QStringLiteral("00150003"));
    const QVector<LogRecord> records = meter.eventRecordsFrom(0);
    QCOMPARE(records.size(), 23);
    // Each record is the one the meter serves under its number: its time stamp, reason,
    // rating, threshold and half-cycles from the window of its batch, at its slot.
    Translator translator;
    for (int first : {1, 11, 21}) {
        const QVector<quint16> served = sim.servedWindow(0x8CFE, {quint16(first), 10}, 0x8D00, 80);
        QCOMPARE(served.size(), 80);
        for (int i = first - 1; i < qMin(first + 9, 23); ++i) {
            QCOMPARE(records[i].recordNumber, i + 1);
            QCOMPARE(records[i].fieldValues.size(), 5);
            int position = 8 * (i - first + 1);
            for (int f = 0; f < 5; ++f) {
                const ModbusValuePair &pair = records[i].fieldValues[f];
                const RegisterDefinition d = meter.registerDefinition(pair.first);
                QCOMPARE(pair.first, fields[5 * (i % 10) + f]);
                QCOMPARE(pair.second, translator.decodeRegisters(served.constData(), d.count, d.dataType, position));
                position += d.count;
            }
            // Told apart by their time stamps, one after another.
            if (i > 0)
                QVERIFY(records[i - 1].fieldValues[0].second.toString() < records[i].fieldValues[0].second.toString());
        }
    }
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::dualLogBatches()
{
    SimulatedMeter sim(simOptions(0));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(0, sim.tcpPort())), 0);
    const int pointer = RegisterKeys::id(0, "DUAL_READ_NUMBER"), window = RegisterKeys::id(0, "DUAL_READ_ALL");
    if (meter.registerDefinition(pointer).count == 0 || meter.registerDefinition(window).count == 0)
        QSKIP("the VantrelX map does not hold the dual-source log registers yet");
    QVector<int> fields;
    for (int record = 1; record <= 5; ++record) {
        for (const char *field :
             {"TIME", "CONTROL", "DIRECTION", "GRID_1", "GEN_1", "GRID_2", "GEN_2", "GRID_3", "GEN_3"}) {
            fields << RegisterKeys::id(0, QStringLiteral("DUAL_%1_%2").arg(record).arg(field));
            QVERIFY2(meter.registerDefinition(fields.last()).count > 0, field);
        }
    }
    sim.clearRequests();
    QCOMPARE(adapter.readDualLog(&meter, {{pointer, ""}, {window, ""}}, fields, 12), 0);
    const Requests requests = sim.requests();
    QCOMPARE(requests.size(), 6);
    // The pointer is a number register: the record number itself, 11 is 0x000B.
    QCOMPARE(requests.at(0).data, QStringLiteral("0001"));
    QCOMPARE(requests.at(2).data, QStringLiteral("0006"));
    QCOMPARE(requests.at(4).data, QStringLiteral("000B"));
    const QVector<LogRecord> records = meter.dualRecordsFrom(0);
    QCOMPARE(records.size(), 12);
    // Each record is the one the meter serves under its number: every field from the window
    // of its batch, at its slot.
    Translator translator;
    const int window0 = meter.registerDefinition(fields.first()).address;
    for (int first : {1, 6, 11}) {
        const QVector<quint16> served = sim.servedWindow(0x6D00, {quint16(first)}, 0x6D03, 85);
        QCOMPARE(served.size(), 85);
        for (int i = first - 1; i < qMin(first + 4, 12); ++i) {
            QCOMPARE(records[i].recordNumber, i + 1);
            QCOMPARE(records[i].fieldValues.size(), 9);
            for (int f = 0; f < 9; ++f) {
                const ModbusValuePair &pair = records[i].fieldValues[f];
                const RegisterDefinition d = meter.registerDefinition(pair.first);
                QCOMPARE(pair.first, fields[9 * (i % 5) + f]);
                QCOMPARE(pair.second,
                         translator.decodeRegisters(served.constData(), d.count, d.dataType, d.address - window0));
            }
        }
    }

    // A stop request ends the read after the batch in hand.
    adapter.setRunState(3);
    QCOMPARE(adapter.readDualLog(&meter, {{pointer, ""}, {window, ""}}, fields, 12), 0);
    QCOMPARE(meter.dualRecordsFrom(0).size(), 5);
    ModbusAdapter::closeMeterConnection(&meter);
}

bool TestModbusAdapter::openLink(Link &link, bool rtu, int timeoutMs)
{
    static int comNumber = 50;
    SimulatedMeter::Options o = simOptions(2);
    IniSetting setting;
    if (rtu) {
        const int com = ++comNumber;
        link.pty.reset(new PtyPair(folder->portsFolder(), com));
        if (!link.pty->start()) {
            qWarning() << link.pty->errorText();
            return false;
        }
        o.rtuDevice = link.pty->meterDevice();
        o.slave = 7;
        o.baudRate = 19200;
        setting = rtuSetting(2, com, 7);
        setting.modbusCommonSetting.timeout = timeoutMs;
    }
    link.sim.reset(new SimulatedMeter(o));
    if (!link.sim->start()) {
        qWarning() << link.sim->errorText();
        return false;
    }
    if (!rtu)
        setting = tcpSetting(2, link.sim->tcpPort(), timeoutMs);
    return link.adapter.connectMeter(&link.meter, setting) == 0;
}

void TestModbusAdapter::strayBytesThenEveryReadSucceeds_data()
{
    QTest::addColumn<bool>("rtu");
    QTest::addColumn<int>("functionCode");
    QTest::addColumn<int>("address");
    // The stray bytes come before the reply of a page block (a split read), of a coil
    // block or a single register (the RTU transfer and the split read) or of a write.
    QTest::newRow("rtu page block") << true << 3 << 0x1004;
    QTest::newRow("rtu coil block") << true << 1 << 0x1000;
    QTest::newRow("rtu single register") << true << 3 << 0x1001;
    QTest::newRow("rtu write") << true << 16 << 0x1001;
    QTest::newRow("tcp page block") << false << 3 << 0x1004;
    QTest::newRow("tcp single register") << false << 3 << 0x1001;
}

void TestModbusAdapter::strayBytesThenEveryReadSucceeds()
{
    QFETCH(bool, rtu);
    QFETCH(int, functionCode);
    QFETCH(int, address);
    Link link;
    QVERIFY(openLink(link, rtu, 500));
    QVERIFY(link.sim->setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000, 0xC0A8, 0x0102}));
    const int password = ovriId("PASSWORD"), baud = ovriId("RTU_BAUD"), netIp = ovriId("NET_IP");
    const int dhcp = ovriId("DHCP_FLAG");
    const QVector<PageReadInfo> page{{0x1000, 4, 3}, {0x1004, 2, 3}, {0x1000, 4, 1}};
    const QVector<int> ids{password, netIp, dhcp};
    auto exercise = [&] {
        int failures = link.adapter.readPage(&link.meter, page, ids);
        QVariant value;
        failures += link.adapter.readRegister(link.meter.connection(), link.meter.registerDefinition(baud), value);
        failures += value == QVariant(3) ? 0 : 1;
        failures += link.adapter.writeRegister(link.meter.connection(), link.meter.registerDefinition(baud), 3);
        return failures;
    };
    QCOMPARE(exercise(), 0);

    // Three bytes of noise once: the transfer they hit may fail, every later one succeeds.
    QVERIFY(link.sim->strayBytesOn(3, functionCode, address));
    exercise();
    for (int round = 0; round < 5; ++round) {
        QVERIFY(link.sim->setRegisters(0x1004, {0x0A00, quint16(round)}));
        QCOMPARE(exercise(), 0);
        QCOMPARE(link.meter.values().value(netIp),
                 QVariant(QStringLiteral("010.000.000.%1").arg(round, 3, 10, QLatin1Char('0'))));
        QCOMPARE(link.meter.values().value(password), QVariant(1234));
    }
}

void TestModbusAdapter::lateRtuReplyIsTakenForNoOtherBlock()
{
    Link link;
    QVERIFY(openLink(link, true, 300));
    const int password = ovriId("PASSWORD"), baud = ovriId("RTU_BAUD"), netIp = ovriId("NET_IP");
    // Two blocks of two registers each: a reply of one fits the other's request.
    QVERIFY(link.sim->setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001}));
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}};
    const QVector<int> ids{password, baud, netIp};
    const auto checkNoForeignValues = [&] {
        const QMap<int, QVariant> values = link.meter.values();
        QVERIFY(!values.value(password).isValid() || values.value(password) == QVariant(7));
        QVERIFY(!values.value(baud).isValid() || values.value(baud) == QVariant(3));
        QVERIFY2(!values.value(netIp).isValid() || values.value(netIp) == QVariant(QStringLiteral("010.000.000.001")),
                 qPrintable(values.value(netIp).toString()));
    };
    // The first block's reply comes 1500 ms late, long after the page read gave up on it,
    // and waits in the input until the next page read, a scan cycle later.
    QVERIFY(link.sim->lateReplyOn(1500, 3, 0x1000));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(link.adapter.readPage(&link.meter, page, ids), 2);
    checkNoForeignValues();
    QTest::qWait(int(qMax<qint64>(1800 - timer.elapsed(), 0)));
    // Each block gets its own reply, now and after.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(link.adapter.readPage(&link.meter, page, ids), 0);
        checkNoForeignValues();
    }
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
    QCOMPARE(link.meter.values().value(password), QVariant(7));
}

void TestModbusAdapter::rtuReplyLateByHalfATimeoutAnswersNoOtherBlock_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("400 ms") << 400;
    QTest::newRow("1000 ms") << 1000;
}

void TestModbusAdapter::rtuReplyLateByHalfATimeoutAnswersNoOtherBlock()
{
    QFETCH(int, timeoutMs);
    Link link;
    QVERIFY(openLink(link, true, timeoutMs));
    const int password = ovriId("PASSWORD"), baud = ovriId("RTU_BAUD"), netIp = ovriId("NET_IP");
    // Two blocks of two registers each: a reply of one fits the other's request.
    QVERIFY(link.sim->setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001}));
    const QMap<int, QVariant> onMeter{
        {password, QVariant(7)}, {baud, QVariant(3)}, {netIp, QVariant(QStringLiteral("010.000.000.001"))}};
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}};
    const QVector<int> ids{password, baud, netIp};
    const auto checkCacheMatchesMeter = [&] {
        const QMap<int, QVariant> values = link.meter.values();
        for (auto it = onMeter.cbegin(); it != onMeter.cend(); ++it) {
            const QVariant cached = values.value(it.key());
            QVERIFY2(!cached.isValid() || cached == it.value(), qPrintable(cached.toString()));
        }
    };
    // The meter, busy, answers the first block half a time-out after the time-out, the
    // line quiet meanwhile: the reply comes while the next block could be waiting.
    QVERIFY(link.sim->lateReplyOn(timeoutMs * 3 / 2, 3, 0x1000));
    QCOMPARE(link.adapter.readPage(&link.meter, page, ids), 1);
    checkCacheMatchesMeter();
    QCOMPARE(link.meter.values().value(netIp), onMeter.value(netIp));
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(link.adapter.readPage(&link.meter, page, ids), 0);
        checkCacheMatchesMeter();
    }
    QCOMPARE(link.meter.values().value(password), onMeter.value(password));
}

void TestModbusAdapter::rtuReplyAfterNoiseAnswersNoOtherBlock_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("replyGapMs");
    QTest::addColumn<int>("noisyBlocks");
    QTest::newRow("10 ms") << 1000 << 10 << 2;
    QTest::newRow("40 ms") << 1000 << 40 << 2;
    QTest::newRow("150 ms") << 1000 << 150 << 2;
    QTest::newRow("600 ms") << 1000 << 600 << 2;
    // The true reply later than the failed request's own time-out.
    QTest::newRow("600 ms, time-out 500 ms") << 500 << 600 << 2;
    QTest::newRow("1200 ms, time-out 1000 ms") << 1000 << 1200 << 2;
    // A long time-out, as slow lines take: the waits follow it however long it is. The true
    // reply comes past twice 5 s, inside the time-out. One noisy block keeps the test at
    // about two time-outs.
    QTest::newRow("10200 ms, time-out 10500 ms") << 10500 << 10200 << 1;
}

void TestModbusAdapter::rtuReplyAfterNoiseAnswersNoOtherBlock()
{
    QFETCH(int, timeoutMs);
    QFETCH(int, replyGapMs);
    QFETCH(int, noisyBlocks);
    Link link;
    QVERIFY(openLink(link, true, timeoutMs));
    // Three blocks of one size, as the Max/Min page reads them: a reply to one fits the
    // request of any other. Each block is filled with a word of its own, so a reply stored
    // under another block shows.
    const QVector<PageReadInfo> page{{0x4136, 16, 3}, {0x4146, 16, 3}, {0x4156, 16, 3}};
    QVector<QVector<int>> blockIds(page.size());
    QVector<int> ids;
    const RegisterMap map = link.meter.registerMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        for (int b = 0; b < page.size(); ++b) {
            const PageReadInfo &block = page[b];
            if (it->readFunctionCode == 3 && it->address >= block.startAddress
                && it->address + it->count <= block.startAddress + block.count) {
                blockIds[b] << it.key();
                ids << it.key();
            }
        }
    }
    for (const QVector<int> &inBlock : blockIds)
        QVERIFY(!inBlock.isEmpty());
    const auto fill = [&](quint16 base) {
        for (int b = 0; b < page.size(); ++b)
            if (!link.sim->setRegisters(page[b].startAddress,
                                        QVector<quint16>(page[b].count, quint16(base + 0x10 * b))))
                return false;
        return true;
    };
    const auto valuesOf = [&](int b) {
        QVector<QVariant> values;
        for (const int id : blockIds[b])
            values << link.meter.values().value(id);
        return values;
    };

    // What each block holds with either set of words.
    const auto readAll = [&](quint16 base, QVector<QVector<QVariant>> &values) {
        if (!fill(base) || link.adapter.readPage(&link.meter, page, ids) != 0)
            return false;
        for (int b = 0; b < page.size(); ++b)
            values << valuesOf(b);
        return true;
    };
    QVector<QVector<QVariant>> withA, withB;
    QVERIFY(readAll(0x4120, withA));
    QVERIFY(withA[0] != withA[1] && withA[1] != withA[2]);
    QVERIFY(readAll(0x4220, withB));

    // Back to the first words; the replies to the first blocks come after noise, the true
    // reply replyGapMs behind it. A block may fail and keep what it held, but never takes
    // another block's words; the last block, answered cleanly, gets its own.
    QVERIFY(fill(0x4120));
    for (int b = 0; b < noisyBlocks; ++b)
        QVERIFY(link.sim->strayBytesOn(5, 3, page[b].startAddress, replyGapMs));
    QVERIFY(link.adapter.readPage(&link.meter, page, ids) <= noisyBlocks);
    for (int b = 0; b < page.size() - 1; ++b) {
        const QVector<QVariant> stored = valuesOf(b);
        QVERIFY2(stored == withA[b] || stored == withB[b], qPrintable(QStringLiteral("block %1").arg(b + 1)));
    }
    QCOMPARE(valuesOf(2), withA[2]);

    // The next read gets every block right.
    QVector<QVector<QVariant>> again;
    QVERIFY(readAll(0x4220, again));
    QCOMPARE(again, withB);
}

void TestModbusAdapter::replyFromAnotherSlaveIsRefused_data()
{
    QTest::addColumn<bool>("rtu");
    QTest::newRow("rtu") << true;
    QTest::newRow("tcp") << false;
}

void TestModbusAdapter::replyFromAnotherSlaveIsRefused()
{
    QFETCH(bool, rtu);
    Link link;
    QVERIFY(openLink(link, rtu, 300));
    const int password = ovriId("PASSWORD"), baud = ovriId("RTU_BAUD"), netIp = ovriId("NET_IP");
    const int dhcp = ovriId("DHCP_FLAG");
    QVERIFY(link.sim->setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000, 0xC0A8, 0x0102}));
    const QVector<PageReadInfo> page{{0x1000, 4, 3}, {0x1004, 2, 3}, {0x1000, 4, 1}};
    QCOMPARE(link.adapter.readPage(&link.meter, page, {password, netIp, dhcp}), 0);
    const QMap<int, QVariant> before = link.meter.values();

    // Replies, exception replies included, from slave 9 (or unit 9) to requests for 7
    // (or 1) are not taken: every transfer fails and nothing is stored.
    QVERIFY(link.sim->setRegisters(0x1000, {0x1111, 0x0002, 0x0001, 0x0000, 0x0A00, 0x0009}));
    QVERIFY(link.sim->replySlaveOn(9));
    const ModbusConnection context = link.meter.connection();
    QCOMPARE(link.adapter.readPage(&link.meter, page, {password, netIp, dhcp}), 3);
    QVariant value = QStringLiteral("unchanged");
    QCOMPARE(link.adapter.readRegister(context, link.meter.registerDefinition(baud), value), 1);
    QCOMPARE(value, QVariant(QStringLiteral("unchanged")));
    QCOMPARE(link.adapter.writeRegister(context, link.meter.registerDefinition(baud), 2), 1);
    QVERIFY(link.sim->exceptionOn(3, 0x1004));
    QCOMPARE(link.adapter.readPage(&link.meter, {{0x1004, 2, 3}}, {netIp}), 1);
    QCOMPARE(link.meter.values(), before);

    // The right slave again: read as usual.
    QVERIFY(link.sim->clearFaults());
    QCOMPARE(link.adapter.readPage(&link.meter, page, {password, netIp, dhcp}), 0);
    QCOMPARE(link.meter.values().value(password), QVariant(0x1111));
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.009")));
}

void TestModbusAdapter::exceptionReplyOfAnyCodeIsTheMetersAnswer_data()
{
    QTest::addColumn<bool>("rtu");
    QTest::addColumn<int>("functionCode");
    QTest::addColumn<int>("exceptionCode");
    QTest::addColumn<int>("error"); // what libmodbus's own reads give for the code
    // Holding registers go through the split read, coils through the TCP and the RTU transfer.
    const struct
    {
        const char *name;
        bool rtu;
        int functionCode;
    } paths[] = {
        {"rtu registers", true, 3}, {"rtu coils", true, 1}, {"tcp registers", false, 3}, {"tcp coils", false, 1}};
    const struct
    {
        const char *name;
        int code;
        int error;
    } codes[] = {{"code 2", 2, EMBXILADD},
                 {"code 0", 0, MODBUS_ENOBASE},
                 {"code 0x0C", 0x0C, EMBBADEXC},
                 {"code 0x20", 0x20, EMBBADEXC}};
    for (const auto &path : paths)
        for (const auto &code : codes)
            QTest::addRow("%s, %s", path.name, code.name) << path.rtu << path.functionCode << code.code << code.error;
}

void TestModbusAdapter::exceptionReplyOfAnyCodeIsTheMetersAnswer()
{
    QFETCH(bool, rtu);
    QFETCH(int, functionCode);
    QFETCH(int, exceptionCode);
    QFETCH(int, error);
    const int timeoutMs = 1000;
    Link link;
    QVERIFY(openLink(link, rtu, timeoutMs));
    const int password = ovriId("PASSWORD");
    QVERIFY(link.sim->setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000}));
    const QVector<PageReadInfo> page{{0x1000, 4, functionCode}};
    // The meter's map holds no coils: a coil block is read for its traffic alone.
    const QVector<int> ids = functionCode == 3 ? QVector<int>{password} : QVector<int>{};

    // The meter refuses the block: the read fails with libmodbus's text for the code and,
    // the meter having answered, the line is not waited out for a reply still to come.
    QVERIFY(link.sim->exceptionOn(functionCode, 0x1000, exceptionCode));
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("Start Address : 4096 Read Failed : %1!")
                                        .arg(QString::fromLocal8Bit(modbus_strerror(error)))));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(link.adapter.readPage(&link.meter, page, ids), 1);
    // Waited out, the line would have cost at least two time-outs.
    QVERIFY2(timer.elapsed() < timeoutMs, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!link.meter.values().value(password).isValid());

    QVERIFY(link.sim->clearFaults());
    QCOMPARE(link.adapter.readPage(&link.meter, page, ids), 0);
    if (functionCode == 3)
        QCOMPARE(link.meter.values().value(password), QVariant(1234));
}

void TestModbusAdapter::exceptionReplyNamingAnotherFunctionIsABadFrame_data()
{
    QTest::addColumn<bool>("rtu");
    QTest::addColumn<int>("functionCode");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("namedFunction");
    // A late exception reply to an earlier request names that request's function. Coil reads
    // and writes over RTU go through their own transfer, holding registers through the split
    // read, TCP through the TCP transfer: each refuses such a frame alike.
    QTest::newRow("rtu coils") << true << 1 << 0x1000 << 3;
    QTest::newRow("rtu multiple write") << true << 16 << 0x1001 << 3;
    QTest::newRow("rtu registers") << true << 3 << 0x1000 << 16;
    QTest::newRow("tcp coils") << false << 1 << 0x1000 << 3;
    QTest::newRow("tcp multiple write") << false << 16 << 0x1001 << 3;
}

void TestModbusAdapter::exceptionReplyNamingAnotherFunctionIsABadFrame()
{
    QFETCH(bool, rtu);
    QFETCH(int, functionCode);
    QFETCH(int, address);
    QFETCH(int, namedFunction);
    const int timeoutMs = 1000;
    Link link;
    QVERIFY(openLink(link, rtu, timeoutMs));
    QVERIFY(link.sim->setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000}));
    const ModbusConnection context = link.meter.connection();
    const RegisterDefinition baud = link.meter.registerDefinition(ovriId("RTU_BAUD"));
    QCOMPARE(baud.address, 0x1001);
    const auto transfer = [&] {
        if (functionCode == 16)
            return link.adapter.writeRegister(context, baud, 3);
        QVariant value;
        RegisterDefinition block{0x1000, 4, functionCode, 0, 1};
        return link.adapter.readRegister(context, block, value);
    };

    // The frame is no answer to this request: a bad frame, and the line is waited out as
    // after any failed transfer (the request's time-out from its send, then a quiet
    // time-out on RTU), so that the true reply, still to come, answers no other request.
    QVERIFY(link.sim->exceptionOn(functionCode, address, 2, namedFunction));
    QElapsedTimer timer;
    timer.start();
    errno = 0;
    QCOMPARE(transfer(), 1);
    const int error = errno;
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(error == EMBBADDATA, modbus_strerror(error));
    if (rtu)
        QVERIFY2(elapsed >= 2 * timeoutMs - 20, qPrintable(QString::number(elapsed)));

    // The meter's own exception reply is its answer: the short wait only.
    QVERIFY(link.sim->clearFaults());
    QVERIFY(link.sim->exceptionOn(functionCode, address, 2));
    timer.restart();
    QCOMPARE(transfer(), 1);
    QCOMPARE(errno, int(EMBXILADD));
    QVERIFY2(timer.elapsed() < timeoutMs, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(link.sim->clearFaults());
    QCOMPARE(transfer(), 0);
}

void TestModbusAdapter::waitingTaskEndsAtOnce_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("stop of a data-log read") << "stop";
    QTest::newRow("page left during a page read") << "page left";
    QTest::newRow("exit during a page read") << "exit";
}

void TestModbusAdapter::waitingTaskEndsAtOnce()
{
    QFETCH(QString, end);
    const int timeoutMs = 3000;
    Link link;
    QVERIFY(openLink(link, true, timeoutMs));
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    const int pointer = ovriId("LOG123_READ_ALL"), window = ovriId("LOG123_READ_WINDOW");
    QVERIFY(link.sim->setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001}));
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}};
    const bool logRead = end == QLatin1String("stop");
    link.sim->clearRequests();

    // Noise fails the task's first request, the true reply half a time-out behind it: the
    // task then waits out the line, for two time-outs, and is ended meanwhile.
    QVERIFY(link.sim->strayBytesOn(5, logRead ? 16 : 3, logRead ? 0x6000 : 0x1000, timeoutMs / 2));
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 endedAt = -1;
    std::thread task([&] {
        if (logRead)
            link.adapter.readDataLog(&link.meter, {{pointer, "00010001"}, {window, ""}}, {ovriId("LOG1_INTERVAL")}, 0,
                                     5);
        else
            link.adapter.readPage(&link.meter, page, {password, netIp});
        endedAt = sinceStart.elapsed();
    });
    QDeadlineTimer deadline(10000);
    while (link.sim->requests().isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    QCOMPARE(link.sim->requests().size(), 1);
    const qint64 endedBy = sinceStart.elapsed();
    if (end == QLatin1String("stop"))
        link.adapter.setRunState(ModbusAdapter::RunStopRequested);
    else if (end == QLatin1String("page left"))
        link.adapter.endWaitingTask();
    else
        link.adapter.haltTransfers(true);
    task.join();
    // At once: the transfer on the wire fails on its noise (the byte time-out), the wait
    // after it ends with it.
    QVERIFY2(endedAt - endedBy < timeoutMs / 3, qPrintable(QString::number(endedAt - endedBy)));
    QCOMPARE(link.sim->requests().size(), 1);

    // The line's guard holds for the next request all the same: it goes out once the failed
    // request's time-out has run out and the line has kept quiet for a time-out, and every
    // block gets its own reply. (The guard is the line's, however the task ended: one row
    // shows it.)
    if (end != QLatin1String("page left"))
        return;
    link.adapter.haltTransfers(false);
    link.adapter.setRunState(ModbusAdapter::RunBusy);
    QCOMPARE(link.adapter.readPage(&link.meter, page, {password, netIp}), 0);
    QVERIFY2(sinceStart.elapsed() >= 2 * timeoutMs, qPrintable(QString::number(sinceStart.elapsed())));
    QCOMPARE(link.meter.values().value(password), QVariant(7));
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
}

void TestModbusAdapter::tcpReadLeftWhileABlockFailsSendsNoMore()
{
    // Over TCP a failed block owes the line no wait: the page left while its first block goes
    // unanswered must still send none of its other blocks, each of which would cost the next
    // page a time-out of its own. (The reply wait itself ends on the abandon:
    // tcpReplyWaitEndsOnPageChange.)
    const int timeoutMs = 1500;
    Link link;
    QVERIFY(openLink(link, false, timeoutMs));
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}, {0x1010, 2, 3}};
    QVERIFY(link.sim->delayOn(3 * timeoutMs, 3, 0x1000)); // a meter silent on that block
    link.sim->clearRequests();
    int failures = -1;
    std::thread task([&] { failures = link.adapter.readPage(&link.meter, page, {password, netIp}); });
    QTRY_COMPARE_WITH_TIMEOUT(link.sim->requests().size(), 1, 10000);
    QElapsedTimer sinceLeft;
    sinceLeft.start();
    link.adapter.endWaitingTask();
    task.join();
    // The block on the wire ends with the abandon; no other block goes out. Nothing of the
    // read had failed when its page was left: it is no failure, nor a success: it ended.
    QVERIFY2(sinceLeft.elapsed() < 2 * timeoutMs, qPrintable(QString::number(sinceLeft.elapsed())));
    QCOMPARE(failures, TaskResult::ended);
    QCOMPARE(link.sim->requests(), (Requests{req(3, 0x1000, 2)}));
}

void TestModbusAdapter::tcpReplyWaitEndsOnPageChange_data()
{
    QTest::addColumn<bool>("answersLate");
    QTest::newRow("silent meter") << false;
    QTest::newRow("reply after the change") << true;
}

void TestModbusAdapter::tcpReplyWaitEndsOnPageChange()
{
    // A page read over TCP waits for the reply to its first block, at the longest time-out,
    // when its page is left: the wait ends at once, so the next page's first request goes
    // out at once, and a reply that still comes for the left block (its own words, another
    // block's) is told apart by its transaction id, never taken for the next page's.
    QFETCH(bool, answersLate);
    const int timeoutMs = ModbusAdapter::maxResponseTimeoutMs;
    const int lateMs = 1500;
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001});
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), timeoutMs)), 0);
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    const QVector<PageReadInfo> left{{0x1000, 2, 3}, {0x1010, 2, 3}}, next{{0x1004, 2, 3}};
    peer.setPlan([&](const ScriptedTcpPeer::Request &r) {
        return r.address != 0x1000 ? 0 : answersLate ? lateMs : -1;
    });
    peer.clearRequests();

    int leftFailures = -1;
    std::thread task([&] { leftFailures = adapter.readPage(&meter, left, {password}); });
    QTRY_COMPARE_WITH_TIMEOUT(peer.requests().size(), 1, 10000);
    const ScriptedTcpPeer::Clock::time_point leftAt = ScriptedTcpPeer::Clock::now();
    adapter.endWaitingTask();
    task.join();
    QCOMPARE(leftFailures, TaskResult::ended); // a read ended because its page was left: no failure, no success

    // The next page's read follows, as the worker starts it once the left one has ended;
    // the left block's late reply comes while it waits for its own.
    peer.setPlan([&](const ScriptedTcpPeer::Request &) { return 2 * lateMs; });
    QCOMPARE(adapter.readPage(&meter, next, {netIp}), 0);
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
    const QVector<ScriptedTcpPeer::Request> sent = peer.requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1].address, 0x1004);
    const double untilNext = std::chrono::duration<double, std::milli>(sent[1].arrived - leftAt).count();
    QVERIFY2(untilNext < 1000, qPrintable(QString::number(untilNext)));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::lateBitReplyAnswersNoRegisterRead()
{
    // The bit reads and the register reads of a TCP link number their requests on one
    // counter: the reply to a bit read that came after its time-out never answers the
    // register read after it, however many requests of either kind went before.
    const int timeoutMs = 1000;
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.setRegisters(0x1004, {0x0A00, 0x0001});
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), timeoutMs)), 0);
    const int netIp = ovriId("NET_IP");
    const QVector<PageReadInfo> bits{{0x1000, 4, 1}}, registers{{0x1004, 2, 3}};
    for (int i = 0; i < 3; ++i) // as many as the connect's register reads
        QCOMPARE(adapter.readPage(&meter, bits, {}), 0);
    // The bit reply comes a fifth of a time-out late, while the register read waits for its own.
    peer.setPlan(
        [&](const ScriptedTcpPeer::Request &r) { return r.functionCode == 1 ? 6 * timeoutMs / 5 : 3 * timeoutMs / 5; });
    QCOMPARE(adapter.readPage(&meter, bits, {}), 1);
    QCOMPARE(adapter.readPage(&meter, registers, {netIp}), 0);
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::tcpReplySplitAroundTheNextRequestCostsItNothing()
{
    // A reply later than its time-out comes in two pieces: its header before the next
    // request, the rest after it. The late frame is read by its length and dropped whole by
    // its transaction id; the next block takes its own reply, which comes at once, and its
    // wait ends with it.
    const int timeoutMs = 300;
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001});
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), timeoutMs)), 0);
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    QByteArray lateRest; // the peer's thread only
    peer.setStepPlan([&](const ScriptedTcpPeer::Request &r, const QByteArray &reply) {
        if (r.address == 0x1000) {
            lateRest = reply.mid(7);
            return QVector<ScriptedTcpPeer::Step>{{timeoutMs + 100, reply.left(7)}};
        }
        return QVector<ScriptedTcpPeer::Step>{{0, lateRest}, {20, reply}};
    });
    const int sendsBefore = peer.sends();
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 1);
    QTRY_COMPARE_WITH_TIMEOUT(peer.sends(), sendsBefore + 1, 10000); // the late header is in

    QElapsedTimer next;
    next.start();
    QCOMPARE(adapter.readPage(&meter, {{0x1004, 2, 3}}, {netIp}), 0);
    QVERIFY2(next.elapsed() < timeoutMs, qPrintable(QString::number(next.elapsed())));
    QCOMPARE(meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
    QVERIFY(!meter.values().value(password).isValid());
    // The link stays in step.
    peer.setPlan(ScriptedTcpPeer::Plan());
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 0);
    QCOMPARE(meter.values().value(password), QVariant(7));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::tcpLengthFieldDisagreeingWithItsBytesIsABadFrame_data()
{
    // The reply of one register: its unit id and PDU take 5 bytes.
    QTest::addColumn<int>("lengthField");
    QTest::newRow("past any PDU") << 0x00FF;
    QTest::newRow("more than its PDU") << 0x0010;
    QTest::newRow("less than its PDU") << 0x0004;
}

void TestModbusAdapter::tcpLengthFieldDisagreeingWithItsBytesIsABadFrame()
{
    // A reply whose MBAP length field disagrees with the PDU it carries is a bad frame, as a
    // wrong protocol or unit id is: its words are never taken, and the link goes on in step.
    QFETCH(int, lengthField);
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.setRegisters(0x1000, {0x0007});
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), 1000)), 0);
    const int password = ovriId("PASSWORD");
    peer.setStepPlan([lengthField](const ScriptedTcpPeer::Request &, const QByteArray &reply) {
        QByteArray bad = reply;
        bad[4] = char(lengthField >> 8);
        bad[5] = char(lengthField);
        return QVector<ScriptedTcpPeer::Step>{{0, bad}};
    });
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 1, 3}}, {password}), 1);
    QVERIFY(!meter.values().value(password).isValid());
    peer.setPlan(ScriptedTcpPeer::Plan());
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 1, 3}}, {password}), 0);
    QCOMPARE(meter.values().value(password), QVariant(7));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::tcpBurstOfHeldRepliesGivesTheWaitingBlockItsOwn()
{
    // A meter behind a cable pulled for a while, then put back: it answers the requests held
    // meanwhile in one burst, the reply to the block waiting at that moment last. Each reply
    // of another request is dropped, however many there are, and the block takes its own.
    const int timeoutMs = 300, held = 18;
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.setRegisters(0x1000, {0x0007, 0x0003});
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), timeoutMs)), 0);
    const int password = ovriId("PASSWORD");
    peer.clearRequests();
    peer.holdRepliesUntil(held + 1);
    for (int i = 0; i < held; ++i)
        QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 1);
    QVERIFY(!meter.values().value(password).isValid());
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 0);
    QCOMPARE(meter.values().value(password), QVariant(7));
    QCOMPARE(peer.requests().size(), held + 1);
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::tcpFrameBegunBeforeTheRequestIsNoReplyToIt()
{
    // Bytes that begin a frame come after a request's time-out, before the next request: the
    // frame they begin answers no request sent after it, whatever id its header holds. Here
    // its header names the next request's id and a length its bytes do not fill, which the
    // next reply's first bytes complete: those words are never taken for the next block.
    const int timeoutMs = 300;
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.setRegisters(0x1000, {0x0007, 0x0003});
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), timeoutMs)), 0);
    const int password = ovriId("PASSWORD");
    bool first = true; // the peer's thread only
    peer.setStepPlan([&](const ScriptedTcpPeer::Request &r, const QByteArray &reply) {
        if (!first)
            return QVector<ScriptedTcpPeer::Step>{{0, reply}};
        first = false;
        // The head of a two-register reply under the next request's id, its words missing.
        const int next = r.transactionId + 1;
        QByteArray begun = reply.left(9);
        begun[0] = char(next >> 8);
        begun[1] = char(next);
        return QVector<ScriptedTcpPeer::Step>{{timeoutMs + 100, begun}};
    });
    const int sendsBefore = peer.sends();
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 1);
    QTRY_COMPARE_WITH_TIMEOUT(peer.sends(), sendsBefore + 1, 10000); // the begun frame is in
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 1);
    QVERIFY2(!meter.values().value(password).isValid(), qPrintable(meter.values().value(password).toString()));
    // The link is in step again.
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 0);
    QCOMPARE(meter.values().value(password), QVariant(7));
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::tcpStaleFramesUntilTheTimeoutDoNotLengthenIt()
{
    // Late replies to earlier requests keep coming while a block waits for its own, the last
    // just inside the time-out; its own reply comes later than that. The wait ends at the
    // time-out counted from the request, never from the last frame dropped.
    const int timeoutMs = 1000, replyMs = 1600;
    ScriptedTcpPeer peer;
    peer.setRegisters(0xF000, identityWords);
    peer.setRegisters(0x1000, {0x0007, 0x0003});
    QVERIFY(peer.start());
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(2, quint16(peer.port()), timeoutMs)), 0);
    const int password = ovriId("PASSWORD");
    peer.setStepPlan([&](const ScriptedTcpPeer::Request &r, const QByteArray &reply) {
        QVector<ScriptedTcpPeer::Step> steps;
        for (int k = 1; k <= 4; ++k) {
            QByteArray stale = reply;
            stale[0] = char((r.transactionId - k) >> 8);
            stale[1] = char(r.transactionId - k);
            steps << ScriptedTcpPeer::Step{k == 4 ? timeoutMs - 50 : k * timeoutMs / 4, stale};
        }
        steps << ScriptedTcpPeer::Step{replyMs, reply};
        return steps;
    });
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(adapter.readPage(&meter, {{0x1000, 2, 3}}, {password}), 1);
    QVERIFY2(timer.elapsed() < replyMs, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!meter.values().value(password).isValid());
    ModbusAdapter::closeMeterConnection(&meter);
}

void TestModbusAdapter::lineQuietSinceItsWaitWasLeftNeedsNoNewWait()
{
    const int timeoutMs = 1000;
    Link link;
    QVERIFY(openLink(link, true, timeoutMs));
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    QVERIFY(link.sim->setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001}));
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}};
    link.sim->clearRequests();

    // The meter stays silent on the first block; its page is left at once, so the read ends
    // with the time-out and leaves the line's wait owed.
    QVERIFY(link.sim->dropOn(3, 0x1000));
    QElapsedTimer sinceSend;
    sinceSend.start();
    int failures = -1;
    std::thread task([&] { failures = link.adapter.readPage(&link.meter, page, {password, netIp}); });
    QDeadlineTimer deadline(10000);
    while (link.sim->requests().isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    link.adapter.endWaitingTask();
    task.join();
    QCOMPARE(failures, 2);
    QVERIFY2(sinceSend.elapsed() < 2 * timeoutMs, qPrintable(QString::number(sinceSend.elapsed())));
    QCOMPARE(link.sim->requests().size(), 1);
    QVERIFY(link.sim->clearFaults());

    // Nothing comes on the line while it is not read, for longer than the wait was owed: the
    // line has kept quiet for the whole guard, and the next read goes out at once.
    QTest::qWait(int(qMax<qint64>(2 * timeoutMs + 300 - sinceSend.elapsed(), 0)) + 300);
    QElapsedTimer next;
    next.start();
    QCOMPARE(link.adapter.readPage(&link.meter, page, {password, netIp}), 0);
    QVERIFY2(next.elapsed() < timeoutMs / 2, qPrintable(QString::number(next.elapsed())));
    QCOMPARE(link.meter.values().value(password), QVariant(7));
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
}

void TestModbusAdapter::tcpGarbageThenFirstGoodReadWithinOneCycle()
{
    Link link;
    QVERIFY(openLink(link, false, 1000));
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    QVERIFY(link.sim->setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000, 0xC0A8, 0x0102}));
    const QVector<PageReadInfo> page{{0x1000, 4, 3}, {0x1004, 2, 3}};
    const int cycleMs = 1000; // the scan rate
    const int garbageMs = 15000;
    QVERIFY(link.sim->garbageFor(garbageMs));
    QElapsedTimer timer;
    timer.start();
    int failedDuringGarbage = 0;
    qint64 firstGoodStart = -1;
    while (timer.elapsed() < garbageMs + 3 * cycleMs) {
        const qint64 start = timer.elapsed();
        const int result = link.adapter.readPage(&link.meter, page, {password, netIp});
        if (start + 200 < garbageMs) {
            failedDuringGarbage += result != 0 ? 1 : 0;
        } else if (start > garbageMs) {
            if (result == 0 && firstGoodStart < 0)
                firstGoodStart = start;
            if (firstGoodStart >= 0)
                QCOMPARE(result, 0); // and stays good
        }
        QTest::qWait(int(qMax<qint64>(cycleMs - (timer.elapsed() - start), 0)));
    }
    QVERIFY(failedDuringGarbage > 0);
    QVERIFY2(firstGoodStart >= 0 && firstGoodStart <= garbageMs + cycleMs, qPrintable(QString::number(firstGoodStart)));
    QCOMPARE(link.meter.values().value(password), QVariant(1234));
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("192.168.001.002")));
}

void TestModbusAdapter::updateStoredDespiteItsLostReply_data()
{
    QTest::addColumn<QString>("fault");
    // The meter takes the write each time; only its reply does not come through.
    QTest::newRow("stray bytes before the reply") << "stray";
    QTest::newRow("reply later than the time-out") << "late";
}

void TestModbusAdapter::updateStoredDespiteItsLostReply()
{
    QFETCH(QString, fault);
    const int timeoutMs = 500;
    Link link;
    QVERIFY(openLink(link, true, timeoutMs));
    const int baud = ovriId("RTU_BAUD");
    QVERIFY(link.sim->setRegisters(0x1001, {0x0001}));
    if (fault == QLatin1String("stray"))
        QVERIFY(link.sim->strayBytesOn(5, 16, 0x1001));
    else
        QVERIFY(link.sim->lateReplyOn(timeoutMs * 3 / 2, 16, 0x1001));
    link.sim->clearRequests();

    // The read-back holds what was written: the meter holds it, and the update succeeded,
    // whatever became of the write's own reply. The lost reply stays in the debug output.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Write Reply Lost")));
    QCOMPARE(link.adapter.updatePage(&link.meter, {{baud, 3}}), 0);
    QCOMPARE(link.sim->requests(), (Requests{req(16, 0x1001, 1), req(3, 0x1001, 1)}));
    QCOMPARE(link.sim->requests().at(0).data, QStringLiteral("0003"));
    QCOMPARE(link.meter.values().value(baud), QVariant(3));
}

void TestModbusAdapter::addressReadBackWithLeadingZerosMatches()
{
    Link link;
    QVERIFY(openLink(link, false, 1000));
    const int netIp = ovriId("NET_IP");
    link.sim->clearRequests();

    // Typed with short numbers, read back with three digits each: the same four numbers.
    QCOMPARE(link.adapter.updatePage(&link.meter, {{netIp, QStringLiteral("192.168.1.51")}}), 0);
    QCOMPARE(link.sim->requests(), (Requests{req(16, 0x1004, 2), req(3, 0x1004, 2)}));
    QCOMPARE(link.sim->requests().at(0).data, QStringLiteral("C0A80133"));
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("192.168.1.51")));

    // Other numbers still differ.
    QVERIFY(link.sim->exceptionOn(16, 0x1004));
    QCOMPARE(link.adapter.updatePage(&link.meter, {{netIp, QStringLiteral("192.168.1.52")}}), 2);
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("192.168.1.51")));
}

void TestModbusAdapter::storedAsWrittenWhateverItReadsAs_data()
{
    QTest::addColumn<QString>("key"); // a VantrelX register
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("sent"); // the words of the write, as hexadecimal text
    QTest::newRow("cleared text, reads back N/A") << "MODULE_DESCRIBE" << QVariant(QString()) << QString(128, '0');
    QTest::newRow("text") << "MODULE_DESCRIBE" << QVariant("Bay 7") << "426179203700" + QString(116, '0');
    QTest::newRow("tenths, two words") << "PT1" << QVariant(1000000.0) << "00989680";
    QTest::newRow("thousandths") << "RATED_CURRENT" << QVariant(1.004) << "03EC";
    QTest::newRow("date") << "TOU_YEAR_1_DATE" << QVariant("07-18") << "00070012";
    QTest::newRow("address") << "NET_IP" << QVariant("10.0.0.7") << "0A000007";
}

// The meter holds what was written, as it holds it: the update succeeded, whatever text
// the value reads back as ("N/A" for a cleared text, "192.168.001.051" for an address); a value that
// the meter then holds otherwise is not what was written.
void TestModbusAdapter::storedAsWrittenWhateverItReadsAs()
{
    QFETCH(QString, key);
    QFETCH(QVariant, written);
    QFETCH(QString, sent);
    SimulatedMeter sim(simOptions(0));
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    Meter meter;
    ModbusAdapter adapter;
    QCOMPARE(adapter.connectMeter(&meter, tcpSetting(0, sim.tcpPort())), 0);
    const int id = RegisterKeys::id(0, key);
    const RegisterDefinition d = meter.registerDefinition(id);
    QVERIFY(sim.setRegisters(d.address, QVector<quint16>(d.count, 0x0101)));
    sim.clearRequests();

    QCOMPARE(adapter.updatePage(&meter, {{id, written}}), 0);
    QCOMPARE(sim.requests(), (Requests{req(16, d.address, d.count), req(3, d.address, d.count)}));
    QCOMPARE(sim.requests().at(0).data, sent);
    QCOMPARE(meter.values().value(id), written);

    // The meter changed the value it took: the read-back differs.
    QVERIFY(sim.exceptionOn(16, d.address));
    QVERIFY(sim.setRegisters(d.address + d.count - 1, {0x0101}));
    QCOMPARE(adapter.updatePage(&meter, {{id, written}}), 2);
    ModbusAdapter::closeMeterConnection(&meter);
}

namespace {

using PeerClock = ScriptedRtuPeer::Clock;
using Steps = QVector<ScriptedRtuPeer::Step>;

double msBetween(PeerClock::time_point from, PeerClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The scenario's own moment (the user leaves a page at a given time), not a wait for a result.
void waitUntil(PeerClock::time_point moment)
{
    while (PeerClock::now() < moment)
        QTest::qWait(int(qBound(1.0, msBetween(PeerClock::now(), moment), 20.0)));
}

// Three and a half characters of 11 bits at a speed, in ms: the silence RTU frames need.
double interFrameGapMs(int baudRate) { return 3.5 * 11 * 1000.0 / baudRate; }

} // namespace

bool TestModbusAdapter::openPeerLink(PeerLink &link, int baudRate, int timeoutMs)
{
    static int comNumber = 70;
    const int com = ++comNumber;
    link.pty.reset(new PtyPair(folder->portsFolder(), com));
    if (!link.pty->start()) {
        qWarning() << link.pty->errorText();
        return false;
    }
    link.peer.reset(new ScriptedRtuPeer(link.pty->meterDevice(), 7));
    link.peer->setRegisters(0xF000, identityWords);
    link.setting = rtuSetting(2, com, 7);
    link.setting.modbusRTUSetting.baudRate = baudRate;
    link.setting.modbusCommonSetting.timeout = timeoutMs;
    return link.peer->start();
}

void TestModbusAdapter::owedWaitIsOnlyItsRest_data()
{
    QTest::addColumn<int>("leaves");
    QTest::newRow("page left past the time-out") << 1;
    QTest::newRow("left again while the rest was waited out") << 2;
}

void TestModbusAdapter::owedWaitIsOnlyItsRest()
{
    QFETCH(int, leaves);
    const int timeoutMs = 1000;
    PeerLink link;
    QVERIFY(openPeerLink(link, 19200, timeoutMs));
    QCOMPARE(link.adapter.connectMeter(&link.meter, link.setting), 0);
    link.peer->setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001});
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}};
    const auto after = [](PeerClock::time_point from, int ms) { return from + std::chrono::milliseconds(ms); };
    for (int attempt = 1;; ++attempt) {
        const int first = link.peer->requests().size();
        // Noise answers the first block at once, its true reply 300 ms behind it, well inside
        // the time-out; the line is quiet from then on.
        link.peer->setPlan([first](const ScriptedRtuPeer::Request &r, const QByteArray &reply) {
            return r.index == first ? Steps{{0, ScriptedRtuPeer::noise()}, {300, reply}} : Steps{{0, reply}};
        });
        // The user leaves the page after the failed request's time-out has run out (1.5
        // time-outs after its send), and again at 1.8 time-outs from the next page's read.
        // Each of the test's own moments is taken as it comes: a loaded machine may hold the
        // test's thread past one, and a round that asked the program late shows nothing of
        // the program's waits; it is run again. The reads run at the peer's priority, so
        // that what is measured is the program's waits, not how soon the machine wakes it.
        int failures = -1;
        std::thread task([&] {
            PeerPriority::raiseThisThread();
            failures = link.adapter.readPage(&link.meter, page, {password, netIp});
        });
        QTRY_VERIFY_WITH_TIMEOUT(link.peer->requests().size() > first, 5000);
        const PeerClock::time_point failedSent = link.peer->requests().at(first).lastByte;
        waitUntil(after(failedSent, timeoutMs * 3 / 2));
        bool heldBack = PeerClock::now() > after(failedSent, timeoutMs * 7 / 4);
        link.adapter.endWaitingTask();
        task.join();
        if (leaves == 2) {
            std::thread again([&] {
                PeerPriority::raiseThisThread();
                link.adapter.readPage(&link.meter, page, {password, netIp});
            });
            waitUntil(after(failedSent, timeoutMs * 9 / 5));
            heldBack = heldBack || PeerClock::now() > after(failedSent, timeoutMs * 19 / 10);
            link.adapter.endWaitingTask();
            again.join();
        }

        // The next page's first request waits only the rest: it goes once the failed
        // request's time-out and one quiet time-out have passed since its send, not a new
        // time-out from when the page was left; every block then gets its own reply.
        const PeerClock::time_point asked = PeerClock::now();
        heldBack = heldBack || asked > after(failedSent, timeoutMs * 19 / 10);
        int nextFailures = -1;
        std::thread nextTask([&] {
            PeerPriority::raiseThisThread();
            nextFailures = link.adapter.readPage(&link.meter, page, {password, netIp});
        });
        nextTask.join();
        if (heldBack && attempt < 3)
            continue;
        QCOMPARE(failures, 2);
        QCOMPARE(link.peer->requests().size(), first + 1 + page.size());
        QCOMPARE(nextFailures, 0);
        const double next = msBetween(failedSent, link.peer->requests().at(first + 1).firstByte);
        // (Less a little: the peer may note the failed request's arrival late on a loaded machine.)
        QVERIFY2(next >= 2 * timeoutMs - timeoutMs / 20, qPrintable(QString::number(next)));
        QVERIFY2(next < 2 * timeoutMs + timeoutMs / 5, qPrintable(QString::number(next)));
        QCOMPARE(link.meter.values().value(password), QVariant(7));
        QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
        break;
    }
}

void TestModbusAdapter::replyJustInsideTwiceTheTimeoutAnswersNoOtherBlock()
{
    const int timeoutMs = 500;
    PeerLink link;
    QVERIFY(openPeerLink(link, 9600, timeoutMs));
    QCOMPARE(link.adapter.connectMeter(&link.meter, link.setting), 0);
    link.peer->setRegisters(0x1000, {0x0007, 0x0003, 0, 0, 0x0A00, 0x0001});
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    // Two blocks of two registers each: a reply of one fits the other's request.
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}};
    // The meter sends the first block's reply 1.99 time-outs after its request, the line
    // quiet meanwhile, and the serial adapter hands it on 10 ms later.
    const int lateMs = timeoutMs * 199 / 100 + 10;
    for (int attempt = 1;; ++attempt) {
        const int first = link.peer->requests().size();
        link.peer->setPlan([first, lateMs](const ScriptedRtuPeer::Request &r, const QByteArray &reply) {
            return r.index == first ? Steps{{lateMs, reply}} : Steps{{0, reply}};
        });
        const int failures = link.adapter.readPage(&link.meter, page, {password, netIp});
        // The peer notes a write once it is made, which may be just after the read took it.
        QTRY_COMPARE_WITH_TIMEOUT(link.peer->writesFor(first).size(), 1, 5000);
        const QVector<ScriptedRtuPeer::Write> late = link.peer->writesFor(first);
        const QVector<ScriptedRtuPeer::Request> requests = link.peer->requests();
        QCOMPARE(requests.size(), first + 2);
        // A loaded machine can hold the peer's own thread past its moment; such a round
        // shows nothing of the program, and is run again.
        const double peerLateMs = msBetween(requests.at(first).lastByte, late.first().at) - lateMs;
        if (peerLateMs > 10 && attempt < 3)
            continue;
        QVERIFY2(peerLateMs <= 10, qPrintable(QString::number(peerLateMs)));
        // The late reply came while nothing was asked; the second block got its own.
        QVERIFY2(requests.at(first + 1).firstByte > late.first().at,
                 qPrintable(QString::number(msBetween(late.first().at, requests.at(first + 1).firstByte))));
        QCOMPARE(failures, 1);
        QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("010.000.000.001")));
        break;
    }
    link.peer->setPlan(ScriptedRtuPeer::Plan());
    QCOMPARE(link.adapter.readPage(&link.meter, page, {password, netIp}), 0);
    QCOMPARE(link.meter.values().value(password), QVariant(7));
}

void TestModbusAdapter::everyRtuRequestFollowsASilence()
{
    const int baudRate = 9600;
    PeerLink link;
    QVERIFY(openPeerLink(link, baudRate, 1000));
    QCOMPARE(link.adapter.connectMeter(&link.meter, link.setting), 0);
    link.peer->setRegisters(0x1000, {0x04D2, 0x0003, 0x0001, 0x0000, 0xC0A8, 0x0102, 0, 0});
    const int password = ovriId("PASSWORD"), netIp = ovriId("NET_IP");
    const RegisterDefinition baud = link.meter.registerDefinition(ovriId("RTU_BAUD"));
    const ModbusConnection context = link.meter.connection();
    // The meter answers at once. Page blocks (each request sent while the block before
    // is decoded), a single register read and a write.
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1002, 2, 3}, {0x1004, 2, 3}, {0x1006, 2, 3}};
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(link.adapter.readPage(&link.meter, page, {password, netIp}), 0);
        QVariant value;
        QCOMPARE(link.adapter.readRegister(context, baud, value), 0);
        QCOMPARE(link.adapter.writeRegister(context, baud, 3), 0);
    }
    QCOMPARE(link.meter.values().value(netIp), QVariant(QStringLiteral("192.168.001.002")));

    // Each request, the connect's own included, starts no sooner than three and a half
    // characters after the reply before it ended.
    const QVector<ScriptedRtuPeer::Request> requests = link.peer->requests();
    QCOMPARE(requests.size(), 3 + 3 * 6);
    double shortest = 1e9;
    for (int i = 1; i < requests.size(); ++i) {
        const QVector<ScriptedRtuPeer::Write> reply = link.peer->writesFor(i - 1);
        QCOMPARE(reply.size(), 1);
        shortest = qMin(shortest, msBetween(reply.last().at, requests.at(i).firstByte));
    }
    QVERIFY2(shortest >= interFrameGapMs(baudRate), qPrintable(QString::number(shortest)));
}

void TestModbusAdapter::everyOfferedSpeedIsSetOnTheLine_data()
{
    QTest::addColumn<int>("baudRate");
    // The silence before each request: three and a half characters up to 19200 baud, a
    // character counted as 11 bits whatever the parity (start, 8 data, parity or a second
    // stop bit, stop; a line without parity and with one stop bit sends 10, and keeps the
    // longer gap), and a fixed 1750 us above.
    QTest::addColumn<int>("requestGapUs");
    const QMap<int, int> gaps{{2400, 16042}, {4800, 8021}, {9600, 4010}, {19200, 2005}};
    for (int rate : SettingRanges::baudRates)
        QTest::newRow(qPrintable(QString::number(rate))) << rate << gaps.value(rate, 1750);
}

void TestModbusAdapter::everyOfferedSpeedIsSetOnTheLine()
{
    // Every speed the start window offers runs on the line as asked, those without a POSIX
    // constant (76800) too, and the meter connects at it.
    QFETCH(int, baudRate);
    QFETCH(int, requestGapUs);
    PeerLink link;
    QVERIFY(openPeerLink(link, baudRate, 1000));
    QCOMPARE(link.adapter.connectMeter(&link.meter, link.setting), 0);
    QCOMPARE(SerialPort::speed(modbus_get_socket(link.meter.connection().context)), baudRate);
    QCOMPARE(link.adapter.linkTiming().baudRate, baudRate);
    QCOMPARE(SerialLine::interFrameGapUs(baudRate), requestGapUs);
    const auto gap = std::chrono::duration_cast<std::chrono::microseconds>(link.adapter.linkTiming().requestGap);
    QCOMPARE(qint64(gap.count()), qint64(requestGapUs));
}

void TestModbusAdapter::identificationTriesAgainAfterNoise_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    const QString success = QStringLiteral("Modbus RTU Connection Success!");
    // The first identification read is answered by noise, or by a frame from another slave,
    // the true reply 100 ms behind it: read once more, the connect goes through.
    QTest::newRow("noise, then the true reply") << "noise" << success << 4;
    QTest::newRow("another slave's frame, then the true reply") << "stray frame" << success << 4;
    // A meter that stays silent or refuses fails as it always did: at once, read once.
    QTest::newRow("silent meter") << "silent"
                                  << "Modbus Read Model Failed: Connection timed out" << 1;
    QTest::newRow("refusing meter") << "refused"
                                    << QStringLiteral("Modbus Read Model Failed: ")
            + QString::fromLocal8Bit(modbus_strerror(EMBXILADD))
                                    << 1;
}

void TestModbusAdapter::identificationTriesAgainAfterNoise()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, requests);
    const int timeoutMs = 500;
    PeerLink link;
    QVERIFY(openPeerLink(link, 19200, timeoutMs));
    link.peer->setPlan([fault](const ScriptedRtuPeer::Request &r, const QByteArray &reply) {
        if (r.index != 0)
            return Steps{{0, reply}};
        QByteArray other = reply.left(reply.size() - 2);
        other[0] = char(9);
        if (fault == QLatin1String("noise"))
            return Steps{{0, ScriptedRtuPeer::noise()}, {100, reply}};
        if (fault == QLatin1String("stray frame"))
            return Steps{{0, ScriptedRtuPeer::withChecksum(other)}, {100, reply}};
        if (fault == QLatin1String("refused"))
            return Steps{{0, ScriptedRtuPeer::withChecksum(QByteArray::fromHex("078302"))}};
        return Steps{};
    });
    QSignalSpy spy(&link.adapter, &ModbusAdapter::modbusRtuConnectResult);
    QElapsedTimer timer;
    timer.start();
    const int result = link.adapter.connectMeter(&link.meter, link.setting);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<ReturnMsg>().message, message);
    QCOMPARE(result, requests == 1 ? 1 : 0);
    QCOMPARE(link.peer->requests().size(), requests);
    if (requests == 1) {
        // One read and its wait (two time-outs at most), then the pause after a failed
        // attempt; a second read would add two time-outs more.
        QVERIFY2(elapsed < 3 * timeoutMs + ModbusAdapter::connectRetryPauseMs, qPrintable(QString::number(elapsed)));
        return;
    }
    QCOMPARE(link.peer->requests().at(1).address, link.peer->requests().at(0).address);
    QCOMPARE(link.meter.serialNumber(), QStringLiteral("E015-00042"));
}

void TestModbusAdapter::rtuReplyCutMidFrameFailsAtTheByteTimeout()
{
    // A reply whose first bytes came and whose rest never does (the meter reset, the cable
    // pulled mid-frame), and the user leaves the page meanwhile: its rest is waited for from
    // byte to byte for the byte time-out, at most half a second, never for the whole
    // response time-out (up to 30 s), so the read ends at once with the failed transfer.
    const int timeoutMs = 8000;
    PeerLink link;
    QVERIFY(openPeerLink(link, 19200, timeoutMs));
    QCOMPARE(link.adapter.connectMeter(&link.meter, link.setting), 0);
    link.peer->setRegisters(0x1000, {0x0007, 0x0003});
    const int first = link.peer->requests().size();
    link.peer->setPlan([first](const ScriptedRtuPeer::Request &r, const QByteArray &reply) {
        return r.index == first ? Steps{{0, reply.left(5)}} : Steps{{0, reply}};
    });
    const int password = ovriId("PASSWORD");
    int failures = -1;
    PeerClock::time_point ended;
    std::thread task([&] {
        failures = link.adapter.readPage(&link.meter, {{0x1000, 2, 3}, {0x1004, 2, 3}}, {password});
        ended = PeerClock::now();
    });
    QTRY_COMPARE_WITH_TIMEOUT(link.peer->writesFor(first).size(), 1, 10000);
    const PeerClock::time_point left = PeerClock::now();
    link.adapter.endWaitingTask();
    task.join();
    QCOMPARE(failures, 2); // neither block read: the second never sent
    QVERIFY(!link.meter.values().value(password).isValid());
    QCOMPARE(link.peer->requests().size(), first + 1);
    // The byte time-out and what a loaded machine adds to it: far below the time-out.
    const double afterLeaveMs = msBetween(left, ended);
    QVERIFY2(afterLeaveMs < timeoutMs / 4, qPrintable(QString::number(afterLeaveMs)));
}

QTEST_GUILESS_MAIN(TestModbusAdapter)
#include "tst_modbusadapter.moc"
