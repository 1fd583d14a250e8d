#include "support/FakeBootLoader.h"
#include "support/FirmwareTestKit.h"
#include "comm/RequestWorker.h"
#include "firmware/FirmwareUpdateTasks.h"
#include "firmware/FirmwareUpdateState.h"
#include "firmware/BootTiming.h"
#include "firmware/BootConnectResult.h"
#include "platform/SerialPort.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "platform/ComPortClaims.h"
#include "platform/ComPortMap.h"
#include "support/PtyPair.h"
#include "support/ScriptedRtuPeer.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <algorithm>
#include <QtTest>

#include <memory>
#include <modbus.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The update tasks' signals, emitted again on the test's thread. The tasks' pool
// tasks emit them on their own threads, two ports' tasks at once, and a QSignalSpy
// records in the emitting thread: spies on this relay record only on the test's thread.
class FirmwareSignalRelay : public QObject
{
    Q_OBJECT
public:
    explicit FirmwareSignalRelay(FirmwareUpdateTasks *tasks)
    {
        connect(tasks, &FirmwareUpdateTasks::sendBinInfo, this, &FirmwareSignalRelay::sendBinInfo,
                Qt::QueuedConnection);
        connect(tasks, &FirmwareUpdateTasks::sendDeviceInfo, this, &FirmwareSignalRelay::sendDeviceInfo,
                Qt::QueuedConnection);
        connect(tasks, &FirmwareUpdateTasks::meterUpdateConnectFinished, this,
                &FirmwareSignalRelay::meterUpdateConnectFinished, Qt::QueuedConnection);
        connect(tasks, &FirmwareUpdateTasks::sendUpdateStatus, this, &FirmwareSignalRelay::sendUpdateStatus,
                Qt::QueuedConnection);
        connect(tasks, &FirmwareUpdateTasks::meterWriteFinished, this, &FirmwareSignalRelay::meterWriteFinished,
                Qt::QueuedConnection);
    }

signals:
    void sendBinInfo(int phase, QString model, QString hardVer);
    void sendDeviceInfo(int phase, int comNum, QString model, QString hardVer, QString softVer);
    void meterUpdateConnectFinished(int phase, int comNum, int ret);
    void sendUpdateStatus(int phase, int comNum, float status);
    void meterWriteFinished(int phase, int comNum, int ret);
};

// The ports whose reports (phase, port, result, ...) name the phase and the result; a
// report of another phase or result adds -1.
QSet<int> portsReported(const QSignalSpy &reports, int phase, int result)
{
    QSet<int> ports;
    for (const QList<QVariant> &args : reports) {
        const bool asExpected = args.at(0).toInt() == phase && args.at(2).toInt() == result;
        ports.insert(asExpected ? args.at(1).toInt() : -1);
    }
    return ports;
}

// Every port's progress of the phase rises to 100, reported by one progress task: no
// value repeats out of order.
void checkProgressRisesToTheEnd(const QSignalSpy &progress, int phase, const QVector<int> &ports)
{
    QMap<int, float> last;
    for (const QList<QVariant> &args : progress) {
        QCOMPARE(args.at(0).toInt(), phase);
        const int com = args.at(1).toInt();
        const float value = args.at(2).toFloat();
        QVERIFY2(value >= last.value(com, 0.0f), "progress went back");
        last[com] = value;
    }
    for (int com : ports)
        QCOMPARE(last.value(com), 100.0f);
}

// The ports whose meter the update left in its boot loader, each with its stage, by COM number.
using LeftInBootLoader = QVector<QPair<int, int>>;
LeftInBootLoader portsLeft(const FirmwareUpdateTasks &tasks)
{
    LeftInBootLoader left;
    for (const FirmwareUpdateState &port : tasks.portsAwaitingWrite())
        left.append({port.comNum, int(port.stage)});
    return left;
}

// A CSV writer whose save lasts until the semaphore lets it end.
TableFileWriter saveThatWaitsFor(QSemaphore &saveMayEnd)
{
    TableFileWriter writer;
    writer.create = [] { return new QObject; };
    writer.generate = [&saveMayEnd](QObject *, const QString &, const QStringList &, const QVector<QStringList> &) {
        saveMayEnd.acquire();
        return 0;
    };
    return writer;
}

// A Connect as the main window starts it: the meters' serial lines first, then the
// connects of the update tasks.
void startConnects(RequestWorker &worker, FirmwareUpdateTasks &tasks, const QVector<int> &ports,
                   const QString &firmwarePath, int phase)
{
    worker.handSerialPortsToBootLoader();
    tasks.startConnects(ports, firmwarePath, phase);
}

// The identity registers of the simulated OvriDC EV meter, for a scripted meter to serve;
// empty when the simulator could not be read.
QVector<quint16> simulatedOvriIdentity()
{
    QVector<quint16> identity(0x50, 0);
    SimulatedMeter sim;
    if (!sim.start())
        return {};
    modbus_t *context = modbus_new_tcp("127.0.0.1", sim.tcpPort());
    const bool read = context && modbus_connect(context) == 0
        && modbus_read_registers(context, 0xF000, identity.size(), identity.data()) == identity.size();
    if (context) {
        modbus_close(context);
        modbus_free(context);
    }
    return read ? identity : QVector<quint16>();
}

// An OvriDC EV meter on COM5, slave 1, at 19200 baud.
IniSetting ovriOnCom5(int timeoutMs)
{
    IniSetting rtu;
    rtu.commonSetting.meterModel = 2;
    rtu.commonSetting.connectWay = 0;
    rtu.modbusCommonSetting.timeout = timeoutMs;
    rtu.modbusCommonSetting.scanRate = 1000;
    rtu.modbusRTUSetting.comNum = 5;
    rtu.modbusRTUSetting.slaveAddress = 1;
    rtu.modbusRTUSetting.baudRate = 19200;
    return rtu;
}

} // namespace

class TestBootWorker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateOfTwoPorts();
    void failingPortAndUnknownWrite();
    void filterKeysByPrefix();
    void serialMetersGiveUpTheirPort();
    void connectTakesThePortOfAWaitingRead();
    void endedConnectRunsNoConnect();
    void connectEndedDuringTheHandOver_data();
    void connectEndedDuringTheHandOver();
    void windowsAnswerWhileWritesFinish();
    void metersLeftInTheirBootLoaders();
    void endingAFinishedConnectChangesNothing();
    void meterStillConnectingIsHandedOver();
    void stalledLineFailsAlone();
    void cutIdentifyReplyLeavesItsMeterNamed();

private:
    FakeBootLoader *addPort(int comNum, const FakeBootLoader::Behaviour &behaviour);

    std::unique_ptr<TestWorkFolder> work;
    std::vector<std::unique_ptr<PtyPair>> pairs;
    std::vector<std::unique_ptr<FakeBootLoader>> fakes;
    FirmwareSecrets secrets;
    QString firmwarePath;
};

void TestBootWorker::init()
{
    setBootTiming(quickBootTiming());
    secrets = FirmwareSecrets::random();
    work = std::make_unique<TestWorkFolder>();
    QVERIFY(work->activate());
    firmwarePath = writeFirmwareSetup(work->filePath(QString()), secrets, makeImage(240 * 12, "VX01", "315"));
    QVERIFY(!firmwarePath.isEmpty());
}

void TestBootWorker::cleanup()
{
    fakes.clear();
    pairs.clear();
    work.reset();
}

FakeBootLoader *TestBootWorker::addPort(int comNum, const FakeBootLoader::Behaviour &behaviour)
{
    pairs.push_back(std::make_unique<PtyPair>(work->portsFolder(), comNum));
    if (!pairs.back()->start())
        return nullptr;
    fakes.push_back(std::make_unique<FakeBootLoader>(pairs.back()->meterDevice(), behaviour));
    return fakes.back()->start() ? fakes.back().get() : nullptr;
}

void TestBootWorker::updateOfTwoPorts()
{
    FakeBootLoader::Behaviour inBoot;
    inBoot.model = "VX02";
    FakeBootLoader::Behaviour asked = inBoot;
    asked.inBootLoader = false;
    asked.echoEnterBootAt = 0;
    FakeBootLoader *seven = addPort(7, inBoot);
    FakeBootLoader *eight = addPort(8, asked);
    QVERIFY(seven && eight);

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    const QVector<int> ports = tasks.availableComPorts();
    QVERIFY(ports.contains(7) && ports.contains(8));
    QVERIFY(std::is_sorted(ports.begin(), ports.end()));

    FirmwareSignalRelay relay(&tasks);
    QSignalSpy binInfo(&relay, &FirmwareSignalRelay::sendBinInfo);
    QSignalSpy deviceInfo(&relay, &FirmwareSignalRelay::sendDeviceInfo);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    QSignalSpy progress(&relay, &FirmwareSignalRelay::sendUpdateStatus);
    QSignalSpy written(&relay, &FirmwareSignalRelay::meterWriteFinished);

    QElapsedTimer clock;
    clock.start();
    startConnects(worker, tasks, {8, 7}, firmwarePath, 11);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 20000);
    // Port 8 went first; port 7 started one stagger later, so its boot
    // loader saw its first frame no sooner. Every report names its Connect.
    QCOMPARE(portsReported(connected, 11, 0), QSet<int>({7, 8}));
    QVERIFY(clock.elapsed() >= quickBootTiming().connectStaggerMs);
    QCOMPARE(binInfo.count(), 2);
    QCOMPARE(binInfo.at(0), QVariantList({11, "VX01", "315"}));
    QCOMPARE(deviceInfo.count(), 2);
    QSet<int> reported;
    for (const QList<QVariant> &args : deviceInfo) {
        QCOMPARE(args.at(0).toInt(), 11);
        reported.insert(args.at(1).toInt());
        QCOMPARE(args.at(2).toString(), QString("VX02"));
    }
    QCOMPARE(reported, QSet<int>({7, 8}));
    QCOMPARE(eight->enterBootRequests(), 1);
    QCOMPARE(seven->enterBootRequests(), 0);

    // A write for another Connect than the one that connected the port fails
    // without a frame.
    const int framesAtConnect = eight->frames().size();
    tasks.startWrites({8}, 12);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 10000);
    QCOMPARE(written.takeFirst(), QVariantList({12, 8, 1}));
    QCOMPARE(eight->frames().size(), framesAtConnect);

    tasks.startWrites({8, 7}, 11);
    // A second Proceed while the writes run starts nothing more.
    tasks.startWrites({8, 7}, 11);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, 30000);
    for (const QList<QVariant> &args : written) {
        QCOMPARE(args.at(0).toInt(), 11);
        QCOMPARE(args.at(2).toInt(), 0);
    }
    QCOMPARE(seven->pages().size(), 12);
    QCOMPARE(eight->pages().size(), 12);
    QCOMPARE(seven->count(0x02), 1);

    checkProgressRisesToTheEnd(progress, 11, {7, 8});
    if (QTest::currentTestFailed())
        return;

    // The progress task has ended: nothing more is reported.
    const int reports = progress.count();
    QTest::qWait(3 * quickBootTiming().progressPollMs);
    QCOMPARE(progress.count(), reports);

    // The ports are free again for a new connect.
    connected.clear();
    startConnects(worker, tasks, {7}, firmwarePath, 13);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 20000);
    QCOMPARE(connected.at(0), QVariantList({13, 7, 0}));
}

void TestBootWorker::failingPortAndUnknownWrite()
{
    FakeBootLoader::Behaviour silent;
    silent.inBootLoader = false;
    FakeBootLoader *nine = addPort(9, silent);
    QVERIFY(nine);

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy binInfo(&relay, &FirmwareSignalRelay::sendBinInfo);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    QSignalSpy written(&relay, &FirmwareSignalRelay::meterWriteFinished);
    startConnects(worker, tasks, {9}, firmwarePath, 1);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    QCOMPARE(connected.at(0), QVariantList({1, 9, 1}));
    QCOMPARE(binInfo.count(), 0);
    // Three attempts, each with an enter-boot request at each of the eight rates.
    QCOMPARE(nine->enterBootRequests(), 24);

    // A port without a connect and a port whose connect failed are not written, and
    // each write asked for gets its result: a failure.
    const int framesAtConnect = nine->frames().size();
    tasks.startWrites({4}, 1);
    tasks.startWrites({9}, 1);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, 10000);
    QCOMPARE(written.at(0), QVariantList({1, 4, 1}));
    QCOMPARE(written.at(1), QVariantList({1, 9, 1}));
    QTRY_VERIFY_WITH_TIMEOUT(tasks.updatesInProgress().isEmpty(), 10000);
    QCOMPARE(nine->frames().size(), framesAtConnect);
    QTest::qWait(500);
    QCOMPARE(written.count(), 2);
}

void TestBootWorker::filterKeysByPrefix()
{
    RequestWorker worker;
    const QVector<SortString> keys{"Com1", "Com2", "10.0.0.3"};
    const QVector<SortString> tags{"AN-1", "XX", "ANother"};
    QCOMPARE(worker.filterKeysByPrefix(0, keys, tags), QVector<SortString>({"Com1", "10.0.0.3"}));
    QCOMPARE(worker.filterKeysByPrefix(3, keys, tags), QVector<SortString>({"Com1", "10.0.0.3"}));
    QCOMPARE(worker.filterKeysByPrefix(4, keys, tags), QVector<SortString>());
    QCOMPARE(worker.filterKeysByPrefix(0, keys, {"AN"}), QVector<SortString>({"Com1"}));
}

void TestBootWorker::serialMetersGiveUpTheirPort()
{
    if (SimulatedMeter::programPath().isEmpty())
        QSKIP("the simulated meter is not built");
    PtyPair pty(work->portsFolder(), 5);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    SimulatedMeter::Options rtuOptions;
    rtuOptions.rtuDevice = pty.meterDevice();
    rtuOptions.baudRate = 19200;
    SimulatedMeter rtuSim(rtuOptions);
    QVERIFY2(rtuSim.start(), qPrintable(rtuSim.errorText()));
    SimulatedMeter tcpSim;
    QVERIFY2(tcpSim.start(), qPrintable(tcpSim.errorText()));

    IniSetting rtu;
    rtu.commonSetting.meterModel = 2;
    rtu.commonSetting.connectWay = 0;
    rtu.modbusCommonSetting.timeout = 500;
    rtu.modbusCommonSetting.scanRate = 1000;
    rtu.modbusRTUSetting.comNum = 5;
    rtu.modbusRTUSetting.slaveAddress = 1;
    rtu.modbusRTUSetting.baudRate = 19200;
    IniSetting tcp;
    tcp.commonSetting.meterModel = 2;
    tcp.commonSetting.connectWay = 1;
    tcp.modbusCommonSetting.timeout = 1000;
    tcp.modbusCommonSetting.scanRate = 1000;
    tcp.modbusTCPSetting.ipAddress = "127.0.0.1";
    tcp.modbusTCPSetting.unitId = 1;
    tcp.modbusTCPSetting.portNum = tcpSim.tcpPort();

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    worker.connectMultipleMeterStart({{"serial", rtu}, {"lan", tcp}});
    const QVector<SortString> keys = worker.meterKeys();
    QCOMPARE(keys.size(), 2);
    for (const SortString &key : keys)
        QTRY_VERIFY_WITH_TIMEOUT(!worker.isTaskRunning(key), 15000);
    Meter *serial = nullptr;
    Meter *lan = nullptr;
    for (const SortString &key : keys) {
        QCOMPARE(worker.connectResult(key).result, 0);
        Meter *meter = MeterRegistry::instance()->meter(key);
        (meter->connection().comNumber == 5 ? serial : lan) = meter;
    }
    QVERIFY(serial && lan);
    const QString device = ComPortMap::devicePath(5);
    QVERIFY(ComPortClaims::isClaimed(device));

    // The update of the very port the meter is read on: the meter lets go of
    // it, the TCP meter stays connected.
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    startConnects(worker, tasks, {5}, firmwarePath, 1);
    QVERIFY(!serial->connection().context);
    QVERIFY(lan->connection().context);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    // The simulated meter speaks no boot-loader protocol; what counts is that
    // the port was opened and closed again, leaving it free.
    QCOMPARE(connected.at(0).at(2).toInt(), 1);
    QVERIFY(!ComPortClaims::isClaimed(device));
}

// A silent serial meter's page read waits out each failed block for about two time-outs:
// a Connect on its port ends that read at once, not even waiting for the reply of the
// request on the wire, and the read sends no further request.
void TestBootWorker::connectTakesThePortOfAWaitingRead()
{
    if (SimulatedMeter::programPath().isEmpty())
        QSKIP("the simulated meter is not built");
    // The identity of the simulated OvriDC EV meter, served by a scripted meter.
    const QVector<quint16> identity = simulatedOvriIdentity();
    QVERIFY(!identity.isEmpty());
    PtyPair pty(work->portsFolder(), 5);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    ScriptedRtuPeer peer(pty.meterDevice(), 1);
    peer.setRegisters(0xF000, identity);
    QVERIFY(peer.start());

    const int timeoutMs = 6000;
    const IniSetting rtu = ovriOnCom5(timeoutMs);
    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    worker.connectMultipleMeterStart({{"serial", rtu}});
    QCOMPARE(worker.meterKeys().size(), 1);
    const SortString key = worker.meterKeys().first();
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isTaskRunning(key), 30000);
    QCOMPARE(worker.connectResult(key).result, 0);
    Meter *meter = MeterRegistry::instance()->meter(key);

    // The meter falls silent; a page of three blocks is read.
    peer.setPlan([](const ScriptedRtuPeer::Request &, const QByteArray &) { return QVector<ScriptedRtuPeer::Step>(); });
    const int requestsBefore = peer.requests().size();
    worker.modbusPageReadStart(key, {{0x1000, 2, 3}, {0x1010, 2, 3}, {0x1020, 2, 3}}, {});
    QTRY_COMPARE_WITH_TIMEOUT(peer.requests().size(), requestsBefore + 1, 10000);

    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    QElapsedTimer handOver;
    handOver.start();
    startConnects(worker, tasks, {5}, firmwarePath, 1);
    const qint64 tookMs = handOver.elapsed();
    QVERIFY2(tookMs < timeoutMs / 3, qPrintable(QString("the port was handed over after %1 ms").arg(tookMs)));
    QVERIFY(!worker.isTaskRunning(key));
    QVERIFY(!meter->connection().context);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 60000);

    // After the read on the wire, only the boot loader's frames reached the meter. The peer
    // cuts what it receives into Modbus frames by length alone, so the boot loader's frames
    // come out of it as pieces, some with a 3 in the place of a function code: a read
    // request is a piece whose checksum holds. How many boot frames go out, and so where
    // the pieces fall, depends on the machine's pace.
    int reads = 0;
    const QVector<ScriptedRtuPeer::Request> requests = peer.requests();
    for (int i = requestsBefore; i < requests.size(); ++i) {
        const ScriptedRtuPeer::Request &request = requests.at(i);
        const bool whole = ScriptedRtuPeer::withChecksum(request.frame.left(request.frame.size() - 2)) == request.frame;
        reads += whole && request.functionCode == 3 ? 1 : 0;
    }
    QCOMPARE(reads, 1);
}

// A Connect the update window ended (another file, another Connect, a new opening) runs
// none of its connects that have not begun: no meter is asked into its boot loader for it.
void TestBootWorker::endedConnectRunsNoConnect()
{
    FakeBootLoader::Behaviour inBoot;
    FakeBootLoader::Behaviour metering;
    metering.inBootLoader = false;
    metering.echoEnterBootAt = 0;
    FakeBootLoader *eight = addPort(8, inBoot);
    FakeBootLoader *seven = addPort(7, metering);
    QVERIFY(eight && seven);

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    startConnects(worker, tasks, {8}, firmwarePath, 20);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    QCOMPARE(connected.at(0), QVariantList({20, 8, 0}));
    const int framesOfAConnect = eight->frames().size();

    // COM7 waits one stagger behind COM8; the Connect ends before it begins. (COM8's
    // connect may or may not have begun by then.)
    startConnects(worker, tasks, {8, 7}, firmwarePath, 21);
    tasks.endConnectPhase(21);
    // A connect that ran would be listed until its end.
    QTRY_VERIFY_WITH_TIMEOUT(tasks.updatesInProgress().isEmpty(), 30000);
    QCOMPARE(seven->frames().size(), 0);
    QCOMPARE(seven->enterBootRequests(), 0);
    const int framesBefore = eight->frames().size();

    // A connect held behind an earlier Connect's connect of its port: that Connect
    // ended too, the port sees the earlier connect's frames only.
    connected.clear();
    startConnects(worker, tasks, {8}, firmwarePath, 22);
    startConnects(worker, tasks, {8}, firmwarePath, 23);
    tasks.endConnectPhase(23);
    // A held connect is listed too, until it has run.
    QTRY_VERIFY_WITH_TIMEOUT(tasks.updatesInProgress().isEmpty(), 30000);
    QCOMPARE(eight->frames().size(), framesBefore + framesOfAConnect);
    QTRY_VERIFY_WITH_TIMEOUT(portsReported(connected, 22, 0).contains(8), 10000);
}

void TestBootWorker::connectEndedDuringTheHandOver_data()
{
    QTest::addColumn<bool>("secondConnect");
    QTest::newRow("the window reopened") << false;
    QTest::newRow("reopened and connected again") << true;
}

// A Connect waits for the serial meters' running tasks before its connects start (here a
// CSV save); the window may end it meanwhile. It then runs nothing: its port gets no
// frame, and a Connect made inside that wait keeps its own boot-loader session.
void TestBootWorker::connectEndedDuringTheHandOver()
{
    QFETCH(bool, secondConnect);
    if (SimulatedMeter::programPath().isEmpty())
        QSKIP("the simulated meter is not built");
    PtyPair pty(work->portsFolder(), 5);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    SimulatedMeter::Options rtuOptions;
    rtuOptions.rtuDevice = pty.meterDevice();
    rtuOptions.baudRate = 19200;
    SimulatedMeter sim(rtuOptions);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    FakeBootLoader::Behaviour metering;
    metering.inBootLoader = false;
    metering.echoEnterBootAt = 0;
    FakeBootLoader *eight = addPort(8, metering);
    QVERIFY(eight);

    QSemaphore saveMayEnd;
    RequestWorker::setTableFileWriter(saveThatWaitsFor(saveMayEnd));
    const std::shared_ptr<void> restoreWriter(nullptr,
                                              [](void *) { RequestWorker::setTableFileWriter(TableFileWriter()); });

    IniSetting rtu;
    rtu.commonSetting.meterModel = 2;
    rtu.commonSetting.connectWay = 0;
    rtu.modbusCommonSetting.timeout = 500;
    rtu.modbusCommonSetting.scanRate = 1000;
    rtu.modbusRTUSetting.comNum = 5;
    rtu.modbusRTUSetting.slaveAddress = 1;
    rtu.modbusRTUSetting.baudRate = 19200;
    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    // Whatever happens below, the save ends before the worker waits for it.
    const std::shared_ptr<void> endSave(nullptr, [&saveMayEnd](void *) { saveMayEnd.release(); });
    worker.connectMultipleMeterStart({{"serial", rtu}});
    const SortString key = worker.meterKeys().value(0);
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isTaskRunning(key), 15000);
    QCOMPARE(worker.connectResult(key).result, 0);

    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    QSignalSpy written(&relay, &FirmwareSignalRelay::meterWriteFinished);
    worker.generateTableFile(key, work->filePath("table.csv"), {"A"}, {{"1"}});
    QVERIFY(worker.isTaskRunning(key));

    // Inside the hand-over's wait: the window is opened anew (the Connect ends), maybe
    // followed by a new Connect of the same port; then the save ends.
    bool probeInsideHandOver = false;
    bool handingOver = true;
    QTimer::singleShot(0, this, [&] {
        probeInsideHandOver = handingOver;
        tasks.endConnectPhase(40);
        saveMayEnd.release();
        if (secondConnect)
            startConnects(worker, tasks, {8}, firmwarePath, 41);
    });
    startConnects(worker, tasks, {8}, firmwarePath, 40);
    handingOver = false;
    QVERIFY(probeInsideHandOver);

    if (!secondConnect) {
        // A connect that ran would be listed until its end.
        QTRY_VERIFY_WITH_TIMEOUT(tasks.updatesInProgress().isEmpty(), 30000);
        QCOMPARE(eight->frames().size(), 0);
        QCOMPARE(connected.count(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    QCOMPARE(connected.at(0), QVariantList({41, 8, 0}));
    // The new Connect's session is the one written.
    tasks.startWrites({8}, 41);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 30000);
    QCOMPARE(written.at(0), QVariantList({41, 8, 0}));
    QCOMPARE(eight->enterBootRequests(), 1);
    QCOMPARE(eight->pages().size(), 12);
    QCOMPARE(connected.count(), 1);
}

// Several ports' writes end together: their results are still reported one pause apart, in
// the order the writes ended, while the GUI thread keeps handling its events.
void TestBootWorker::windowsAnswerWhileWritesFinish()
{
    BootTiming timing = quickBootTiming();
    timing.writeResultGapMs = BootTiming().writeResultGapMs;
    setBootTiming(timing);
    const QVector<int> ports{11, 12, 13, 14, 15, 16};
    QVector<FakeBootLoader *> loaders;
    for (int com : ports) {
        loaders.append(addPort(com, FakeBootLoader::Behaviour()));
        QVERIFY(loaders.last());
    }
    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    startConnects(worker, tasks, ports, firmwarePath, 31);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), ports.size(), 30000);
    QCOMPARE(portsReported(connected, 31, 0), QSet<int>(ports.begin(), ports.end()));

    // Times in ns of the clock below, taken in the GUI thread where the results are
    // emitted: the program's own moments.
    QVector<qint64> resultTimes;
    QElapsedTimer clock;
    clock.start();
    connect(&tasks, &FirmwareUpdateTasks::meterWriteFinished, this,
            [&](int phase, int, int ret) { resultTimes.append(phase == 31 && ret == 0 ? clock.nsecsElapsed() : -1); });
    // The GUI thread's own ticks: a gap between two shows how long the thread was held.
    QVector<qint64> tickTimes{0};
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    connect(&ticks, &QTimer::timeout, this, [&] { tickTimes.append(clock.nsecsElapsed()); });
    ticks.start(10);
    tasks.startWrites(ports, 31);
    QTRY_COMPARE_WITH_TIMEOUT(resultTimes.size(), ports.size(), 60000);
    // The ticks that show how the thread ran around the last result, up to the 50 ms after
    // it that the check below looks at.
    QTRY_VERIFY_WITH_TIMEOUT(tickTimes.last() > resultTimes.last() + 60 * 1000000, 20000);
    ticks.stop();

    // The longest tick gap that ends in [from, to] (ns).
    auto longestHold = [&](qint64 from, qint64 to) {
        qint64 longest = 0;
        for (int i = 1; i < tickTimes.size(); ++i) {
            if (tickTimes.at(i) >= from && tickTimes.at(i) <= to)
                longest = std::max(longest, tickTimes.at(i) - tickTimes.at(i - 1));
        }
        return longest;
    };
    // A precise timer keeps millisecond accuracy: a result never comes sooner than its
    // pause after the one before, nor later, unless the GUI thread itself was held up
    // (a tick gap that ends after the result was due shows that).
    const qint64 accuracyNs = 1000000;
    const qint64 gapNs = qint64(timing.writeResultGapMs) * 1000000;
    for (int i = 0; i < resultTimes.size(); ++i) {
        QVERIFY(resultTimes.at(i) >= 0);
        if (i == 0)
            continue;
        const qint64 due = resultTimes.at(i - 1) + gapNs;
        const qint64 offNs = resultTimes.at(i) - due;
        const qint64 heldNs = longestHold(due, resultTimes.at(i) + 50 * 1000000);
        QVERIFY2(offNs >= -accuracyNs && offNs <= accuracyNs + heldNs,
                 qPrintable(QString("result %1 came %2 ms after its time (the thread was held up to %3 ms)")
                                .arg(i)
                                .arg(double(offNs) / 1e6)
                                .arg(double(heldNs) / 1e6)));
    }
    const qint64 longestStall = longestHold(0, clock.nsecsElapsed()) / 1000000;
    QVERIFY2(longestStall < timing.writeResultGapMs / 2,
             qPrintable(QString("the GUI thread stood still for %1 ms").arg(longestStall)));
    for (FakeBootLoader *loader : qAsConst(loaders))
        QCOMPARE(loader->pages().size(), 12);
}

// Every meter the update put into its boot loader and did not write completely is
// named, whatever became of its Connect or its write: a write that failed after the
// erase, from its end on (also before its result is reported), and a Connect ended
// after its meter echoed the enter-boot request.
void TestBootWorker::metersLeftInTheirBootLoaders()
{
    BootTiming timing = quickBootTiming();
    timing.writeResultDelayMs = 3000; // the gap between a write's end and its result
    setBootTiming(timing);
    FakeBootLoader::Behaviour failing;
    failing.fault = FakeBootLoader::Fault::WrongEcho;
    failing.faultPage = 3;
    FakeBootLoader::Behaviour metering;
    metering.inBootLoader = false;
    metering.echoEnterBootAt = 0;
    FakeBootLoader *seven = addPort(7, failing);
    FakeBootLoader *eight = addPort(8, metering);
    QVERIFY(seven && eight);

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    QSignalSpy written(&relay, &FirmwareSignalRelay::meterWriteFinished);
    startConnects(worker, tasks, {7}, firmwarePath, 1);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    QCOMPARE(connected.at(0), QVariantList({1, 7, 0}));
    tasks.startWrites({7}, 1);
    QTRY_VERIFY_WITH_TIMEOUT(tasks.updatesInProgress().isEmpty(), 30000);
    QCOMPARE(seven->count(0x02), 1);
    QCOMPARE(written.count(), 0);
    using Left = LeftInBootLoader;
    const auto names = [&tasks] { return portsLeft(tasks); };
    const QPair<int, int> failedWrite{7, int(FirmwareUpdateState::WriteFailed)};
    QCOMPARE(names(), Left({failedWrite}));
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 10000);
    QCOMPARE(written.at(0), QVariantList({1, 7, 1}));
    QCOMPARE(names(), Left({failedWrite}));

    // The Connect ends while the meter's echo of the enter-boot request is on its way.
    eight->setEnterBootHook([&tasks] {
        QMetaObject::invokeMethod(
            &tasks, [&tasks] { tasks.endConnectPhase(2); }, Qt::BlockingQueuedConnection);
    });
    connected.clear();
    startConnects(worker, tasks, {8}, firmwarePath, 2);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    QCOMPARE(connected.at(0), QVariantList({2, 8, 1}));
    eight->setEnterBootHook(nullptr);
    // Ended, the Connect asked nothing more of the meter: its identify, then the request.
    QCOMPARE(eight->frames().size(), 2);
    QCOMPARE(eight->enterBootRequests(), 1);
    QCOMPARE(names(), Left({failedWrite, {8, int(FirmwareUpdateState::ConnectEnded)}}));

    // Written after all, COM7's meter has its firmware and is no longer named.
    seven->stop();
    fakes.front() = std::make_unique<FakeBootLoader>(pairs.front()->meterDevice(), FakeBootLoader::Behaviour());
    QVERIFY(fakes.front()->start());
    connected.clear();
    startConnects(worker, tasks, {7}, firmwarePath, 3);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    tasks.startWrites({7}, 3);
    // So from the write's end, before its result is reported.
    QTRY_VERIFY_WITH_TIMEOUT(tasks.updatesInProgress().isEmpty(), 60000);
    QCOMPARE(written.count(), 1);
    QCOMPARE(names(), Left({{8, int(FirmwareUpdateState::ConnectEnded)}}));
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, 60000);
    QCOMPARE(written.at(1), QVariantList({3, 7, 0}));
    QCOMPARE(names(), Left({{8, int(FirmwareUpdateState::ConnectEnded)}}));
}

// A Connect whose connect failed after its meter answered as its boot loader is ended
// later (the window opened anew): the port stays named for what happened to it then.
void TestBootWorker::endingAFinishedConnectChangesNothing()
{
    BootTiming timing = quickBootTiming();
    // No command is ever answered here: its time-out only stretches the three attempts. The
    // one echo is awaited long enough for a busy machine.
    timing.commandReplyTimeoutMs = timing.commandPauseMs + 50;
    timing.enterBootReplyTimeoutMs = 600;
    setBootTiming(timing);
    FakeBootLoader::Behaviour hung;
    hung.inBootLoader = false;
    hung.echoEnterBootAt = 0;
    hung.hangsOnceBooted = true;
    FakeBootLoader *four = addPort(4, hung);
    QVERIFY(four);

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    startConnects(worker, tasks, {4}, firmwarePath, 6);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 60000);
    QCOMPARE(connected.at(0), QVariantList({6, 4, 1}));
    QTRY_VERIFY_WITH_TIMEOUT(tasks.updatesInProgress().isEmpty(), 10000);
    const LeftInBootLoader failed{{4, int(FirmwareUpdateState::ConnectFailed)}};
    QCOMPARE(portsLeft(tasks), failed);
    tasks.endConnectPhase(6);
    QCOMPARE(portsLeft(tasks), failed);
    QCOMPARE(four->enterBootRequests(), 17); // one echoed, then two attempts of 8 unanswered
}

// A serial meter still connecting when Connect is pressed has no connection record yet:
// it gives up its port as a connected meter does, and keeps none once its connect ends.
void TestBootWorker::meterStillConnectingIsHandedOver()
{
    if (SimulatedMeter::programPath().isEmpty())
        QSKIP("the simulated meter is not built");
    // The identity of the simulated OvriDC EV meter, served late by a scripted meter.
    const QVector<quint16> identity = simulatedOvriIdentity();
    QVERIFY(!identity.isEmpty());
    PtyPair pty(work->portsFolder(), 5);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    ScriptedRtuPeer peer(pty.meterDevice(), 1);
    peer.setRegisters(0xF000, identity);
    peer.setPlan([](const ScriptedRtuPeer::Request &, const QByteArray &reply) {
        return QVector<ScriptedRtuPeer::Step>{{1500, reply}};
    });
    QVERIFY(peer.start());

    const IniSetting rtu = ovriOnCom5(6000);
    RequestWorker worker;
    worker.connectMultipleMeterStart({{"serial", rtu}});
    QCOMPARE(worker.meterKeys().size(), 1);
    const SortString key = worker.meterKeys().first();
    Meter *meter = MeterRegistry::instance()->meter(key);
    QTRY_VERIFY_WITH_TIMEOUT(!peer.requests().isEmpty(), 10000);
    QVERIFY(worker.isTaskRunning(key));
    QVERIFY(!meter->connection().context);

    worker.handSerialPortsToBootLoader();
    QVERIFY(!worker.isTaskRunning(key));
    QVERIFY(!meter->connection().context);
    QVERIFY(!ComPortClaims::isClaimed(ComPortMap::devicePath(5)));
}

// An adapter whose line takes no bytes beside a good one: the stalled port fails at its
// first write, with its reason, and the other port's connect is not held up by it.
void TestBootWorker::stalledLineFailsAlone()
{
    FakeBootLoader::Behaviour silent;
    silent.inBootLoader = false;
    FakeBootLoader *seven = addPort(7, silent);
    FakeBootLoader *eight = addPort(8, FakeBootLoader::Behaviour());
    QVERIFY(seven && eight);
    // COM7's output is stopped: the line opens, but no byte written to it goes out.
    const int line = ::open(QFile::encodeName(pairs.front()->programDevice()).constData(),
                            O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(line >= 0);
    const std::shared_ptr<void> restart(nullptr, [line](void *) {
        ::tcflow(line, TCOON);
        ::close(line);
    });
    QCOMPARE(::tcflow(line, TCOOFF), 0);

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    QElapsedTimer took;
    took.start();
    startConnects(worker, tasks, {7, 8}, firmwarePath, 21);
    // One stalled write of its bound, not one for every frame of three attempts.
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 4 * SerialPort::writeStallMs);
    QMap<int, int> results;
    for (const QList<QVariant> &args : connected)
        results.insert(args.at(1).toInt(), args.at(2).toInt());
    QCOMPARE(results, (QMap<int, int>{{7, BootLineStalled}, {8, BootConnected}}));
    QVERIFY2(took.elapsed() < 3 * SerialPort::writeStallMs, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(::tcflow(line, TCOON), 0);
    QTest::qWait(200);
    QCOMPARE(seven->frames().size(), 0);
}

// A boot loader's identify reply cut by a pulled adapter: the meter may well wait in its
// boot loader, and is named so once the connect has failed.
void TestBootWorker::cutIdentifyReplyLeavesItsMeterNamed()
{
    FakeBootLoader::Behaviour cut;
    cut.cutLine = true;
    cut.cutAt = FakeBootLoader::Stage::Identify;
    pairs.push_back(std::make_unique<PtyPair>(work->portsFolder(), 7));
    QVERIFY(pairs.back()->start());
    cut.programDevice = pairs.back()->programDevice();
    fakes.push_back(std::make_unique<FakeBootLoader>(pairs.back()->meterDevice(), cut));
    PtyPair *cable = pairs.back().get();
    fakes.back()->setLineCutHook([cable] { cable->unplug(); });
    QVERIFY(fakes.back()->start());

    RequestWorker worker;
    FirmwareUpdateTasks tasks;
    FirmwareSignalRelay relay(&tasks);
    QSignalSpy connected(&relay, &FirmwareSignalRelay::meterUpdateConnectFinished);
    startConnects(worker, tasks, {7}, firmwarePath, 31);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    QVERIFY(fakes.back()->lineCut());
    QCOMPARE(connected.at(0).at(2).toInt(), int(BootConnectFailed));
    QCOMPARE(portsLeft(tasks), LeftInBootLoader({{7, int(FirmwareUpdateState::ConnectCut)}}));
}

QTEST_GUILESS_MAIN(TestBootWorker)
#include "tst_bootworker.moc"
