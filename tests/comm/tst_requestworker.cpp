#include "comm/ModbusAdapter.h"
#include "comm/RequestWorker.h"
#include "comm/TaskResult.h"
#include "config/AppSetting.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "support/PtyPair.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

namespace {

int ovriId(const char *name) { return RegisterKeys::id(2, QString::fromLatin1(name)); }

IniSetting tcpSetting(quint16 port, int timeoutMs = 1000, int model = 2)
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

// A meter on COM port comNum, slave 1, at 9600 baud without parity.
IniSetting rtuSetting(int comNum, int timeoutMs = 1000)
{
    IniSetting s;
    s.commonSetting.meterModel = 2;
    s.commonSetting.connectWay = 0;
    s.modbusCommonSetting.timeout = timeoutMs;
    s.modbusCommonSetting.scanRate = 1000;
    s.modbusRTUSetting = {comNum, 1, 9600, 0};
    return s;
}

const SortString key = SortString("127.0.0.1");

// A CSV writer of the shape the program installs: one line per row.
class LineWriter : public QObject
{
public:
    int generate(const QString &fileName, const QStringList &headerList, const QVector<QStringList> &dataVec)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        file.write((headerList.join(',') + '\n').toUtf8());
        for (const QStringList &row : dataVec)
            file.write((row.join(',') + '\n').toUtf8());
        return 0;
    }
};

} // namespace

// The request worker with a simulated meter: connect results, the report of every
// request, the busy wait that keeps one task per meter, stop requests and faults.
class TestRequestWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectAndRead();
    void connectFromLastSetting();
    void failedConnect();
    void duplicateKeysFirstWins();
    void busyMeterWaitsAndNeverOverlaps();
    void stopRequestEndsLogRead();
    void staleStopRequest();
    void exportWaitsForRunningRead();
    void faultsAreFailedCounts_data();
    void faultsAreFailedCounts();
    void unknownKeyStartsNothing();
    void abandonEndsTaskWaitingInThePool_data();
    void abandonEndsTaskWaitingInThePool();
    void abandonDropsRequestsQueuedBehind_data();
    void abandonDropsRequestsQueuedBehind();

private:
    bool connectWorker(int timeoutMs = 1000);
    // Connects the one meter of setting under its key; whether it connected.
    bool connectWorker(const IniSetting &setting, const SortString &meterKey);
    // Puts the simulated meter on the far end of a pty pair as COM port comNum, served
    // over Modbus RTU; false when the pair or the meter does not start.
    bool serveOverRtu(int comNum);
    // Waits for count reports of viewOperationFinished.
    bool waitReports(QSignalSpy &spy, int count, int timeoutMs = 15000);

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SimulatedMeter> sim;
    std::unique_ptr<RequestWorker> worker;
};

void TestRequestWorker::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
}

void TestRequestWorker::init()
{
    SimulatedMeter::Options o;
    o.family = 2;
    o.serial = QStringLiteral("E015-77");
    sim.reset(new SimulatedMeter(o));
    QVERIFY2(sim->start(), qPrintable(sim->errorText()));
    worker.reset(new RequestWorker);
}

void TestRequestWorker::cleanup()
{
    worker.reset();
    sim.reset();
    pty.reset();
}

bool TestRequestWorker::connectWorker(int timeoutMs)
{
    return connectWorker(tcpSetting(sim->tcpPort(), timeoutMs), key);
}

bool TestRequestWorker::connectWorker(const IniSetting &setting, const SortString &meterKey)
{
    worker->connectMultipleMeterStart({{QStringLiteral("meter"), setting}});
    QElapsedTimer timer;
    timer.start();
    while (worker->isTaskRunning(meterKey) && timer.elapsed() < 10000)
        QTest::qWait(20);
    const ConnectResult result = worker->connectResult(meterKey);
    sim->clearRequests();
    return result.result == 0;
}

bool TestRequestWorker::serveOverRtu(int comNum)
{
    pty.reset(new PtyPair(folder->portsFolder(), comNum));
    if (!pty->start()) {
        qWarning() << pty->errorText();
        return false;
    }
    SimulatedMeter::Options o;
    o.family = 2;
    o.serial = QStringLiteral("E015-77");
    o.rtuDevice = pty->meterDevice();
    sim.reset(new SimulatedMeter(o));
    if (!sim->start()) {
        qWarning() << sim->errorText();
        return false;
    }
    return true;
}

bool TestRequestWorker::waitReports(QSignalSpy &spy, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (spy.count() < count && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return spy.count() == count;
}

void TestRequestWorker::connectAndRead()
{
    worker->connectMultipleMeterStart({{QStringLiteral("meter"), tcpSetting(sim->tcpPort())}});
    QCOMPARE(worker->meterKeys(), QVector<SortString>{key});
    QVERIFY(worker->isAnyTaskBusy()); // the connect task runs, run state 1
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isTaskRunning(key), 10000);
    const ConnectResult result = worker->connectResult(key);
    QCOMPARE(result.result, 0);
    QCOMPARE(result.serialNumber, QStringLiteral("E015-77"));
    QCOMPARE(result.modelDisplayName, QStringLiteral("OvriDC-EV"));
    QCOMPARE(result.firmwareVersion, QStringLiteral("1.05"));
    QCOMPARE(result.setting, tcpSetting(sim->tcpPort()));
    Meter *meter = MeterRegistry::instance()->meter(key);
    QVERIFY(meter && meter->connection().connected);
    QVERIFY(!worker->isAnyTaskBusy());

    QVERIFY(sim->setRegisters(0x1000, {0x0010, 0x0002}));
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    worker->modbusPageReadStart(key, {{0x1000, 2, 3}}, {ovriId("PASSWORD"), ovriId("RTU_BAUD")});
    QVERIFY(worker->isAnyTaskBusy());
    QVERIFY(waitReports(spy, 1));
    QCOMPARE(spy.at(0).at(0).value<ViewOperation>(), ViewRead);
    QCOMPARE(spy.at(0).at(1).value<SortString>(), key);
    QCOMPARE(spy.at(0).at(2).toInt(), 0);
    QCOMPARE(meter->values().value(ovriId("RTU_BAUD")), QVariant(2));
    QVERIFY(!worker->isAnyTaskBusy());

    // Each starter reports its own operation.
    worker->modbusPageUpdateStart(key, {{ovriId("RTU_BAUD"), 3}});
    worker->modbusPageClearStart(key, {{ovriId("DEMAND_CLEAR"), 1}});
    worker->modbusPageSetTimeStart(key, {{ovriId("METER_WRITE_TIME"), "00020007001700090022003800aa"}});
    worker->modbusPageDataLogReadStart(key,
                                       {{ovriId("LOG123_READ_ALL"), "00010001"}, {ovriId("LOG123_READ_WINDOW"), ""}},
                                       {ovriId("LOG1_INTERVAL")}, 0, 2);
    QVERIFY(waitReports(spy, 5));
    const QVector<ViewOperation> expected{ViewRead, ViewUpdate, ViewClear, ViewSetTime, ViewReadDataLog};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(spy.at(i).at(0).value<ViewOperation>(), expected[i]);
        QCOMPARE(spy.at(i).at(2).toInt(), 0);
    }
    QCOMPARE(meter->dataLogRecordsFrom(0).size(), 2);
}

void TestRequestWorker::connectFromLastSetting()
{
    AppSetting::instance()->setCustomizeSetting(CustomizeSetting());
    AppSetting::instance()->setLastSetting(tcpSetting(sim->tcpPort()));
    worker->connectMeterStart();
    QCOMPARE(worker->meterKeys(), QVector<SortString>{key});
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isTaskRunning(key), 10000);
    QCOMPARE(worker->connectResult(key).result, 0);
    // A new connect request replaces the meters.
    worker->connectMultipleMeterStart({});
    QVERIFY(worker->meterKeys().isEmpty());
    QVERIFY(MeterRegistry::instance()->keys().isEmpty());
}

void TestRequestWorker::failedConnect()
{
    worker->connectMultipleMeterStart({{QStringLiteral("meter"), tcpSetting(1)}});
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isTaskRunning(key), 10000);
    const ConnectResult result = worker->connectResult(key);
    QCOMPARE(result.result, 1);
    QCOMPARE(result.setting, IniSetting());
    QVERIFY(result.serialNumber.isEmpty());
    QVERIFY(!worker->isAnyTaskBusy());
}

void TestRequestWorker::duplicateKeysFirstWins()
{
    IniSetting second = tcpSetting(1); // same IP address: same key, another port
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("skipped: key 127.0.0.1 is already in use"));
    worker->connectMultipleMeterStart(
        {{QStringLiteral("first"), tcpSetting(sim->tcpPort())}, {QStringLiteral("second"), second}});
    QCOMPARE(worker->meterKeys().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isTaskRunning(key), 10000);
    QCOMPARE(worker->connectResult(key).result, 0);
    // The device left out is named, with the one that holds its key and what they share.
    QCOMPARE(worker->skippedDevices().size(), 1);
    QCOMPARE(worker->skippedDevices().first().name, QStringLiteral("second"));
    QCOMPARE(worker->skippedDevices().first().keptName, QStringLiteral("first"));
    QCOMPARE(worker->skippedDevices().first().address, QStringLiteral("the IP address 127.0.0.1"));

    // Serial devices share a key when port and slave address are the same; the next
    // connect request starts a new list.
    IniSetting serial;
    serial.commonSetting.connectWay = 0;
    serial.modbusRTUSetting.comNum = 97;
    serial.modbusRTUSetting.slaveAddress = 3;
    IniSetting otherSlave = serial;
    otherSlave.modbusRTUSetting.slaveAddress = 4;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("skipped: key Com97Slave3 is already in use"));
    worker->connectMultipleMeterStart(
        {{QStringLiteral("a"), serial}, {QStringLiteral("b"), otherSlave}, {QStringLiteral("c"), serial}});
    QCOMPARE(worker->meterKeys().size(), 2);
    QCOMPARE(worker->skippedDevices().size(), 1);
    QCOMPARE(worker->skippedDevices().first().name, QStringLiteral("c"));
    QCOMPARE(worker->skippedDevices().first().keptName, QStringLiteral("a"));
    QCOMPARE(worker->skippedDevices().first().address, QStringLiteral("COM97 with slave address 3"));
    worker->connectMultipleMeterStart({});
    QVERIFY(worker->skippedDevices().isEmpty());
}

void TestRequestWorker::busyMeterWaitsAndNeverOverlaps()
{
    QVERIFY(connectWorker());
    QVERIFY(sim->delayOn(250, 3));
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    const int baud = ovriId("RTU_BAUD");

    // A request for a busy meter waits in the worker's queue, not in the call that made it,
    // and the meter's requests run in the order they were made: a later one never overtakes.
    worker->modbusPageReadStart(key, {{0x1000, 2, 3}, {0x1004, 2, 3}}, {baud});
    QElapsedTimer timer;
    timer.start();
    worker->modbusPageReadStart(key, {{0x1010, 1, 3}}, {baud});
    worker->modbusPageUpdateStart(key, {{baud, 1}});
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(waitReports(spy, 3));
    QCOMPARE(spy.at(0).at(0).value<ViewOperation>(), ViewRead);
    QCOMPARE(spy.at(1).at(0).value<ViewOperation>(), ViewRead);
    QCOMPARE(spy.at(2).at(0).value<ViewOperation>(), ViewUpdate);

    // The wire shows each task's requests together, one task after the other.
    QVector<SimRequest> expected{
        {3, 0x1000, 2, {}}, {3, 0x1004, 2, {}}, {3, 0x1010, 1, {}}, {16, 0x1001, 1, {}}, {3, 0x1001, 1, {}}};
    QCOMPARE(sim->requests(), expected);
}

void TestRequestWorker::stopRequestEndsLogRead()
{
    QVERIFY(connectWorker());
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    const QVector<ModbusValuePair> control{{ovriId("LOG123_READ_ALL"), "00010001"}, {ovriId("LOG123_READ_WINDOW"), ""}};
    worker->modbusPageDataLogReadStart(key, control, {ovriId("LOG1_INTERVAL")}, 0, 40);
    // Stopped once the first record's two requests have reached the meter.
    QTRY_VERIFY_WITH_TIMEOUT(sim->requests().size() >= 2, 20000);
    worker->modbusThreadPause(key);
    // The next request waits while the stopped read ends, then runs on its own.
    worker->modbusPageReadStart(key, {{0x1000, 1, 3}}, {ovriId("PASSWORD")});
    QVERIFY(waitReports(spy, 2));
    QCOMPARE(spy.at(0).at(0).value<ViewOperation>(), ViewReadDataLog);
    QCOMPARE(spy.at(1).at(0).value<ViewOperation>(), ViewRead);
    const int records = MeterRegistry::instance()->meter(key)->dataLogRecordsFrom(0).size();
    QVERIFY2(records >= 1 && records < 40, qPrintable(QString::number(records)));
    const QVector<SimRequest> requests = sim->requests();
    QCOMPARE(requests.size(), 2 * records + 1);
    QCOMPARE(requests.last(), (SimRequest{3, 0x1000, 1, {}}));
    QCOMPARE(worker->isAnyTaskBusy(), false);
}

void TestRequestWorker::staleStopRequest()
{
    QVERIFY(connectWorker());
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    worker->modbusThreadPause(key); // nothing runs: the stop is left over
    QElapsedTimer timer;
    timer.start();
    worker->modbusPageReadStart(key, {{0x1000, 1, 3}}, {ovriId("PASSWORD")});
    QVERIFY(timer.elapsed() < 200);
    QVERIFY(waitReports(spy, 1));
    QCOMPARE(spy.at(0).at(2).toInt(), 0);
    QVERIFY(!worker->isAnyTaskBusy());
}

void TestRequestWorker::exportWaitsForRunningRead()
{
    RequestWorker::setTableFileWriter(tableFileWriterFor<LineWriter>());
    worker.reset(new RequestWorker); // meter tasks made from now on get the writer
    QVERIFY(connectWorker());
    QVERIFY(sim->delayOn(300, 3));
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    worker->modbusPageReadStart(key, {{0x1000, 1, 3}}, {ovriId("PASSWORD")});
    worker->generateTableFile(key, folder->filePath(QStringLiteral("Export/table.csv")), {"A", "B"}, {{"1", "2"}});
    QVERIFY(waitReports(spy, 2));
    QCOMPARE(spy.at(0).at(0).value<ViewOperation>(), ViewRead);
    QCOMPARE(spy.at(1).at(0).value<ViewOperation>(), ViewSaveExportFile);
    QCOMPARE(spy.at(1).at(2).toInt(), 0);
    QFile file(folder->filePath(QStringLiteral("Export/table.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("A,B\n1,2\n"));
    // A file that cannot be opened is reported as not written.
    worker->generateTableFile(key, folder->filePath(QStringLiteral("no such folder/t.csv")), {"A"}, {});
    QVERIFY(waitReports(spy, 3));
    QCOMPARE(spy.at(2).at(2).toInt(), 1);
    RequestWorker::setTableFileWriter(TableFileWriter());
}

void TestRequestWorker::faultsAreFailedCounts_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("expected");
    QTest::newRow("exception reply") << "exception 3 4096 2" << 1;
    QTest::newRow("late reply") << "delay 1500 3 4096" << 2; // the second block times out behind it
    QTest::newRow("dropped connection") << "drop 3 4096" << 2;
}

void TestRequestWorker::faultsAreFailedCounts()
{
    QFETCH(QString, fault);
    QFETCH(int, expected);
    QVERIFY(connectWorker(400));
    QVERIFY(sim->command(fault));
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    worker->modbusPageReadStart(key, {{0x1000, 2, 3}, {0x1010, 2, 3}}, {ovriId("PASSWORD")});
    QVERIFY(waitReports(spy, 1));
    QCOMPARE(spy.at(0).at(2).toInt(), expected);
    // The meter is free again: a second request is reported too (failed or not), never hangs.
    worker->modbusPageReadStart(key, {{0x1010, 2, 3}}, {});
    QVERIFY(waitReports(spy, 2));
    QVERIFY(!worker->isAnyTaskBusy());
}

void TestRequestWorker::unknownKeyStartsNothing()
{
    QVERIFY(connectWorker());
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    worker->modbusPageReadStart(SortString("Com99"), {{0x1000, 1, 3}}, {});
    QTest::qWait(300);
    QCOMPARE(spy.count(), 0);
    QVERIFY(sim->requests().isEmpty());
}

void TestRequestWorker::abandonEndsTaskWaitingInThePool_data()
{
    QTest::addColumn<bool>("rtu");
    // A network link ends its reply wait on an abandon; a serial line has no reply wait to
    // end, so only the abandon's own rule keeps the task from sending.
    QTest::newRow("Modbus TCP") << false;
    QTest::newRow("Modbus RTU") << true;
}

void TestRequestWorker::abandonEndsTaskWaitingInThePool()
{
    QFETCH(bool, rtu);
    SortString meterKey = key;
    if (rtu) {
        QVERIFY(serveOverRtu(7));
        meterKey = SortString("Com7Slave1");
        QVERIFY(connectWorker(rtuSetting(7), meterKey));
    } else {
        QVERIFY(connectWorker());
    }
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    // Every pool thread is taken: the read is started but waits in the pool.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore release;
    QFuture<void> blocker = QtConcurrent::run([&release] { release.acquire(); });
    worker->modbusPageReadStart(meterKey, {{0x1000, 2, 3}, {0x1004, 2, 3}}, {ovriId("PASSWORD")});
    // Its page is left before it runs: it sends nothing, and ended: no failure (its page is
    // gone), nor a success.
    worker->endWaitingTask(meterKey);
    release.release();
    blocker.waitForFinished();
    pool->setMaxThreadCount(threads);
    QVERIFY(waitReports(spy, 1));
    QCOMPARE(spy.at(0).at(2).toInt(), TaskResult::ended);
    QVERIFY2(sim->requests().isEmpty(), qPrintable(describeRequests(sim->requests())));

    // The abandon ended that task only: the next request reads in full.
    worker->modbusPageReadStart(meterKey, {{0x1000, 2, 3}, {0x1004, 2, 3}}, {ovriId("PASSWORD")});
    QVERIFY(waitReports(spy, 2));
    QCOMPARE(spy.at(1).at(2).toInt(), 0);
    QCOMPARE(sim->requests().size(), 2);
}

void TestRequestWorker::abandonDropsRequestsQueuedBehind_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("page left behind a page read") << false;
    QTest::newRow("stop behind a page read") << true;
}

void TestRequestWorker::abandonDropsRequestsQueuedBehind()
{
    QFETCH(bool, stop);
    QVERIFY(connectWorker());
    QVERIFY(sim->delayOn(400, 3, 0x1000));
    QSignalSpy spy(worker.get(), &RequestWorker::viewOperationFinished);
    const int baud = ovriId("RTU_BAUD");
    const QVector<ModbusValuePair> control{{ovriId("LOG123_READ_ALL"), "00010001"}, {ovriId("LOG123_READ_WINDOW"), ""}};
    bool queuedReturned = false;

    // A read of the page runs; a second request of it waits behind it; while that one
    // waits, the page is left (a read of the next page follows) or the read stopped.
    worker->modbusPageReadStart(key, {{0x1000, 2, 3}}, {baud});
    QTimer::singleShot(50, worker.get(), [&] {
        QTimer::singleShot(50, worker.get(), [&] {
            if (stop) {
                worker->modbusThreadPause(key);
                return;
            }
            worker->endWaitingTask(key);
            worker->modbusPageReadStart(key, {{0x1010, 1, 3}}, {});
        });
        if (stop)
            worker->modbusPageDataLogReadStart(key, control, {ovriId("LOG1_INTERVAL")}, 0, 3);
        else
            worker->modbusPageReadStart(key, {{0x1004, 2, 3}}, {baud});
        queuedReturned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(queuedReturned, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy() && spy.count() >= (stop ? 2 : 3), 15000);
    // The request queued before the abandon never went out; it is reported as ended, so
    // that nothing waits for it.
    QVector<SimRequest> expected{{3, 0x1000, 2, {}}};
    if (!stop)
        expected << SimRequest{3, 0x1010, 1, {}};
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), stop ? 2 : 3, 15000);
    QVERIFY2(sim->requests() == expected, qPrintable(describeRequests(sim->requests())));
    QVector<int> ended;
    for (int i = 0; i < spy.count(); ++i) {
        if (spy.at(i).at(2).toInt() == TaskResult::ended)
            ended << int(spy.at(i).at(0).value<ViewOperation>());
    }
    // A page left ends its running read as well.
    const QVector<int> endedWanted = stop ? QVector<int>{int(ViewReadDataLog)}
                                          : QVector<int>{int(ViewRead), int(ViewRead)};
    QCOMPARE(ended, endedWanted);
}

QTEST_GUILESS_MAIN(TestRequestWorker)
#include "tst_requestworker.moc"
