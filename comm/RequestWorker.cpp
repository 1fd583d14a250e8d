#include "comm/RequestWorker.h"

#include "comm/CommLogging.h"
#include "comm/MeterActivity.h"
#include "comm/ModbusAdapter.h"
#include "comm/TaskResult.h"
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
    task.activity = new MeterActivity;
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
        delete task.activity;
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
        if (task.watcher->isRunning() || task.adapter->runState() == ModbusAdapter::RunBusy || !task.queued.isEmpty())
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
    // No request waiting for its meter starts any more.
    if (on) {
        for (const SortString &key : meterKeys())
            dropQueued(key);
    }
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

bool RequestWorker::isMeterBusy(const MeterTask &task)
{
    // A stop request (3) counts as busy only while its task has not been reported ended; a
    // stale one is claimed over.
    return task.taskPending || task.watcher->isRunning() || task.adapter->runState() == ModbusAdapter::RunBusy;
}

QString RequestWorker::dropReason(const MeterTask &task, const QueuedRequest &request) const
{
    // A page's reads are not wanted once the user has left the page (or closed its tab), nor
    // a log read a stop ends once stopped. What the user asked for (a write, a clock, a save,
    // an event-log read, which runs to its end once asked for) still goes out.
    const ViewOperation operation = ViewOperation(request.operation);
    const bool endsOnLeave = operation == ViewRead || operation == ViewReadDataLog
        || operation == ViewReadDualSourceLog;
    const bool endsOnStop = operation == ViewReadDataLog || operation == ViewReadDualSourceLog;
    if (shuttingDown)
        return QStringLiteral("the program is closing");
    if (endsOnLeave && task.adapter->abandonCount() != request.abandons)
        return QStringLiteral("its page was left while it waited");
    if (endsOnStop && task.stopRequests != request.stops)
        return QStringLiteral("stopped while it waited");
    return QString();
}

void RequestWorker::submit(const SortString &key, ViewOperation operation, TaskStart start, const QString &tableFile)
{
    const auto it = meterTasks.find(key);
    if (it == meterTasks.end())
        return;
    QueuedRequest request;
    request.id = ++lastRequestId;
    request.operation = operation;
    request.start = std::move(start);
    request.abandons = it->adapter->abandonCount();
    request.stops = it->stopRequests;
    request.tableFile = tableFile;
    it->queued.append(request);
    it->activity->queue(request.id, operation);
    // At once when the meter is free and nothing was asked before it; otherwise once the
    // requests before it have ended: a request never waits in a loop of its own, so the
    // call that made it returns at once, and no later request overtakes it.
    startQueued(key);
}

void RequestWorker::startQueued(const SortString &key)
{
    for (;;) {
        const auto it = meterTasks.find(key);
        if (it == meterTasks.end() || it->queued.isEmpty() || isMeterBusy(*it))
            return;
        const QueuedRequest request = it->queued.takeFirst();
        const QString why = dropReason(*it, request);
        if (!why.isEmpty()) {
            qCDebug(lcComm).noquote() << "Request for" << key << "dropped:" << why;
            it->activity->leave(request.id);
            reportDropped(key, ViewOperation(request.operation));
            continue;
        }
        // A meter that is not connected keeps that state: its task fails at once.
        const int state = it->adapter->runState();
        if (state != ModbusAdapter::RunNotConnected)
            it->adapter->exchangeRunState(state, ModbusAdapter::RunBusy);
        it->lastOperation = request.operation;
        it->taskPending = it->resultWired;
        if (request.operation == ViewSaveExportFile)
            it->tableFile = request.tableFile;
        it->adapter->claimForTask();
        it->started.start();
        // A task whose end is never reported (a meter whose connect failed) is not waited for.
        it->runningId = it->resultWired ? request.id : 0;
        if (it->resultWired)
            it->activity->run(request.id);
        else
            it->activity->leave(request.id);
        const MeterTask task = *it;
        task.watcher->setFuture(request.start(task));
    }
}

void RequestWorker::reportDropped(const SortString &key, ViewOperation operation)
{
    // Reported as a request that nobody waits for any more, after the call that dropped it
    // has returned: the window that asked learns that it will not run.
    QMetaObject::invokeMethod(
        this, [this, key, operation] { emit viewOperationFinished(operation, key, TaskResult::ended); },
        Qt::QueuedConnection);
}

void RequestWorker::dropQueued(const SortString &key)
{
    const auto it = meterTasks.find(key);
    if (it == meterTasks.end())
        return;
    QVector<QueuedRequest> kept;
    for (const QueuedRequest &request : qAsConst(it->queued)) {
        const QString why = dropReason(*it, request);
        if (why.isEmpty()) {
            kept.append(request);
            continue;
        }
        qCDebug(lcComm).noquote() << "Request for" << key << "dropped:" << why;
        it->activity->leave(request.id);
        reportDropped(key, ViewOperation(request.operation));
    }
    it->queued = kept;
}

const MeterActivity *RequestWorker::activity(const SortString &key) const
{
    const auto it = meterTasks.constFind(key);
    return it == meterTasks.constEnd() ? nullptr : it->activity;
}

int RequestWorker::claimAdapter(ModbusAdapter *adapter, const int &state)
{
    // The handshake of a request that finds its meter free; a busy meter's requests wait in
    // its queue (submit), never here.
    for (auto it = meterTasks.cbegin(); it != meterTasks.cend(); ++it) {
        if (it->adapter != adapter)
            continue;
        if (!isMeterBusy(*it) && adapter->runState() != ModbusAdapter::RunNotConnected)
            adapter->setRunState(state);
        break;
    }
    return 0;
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
    // The request leaves the record before its result is handled: a wait that the result's
    // handling runs (a page built anew after an update) must not wait for it.
    if (it->runningId != 0)
        it->activity->leave(it->runningId);
    it->runningId = 0;
    // The next request starts once the result is handed on and the events run again, so a
    // wait inside the result's handling does not hold it back.
    QMetaObject::invokeMethod(
        this, [this, key] { startQueued(key); }, Qt::QueuedConnection);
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
    submit(key, ViewRead, [=](const MeterTask &t) {
        return QtConcurrent::run(t.adapter, &ModbusAdapter::readPage, t.meter, readVec, enumVec);
    });
}

void RequestWorker::modbusPageUpdateStart(const SortString &key, QVector<ModbusValuePair> updateVec)
{
    submit(key, ViewUpdate, [=](const MeterTask &t) {
        return QtConcurrent::run(t.adapter, &ModbusAdapter::updatePage, t.meter, updateVec);
    });
}

void RequestWorker::modbusPageClearStart(const SortString &key, QVector<ModbusValuePair> updateVec)
{
    submit(key, ViewClear, [=](const MeterTask &t) {
        return QtConcurrent::run(t.adapter, &ModbusAdapter::writeValues, t.meter, updateVec);
    });
}

void RequestWorker::modbusPageSetTimeStart(const SortString &key, QVector<ModbusValuePair> updateVec)
{
    submit(key, ViewSetTime, [=](const MeterTask &t) {
        return QtConcurrent::run(t.adapter, &ModbusAdapter::writeValues, t.meter, updateVec);
    });
}

void RequestWorker::modbusPageDataLogReadStart(const SortString &key, QVector<ModbusValuePair> updateVec,
                                               QVector<int> enumVec, const int &startNum, const int &readNum)
{
    submit(key, ViewReadDataLog, [=](const MeterTask &t) {
        return QtConcurrent::run(t.adapter, &ModbusAdapter::readDataLog, t.meter, updateVec, enumVec, startNum,
                                 readNum);
    });
}

void RequestWorker::modbusPageEventReadStart(const SortString &key, QVector<ModbusValuePair> updateVec,
                                             QVector<int> enumVec, const int &startNum, const int &readNum)
{
    submit(key, ViewReadEventLog, [=](const MeterTask &t) {
        return QtConcurrent::run(t.adapter, &ModbusAdapter::readEventLog, t.meter, updateVec, enumVec, startNum,
                                 readNum);
    });
}

void RequestWorker::modbusPageDualReadStart(const SortString &key, QVector<ModbusValuePair> updateVec,
                                            QVector<int> enumVec, const int &readNum)
{
    submit(key, ViewReadDualSourceLog, [=](const MeterTask &t) {
        return QtConcurrent::run(t.adapter, &ModbusAdapter::readDualLog, t.meter, updateVec, enumVec, readNum);
    });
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
    dropQueued(key);
}

void RequestWorker::endWaitingTask(const SortString &key)
{
    const auto it = meterTasks.constFind(key);
    if (it == meterTasks.constEnd())
        return;
    it->adapter->endWaitingTask();
    // The page's reads that wait for the meter go too, at once: no wait of its window waits
    // for a read that will never run.
    dropQueued(key);
}

void RequestWorker::generateTableFile(const SortString &key, QString fileName, QStringList headerList,
                                      QVector<QStringList> dataVec)
{
    const TableFileWriter writer = tableFileWriter();
    submit(
        key, ViewSaveExportFile,
        [=](const MeterTask &t) {
            if (!t.fileGenerator || !writer.generate) {
                qCDebug(lcComm).noquote() << "No CSV writer installed:" << fileName << "is not written";
                return QtConcurrent::run([] { return 1; });
            }
            return QtConcurrent::run([writer, generator = t.fileGenerator, fileName, headerList, dataVec] {
                return writer.generate(generator, fileName, headerList, dataVec);
            });
        },
        fileName);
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
