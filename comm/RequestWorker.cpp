#include "comm/RequestWorker.h"

#include "comm/CommLogging.h"
#include "comm/ModbusAdapter.h"
#include "config/AppSetting.h"
#include "discovery/MdnsAdapter.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"

#include <QEventLoop>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

namespace {

TableFileWriter &tableFileWriter()
{
    static TableFileWriter writer;
    return writer;
}

// A serial meter's task ends within a few of these once its line is handed over.
constexpr int handOverPollMs = 20;

} // namespace

void RequestWorker::setTableFileWriter(const TableFileWriter &writer) { tableFileWriter() = writer; }

RequestWorker::RequestWorker(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ViewOperation>("ViewOperation");
    qRegisterMetaType<SortString>("SortString");
    mdnsAdapter.reset(new MdnsAdapter);
    mdnsWatcher.reset(new QFutureWatcher<void>);
    connect(mdnsWatcher.get(), &QFutureWatcher<void>::finished, this, &RequestWorker::onMdnsScanDone);
    QThreadPool::globalInstance()->setMaxThreadCount(32);
}

RequestWorker::~RequestWorker()
{
    mdnsAdapter.reset();
    mdnsWatcher.reset();
    // Waits for running tasks, closes every meter's connection and frees the objects.
    reset();
}

// ---- connect requests ----

void RequestWorker::createMeterTask(const SortString &key, const IniSetting &setting)
{
    MeterTask task;
    task.meter = new Meter;
    task.adapter = new ModbusAdapter;
    if (tableFileWriter().create)
        task.fileGenerator = tableFileWriter().create();
    task.watcher = new QFutureWatcher<int>;
    task.watcher->setProperty("sortString", QVariant::fromValue(key));
    task.serial = setting.commonSetting.connectWay == 0;
    meterTasks.insert(key, task);
    MeterRegistry::instance()->insert(key, task.meter);
    task.watcher->setFuture(QtConcurrent::run(task.adapter, &ModbusAdapter::connectMeter, task.meter, setting));
}

void RequestWorker::addDevice(const QString &name, const SortString &key, const QString &address,
                              const IniSetting &setting, QMap<SortString, QString> &keptNames)
{
    // Of two devices with one key the first keeps it: a second task on the same
    // meter would leave the first one's objects running unowned.
    if (meterTasks.contains(key)) {
        qCDebug(lcComm).noquote() << "Device" << name << "skipped: key" << key << "is already in use";
        skipped.append(SkippedDevice{name, keptNames.value(key), address});
        return;
    }
    keptNames.insert(key, name);
    createMeterTask(key, setting);
}

void RequestWorker::connectMeterStart()
{
    reset();
    AppSetting *app = AppSetting::instance();
    QMap<QString, IniSetting> devices;
    if (app->customizeSetting().active != 0)
        devices = app->readCustomizeFile(app->customizeSetting().settingFile);
    else
        devices.insert(QStringLiteral("Meter1"), app->lastSetting());
    QMap<SortString, QString> keptNames;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const IniSetting &s = it.value();
        const QString com = QString::number(s.modbusRTUSetting.comNum);
        if (s.commonSetting.connectWay == 0)
            addDevice(it.key(), SortString(QStringLiteral("Com") + com), QStringLiteral("COM") + com, s, keptNames);
        else
            addDevice(it.key(), SortString(s.modbusTCPSetting.ipAddress),
                      QStringLiteral("the IP address ") + s.modbusTCPSetting.ipAddress, s, keptNames);
    }
}

void RequestWorker::connectMultipleMeterStart(QVector<QPair<QString, IniSetting>> customizeSettingMap)
{
    reset();
    QMap<SortString, QString> keptNames;
    for (const auto &device : qAsConst(customizeSettingMap)) {
        const IniSetting &s = device.second;
        const QString com = QString::number(s.modbusRTUSetting.comNum);
        const QString slave = QString::number(s.modbusRTUSetting.slaveAddress);
        if (s.commonSetting.connectWay == 0)
            addDevice(device.first, SortString(QStringLiteral("Com") + com + QStringLiteral("Slave") + slave),
                      QStringLiteral("COM") + com + QStringLiteral(" with slave address ") + slave, s, keptNames);
        else
            addDevice(device.first, SortString(s.modbusTCPSetting.ipAddress),
                      QStringLiteral("the IP address ") + s.modbusTCPSetting.ipAddress, s, keptNames);
    }
}

void RequestWorker::reset()
{
    for (auto it = meterTasks.begin(); it != meterTasks.end(); ++it) {
        MeterTask &task = it.value();
        // A task still running uses these objects: let it end before they go, without
        // waiting out a failed transfer nobody wants now.
        task.watcher->disconnect();
        task.adapter->endWaitingTask();
        task.watcher->waitForFinished();
        if (task.meter->connection().connected)
            ModbusAdapter::closeMeterConnection(task.meter);
        delete task.adapter;
        delete task.watcher;
        delete task.meter;
        delete task.fileGenerator;
    }
    meterTasks.clear();
    skipped.clear();
    if (MeterRegistry *registry = MeterRegistry::instance())
        registry->clear();
}

// ---- queries ----

QVector<SortString> RequestWorker::meterKeys() const { return meterTasks.keys().toVector(); }

bool RequestWorker::isTaskRunning(SortString key) const
{
    const auto it = meterTasks.constFind(key);
    const bool running = it != meterTasks.constEnd() && it->watcher->isRunning();
    qCDebug(lcComm).noquote() << key + (running ? QStringLiteral(" is Running") : QStringLiteral(" is not Running"));
    return running;
}

bool RequestWorker::isAnyTaskBusy() const
{
    for (const MeterTask &task : meterTasks) {
        if (task.watcher->isRunning() || task.adapter->runState() == ModbusAdapter::RunBusy)
            return true;
    }
    return false;
}

bool RequestWorker::isAnyTaskRunning() const
{
    for (const MeterTask &task : meterTasks) {
        if (task.watcher->isRunning())
            return true;
    }
    return false;
}

void RequestWorker::setShuttingDown(bool on)
{
    shuttingDown = on;
    for (const MeterTask &task : qAsConst(meterTasks))
        task.adapter->haltTransfers(on);
}

ConnectResult RequestWorker::connectResult(SortString key)
{
    ConnectResult result;
    const auto it = meterTasks.find(key);
    if (it == meterTasks.end())
        return result;
    it->watcher->waitForFinished();
    const QFuture<int> future = it->watcher->future();
    result.result = future.resultCount() > 0 ? future.result() : 1;
    result.setting = it->meter->setting();
    result.serialNumber = it->meter->serialNumber();
    result.modelDisplayName = it->meter->modelInfo().displayName;
    result.firmwareVersion = it->meter->firmwareVersion();
    it->watcher->disconnect();
    it->resultWired = false;
    if (it->meter->connection().connected) {
        connect(it->watcher, &QFutureWatcher<int>::finished, this, &RequestWorker::onOperationFinished);
        it->resultWired = true;
    }
    return result;
}

// ---- the run-state handshake ----

void RequestWorker::waitMs(const int &ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RequestWorker::claimMeter(const SortString &key, ViewOperation operation, MeterTask &task)
{
    const auto asked = meterTasks.constFind(key);
    if (asked == meterTasks.constEnd())
        return false;
    // A request waits here, in this wait's event loop, while its meter is busy. Its page
    // may be left (or its tab closed) meanwhile: the abandon that ends the running task
    // drops the request too, before it sends anything. A stop does the same for a waiting
    // read that a stop ends. An event-log read, once asked for, runs to its end: its page
    // shows its records until they are all in.
    const ModbusAdapter *askedAdapter = asked->adapter;
    const int abandons = askedAdapter->abandonCount();
    const int stops = asked->stopRequests;
    const bool endsOnStop = operation == ViewReadDataLog || operation == ViewReadDualSourceLog;
    const bool endsOnLeave = operation != ViewReadEventLog;
    for (;;) {
        // Also after a wait: the program may have begun to shut down inside it.
        if (shuttingDown) {
            qCDebug(lcComm).noquote() << "Request for" << key << "dropped: the program is closing";
            return false;
        }
        auto it = meterTasks.find(key);
        if (it == meterTasks.end())
            return false;
        if (it->adapter != askedAdapter || (endsOnLeave && it->adapter->abandonCount() != abandons)) {
            qCDebug(lcComm).noquote() << "Request for" << key << "dropped: its page was left while it waited";
            return false;
        }
        if (endsOnStop && it->stopRequests != stops) {
            qCDebug(lcComm).noquote() << "Request for" << key << "dropped: stopped while it waited";
            return false;
        }
        // Read the state again after every wait: another request may have claimed the
        // meter inside this wait's event loop. A stop request (3) counts as busy only while
        // its task has not been reported ended; a stale one is claimed over.
        const int state = it->adapter->runState();
        const bool busy = it->taskPending || it->watcher->isRunning() || state == ModbusAdapter::RunBusy;
        if (!busy) {
            // A meter that is not connected keeps that state: its task fails at once.
            if (state != ModbusAdapter::RunNotConnected)
                it->adapter->exchangeRunState(state, ModbusAdapter::RunBusy);
            it->lastOperation = operation;
            it->taskPending = it->resultWired;
            it->adapter->claimForTask();
            it->started.start();
            task = *it;
            return true;
        }
        waitMs(busyWaitStepMs);
    }
}

int RequestWorker::claimAdapter(ModbusAdapter *adapter, const int &state)
{
    for (auto it = meterTasks.cbegin(); it != meterTasks.cend(); ++it) {
        if (it->adapter != adapter)
            continue;
        MeterTask task;
        const SortString key = it.key();
        if (claimMeter(key, ViewOperation(it->lastOperation), task) && state != ModbusAdapter::RunBusy)
            adapter->setRunState(state);
        break;
    }
    return 0;
}

void RequestWorker::startTask(const SortString &key, const MeterTask &task, const QFuture<int> &future)
{
    Q_UNUSED(key)
    task.watcher->setFuture(future);
}

void RequestWorker::onOperationFinished()
{
    auto *watcher = dynamic_cast<QFutureWatcher<int> *>(sender());
    if (!watcher)
        return;
    const SortString key = watcher->property("sortString").value<SortString>();
    const auto it = meterTasks.find(key);
    // Only a request's task is reported: the watcher was wired after the connect task,
    // whose own finished signal may still be under way.
    if (it == meterTasks.end() || !it->taskPending)
        return;
    // From this task's own start: a request that waited for the meter counts from when it ran.
    qCDebug(lcComm).noquote().nospace() << "It takes : " << it->started.elapsed() << " ms!";
    if (it->adapter->runState() != ModbusAdapter::RunNotConnected)
        it->adapter->setRunState(ModbusAdapter::RunIdle);
    it->taskPending = false;
    const QFuture<int> future = watcher->future();
    const int ret = future.resultCount() > 0 ? future.result() : 1;
    const ViewOperation operation = ViewOperation(it->lastOperation);
    const QString tableFile = it->tableFile;
    emit viewOperationFinished(operation, key, ret);
    if (operation == ViewSaveExportFile)
        emit tableFileSaveFinished(key, tableFile, ret);
}

// ---- Modbus and CSV requests ----

void RequestWorker::modbusPageReadStart(const SortString &key, QVector<PageReadInfo> readVec, QVector<int> enumVec)
{
    MeterTask t;
    if (claimMeter(key, ViewRead, t))
        startTask(key, t, QtConcurrent::run(t.adapter, &ModbusAdapter::readPage, t.meter, readVec, enumVec));
}

void RequestWorker::modbusPageUpdateStart(const SortString &key, QVector<ModbusValuePair> updateVec)
{
    MeterTask t;
    if (claimMeter(key, ViewUpdate, t))
        startTask(key, t, QtConcurrent::run(t.adapter, &ModbusAdapter::updatePage, t.meter, updateVec));
}

void RequestWorker::modbusPageClearStart(const SortString &key, QVector<ModbusValuePair> updateVec)
{
    MeterTask t;
    if (claimMeter(key, ViewClear, t))
        startTask(key, t, QtConcurrent::run(t.adapter, &ModbusAdapter::writeValues, t.meter, updateVec));
}

void RequestWorker::modbusPageSetTimeStart(const SortString &key, QVector<ModbusValuePair> updateVec)
{
    MeterTask t;
    if (claimMeter(key, ViewSetTime, t))
        startTask(key, t, QtConcurrent::run(t.adapter, &ModbusAdapter::writeValues, t.meter, updateVec));
}

void RequestWorker::modbusPageDataLogReadStart(const SortString &key, QVector<ModbusValuePair> updateVec,
                                               QVector<int> enumVec, const int &startNum, const int &readNum)
{
    MeterTask t;
    if (claimMeter(key, ViewReadDataLog, t))
        startTask(
            key, t,
            QtConcurrent::run(t.adapter, &ModbusAdapter::readDataLog, t.meter, updateVec, enumVec, startNum, readNum));
}

void RequestWorker::modbusPageEventReadStart(const SortString &key, QVector<ModbusValuePair> updateVec,
                                             QVector<int> enumVec, const int &startNum, const int &readNum)
{
    MeterTask t;
    if (claimMeter(key, ViewReadEventLog, t))
        startTask(
            key, t,
            QtConcurrent::run(t.adapter, &ModbusAdapter::readEventLog, t.meter, updateVec, enumVec, startNum, readNum));
}

void RequestWorker::modbusPageDualReadStart(const SortString &key, QVector<ModbusValuePair> updateVec,
                                            QVector<int> enumVec, const int &readNum)
{
    MeterTask t;
    if (claimMeter(key, ViewReadDualSourceLog, t))
        startTask(key, t,
                  QtConcurrent::run(t.adapter, &ModbusAdapter::readDualLog, t.meter, updateVec, enumVec, readNum));
}

void RequestWorker::modbusConfigDownloadStart(QVector<QString> toDoVec, QString description)
{
    Q_UNUSED(toDoVec)
    Q_UNUSED(description)
}

void RequestWorker::modbusConfigUploadStart(QVector<QString> toDoVec, QVector<QString> uploadPageVec)
{
    Q_UNUSED(toDoVec)
    Q_UNUSED(uploadPageVec)
}

void RequestWorker::modbusThreadPause(const SortString &key)
{
    const auto it = meterTasks.find(key);
    if (it == meterTasks.end())
        return;
    ++it->stopRequests;
    it->adapter->setRunState(ModbusAdapter::RunStopRequested);
}

void RequestWorker::endWaitingTask(const SortString &key)
{
    const auto it = meterTasks.constFind(key);
    if (it != meterTasks.constEnd())
        it->adapter->endWaitingTask();
}

void RequestWorker::generateTableFile(const SortString &key, QString fileName, QStringList headerList,
                                      QVector<QStringList> dataVec)
{
    MeterTask t;
    if (!claimMeter(key, ViewSaveExportFile, t))
        return;
    // The save that waited longest need not be the first to get the meter: a save asked for
    // inside another's wait claims it first. Its result names its own file.
    meterTasks[key].tableFile = fileName;
    const TableFileWriter writer = tableFileWriter();
    if (!t.fileGenerator || !writer.generate) {
        qCDebug(lcComm).noquote() << "No CSV writer installed:" << fileName << "is not written";
        startTask(key, t, QtConcurrent::run([] { return 1; }));
        return;
    }
    startTask(key, t, QtConcurrent::run([writer, generator = t.fileGenerator, fileName, headerList, dataVec] {
                  return writer.generate(generator, fileName, headerList, dataVec);
              }));
}

// ---- serial lines for the firmware update ----

void RequestWorker::handSerialPortsToBootLoader()
{
    // Every serial meter gives up its port for the boot loader, whatever port it is on;
    // TCP meters stay connected. The request a meter runs ends first, but at once: it
    // waits neither for the reply on its way nor out a failure, and sends nothing more.
    // Closing the context under it would pull the connection from a running task.
    // A meter still connecting has no connection record yet: its task tells its line.
    const QVector<SortString> serialKeys = serialMeterKeys();
    for (const SortString &key : serialKeys) {
        const auto task = meterTasks.constFind(key);
        if (task != meterTasks.constEnd()) {
            task->adapter->handOverLine(true);
            task->adapter->endWaitingTask();
        }
    }
    for (const SortString &key : qAsConst(serialKeys)) {
        while (meterTasks.contains(key) && meterTasks.value(key).watcher->isRunning())
            waitMs(handOverPollMs);
        // Also gives up the process's claim on the port, so that the boot loader may
        // open the very port the meter was read on. What the meter still sends is
        // dropped as the boot loader's port opens.
        ModbusAdapter::closeMeterConnection(MeterRegistry::instance()->meter(key));
        const auto task = meterTasks.constFind(key);
        if (task != meterTasks.constEnd())
            task->adapter->handOverLine(false);
    }
}

QVector<SortString> RequestWorker::serialMeterKeys() const
{
    QVector<SortString> serialKeys;
    for (const SortString &key : meterKeys()) {
        const Meter *meter = MeterRegistry::instance()->meter(key);
        const auto task = meterTasks.constFind(key);
        const bool connecting = task != meterTasks.constEnd() && task->serial && task->watcher->isRunning();
        if (meter && (meter->connection().comNumber != 0 || connecting))
            serialKeys.append(key);
    }
    return serialKeys;
}

// ---- LAN scan ----

void RequestWorker::mdnsScanStart()
{
    // One scan at a time: the adapter's lists belong to the scan under way.
    if (mdnsWatcher->isRunning())
        return;
    mdnsFuture = QtConcurrent::run(mdnsAdapter.get(), &MdnsAdapter::scan);
    mdnsWatcher->setFuture(mdnsFuture);
}

void RequestWorker::onMdnsScanDone() { emit mdnsScanFinished(mdnsAdapter->ipList(), mdnsAdapter->nameList()); }

QVector<SortString> RequestWorker::filterKeysByPrefix(const int &selector, QVector<SortString> keys,
                                                      QVector<SortString> tags)
{
    QVector<SortString> filtered;
    if (selector < 0 || selector > 3)
        return filtered;
    for (int i = 0; i < keys.size() && i < tags.size(); ++i) {
        if (tags.at(i).startsWith(QLatin1String("AN")))
            filtered.append(keys.at(i));
    }
    return filtered;
}
