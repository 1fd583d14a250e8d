/*
 * Keeps one set of heap objects per device key and runs each meter's work on the global thread
 * pool. A connect request first clears the old set through reset, then addDevice gives each new
 * key its task, and createMeterTask starts the connect at once. connectResult must follow for a
 * key: it waits for that connect and wires the watcher to onOperationFinished, which later
 * requests rely on. Those requests go through submit as functions that start the work when the
 * meter is free. The LAN scan runs beside this with its own adapter and watcher.
 */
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
    // Built at first use and shared by all workers of the process.
    static TableFileWriter writer;
    return writer;
}

} // namespace

// A save takes generate from the writer installed at that moment, but its generator was made by
// the create installed at connect time. Replacing the writer in between would pair one writer's
// generate with another's generator.
void RequestWorker::setTableFileWriter(const TableFileWriter &writer) { tableFileWriter() = writer; }

RequestWorker::RequestWorker(QObject *parent) : QObject(parent)
{
    // Qt can carry these types through queued signals and look them up by name only once they are
    // registered.
    qRegisterMetaType<ViewOperation>("ViewOperation");
    qRegisterMetaType<SortString>("SortString");
    mdnsAdapter.reset(new MdnsAdapter);
    mdnsWatcher.reset(new QFutureWatcher<void>);
    connect(mdnsWatcher.get(), &QFutureWatcher<void>::finished, this, &RequestWorker::onMdnsScanDone);
    // The limit holds for the whole process: a meter's task keeps its thread while it waits on the
    // wire, and tasks beyond 32 at once wait for a free one.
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
    // The watcher carries its key, so a slot can tell from the sender alone which meter has ended
    // its task.
    task.watcher->setProperty("sortString", QVariant::fromValue(key));
    task.activity = new MeterActivity;
    task.serial = setting.commonSetting.connectWay == 0;
    // The map stores a copy, but both copies point to the same objects, so the future set below
    // through the local task reaches the stored one too.
    meterTasks.insert(key, task);
    MeterRegistry::instance()->insert(key, task.meter);
    // No slot listens to the watcher yet, so the connect's end is not reported from here;
    // connectResult fetches it.
    task.watcher->setFuture(QtConcurrent::run(task.adapter, &ModbusAdapter::connectMeter, task.meter, setting));
}

void RequestWorker::addDevice(const QString &name, const SortString &key, const QString &address,
                              const IniSetting &setting, QMap<SortString, QString> &keptNames)
{
    // Of two devices with one key the first keeps it: a second task on the same
    // meter would leave the first one's objects running unowned.
    if (meterTasks.contains(key)) {
        qCDebug(lcComm).noquote() << "Device" << name << "skipped: key" << key << "is already in use";
        // The entry names both the skipped device and the one that holds the key, which is why
        // keptNames is filled as the tasks are made.
        skipped.append(SkippedDevice{name, keptNames.value(key), address});
        return;
    }
    keptNames.insert(key, name);
    createMeterTask(key, setting);
}

void RequestWorker::connectMeterStart()
{
    // The old meters must close first, since a new connect may want the same port or address.
    reset();
    AppSetting *app = AppSetting::instance();
    QMap<QString, IniSetting> devices;
    if (app->customizeSetting().active != 0)
        devices = app->readCustomizeFile(app->customizeSetting().settingFile);
    else
        devices.insert(QStringLiteral("Meter1"), app->lastSetting());
    QMap<SortString, QString> keptNames;
    // The map runs in ascending order of names, so of devices "A" and "B" that share a key, "A" is
    // connected and "B" skipped.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const IniSetting &s = it.value();
        const QString com = QString::number(s.modbusRTUSetting.comNum);
        // The port alone makes the key here: two devices on port 3 both get "Com3", whatever their
        // slave addresses, and only the first is connected.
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
    // Here the caller's order decides which of two devices with one key is kept.
    for (const auto &device : qAsConst(customizeSettingMap)) {
        const IniSetting &s = device.second;
        const QString com = QString::number(s.modbusRTUSetting.comNum);
        const QString slave = QString::number(s.modbusRTUSetting.slaveAddress);
        // The slave address is part of the key, so slaves 1 and 2 on port 3 become "Com3Slave1"
        // and "Com3Slave2" and each gets a task. TCP devices are still told apart by IP address
        // alone.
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
    // Blocks the calling thread until each meter's task has ended. The watcher is disconnected
    // first, so that no late finished signal reaches a slot after its meter is gone.
    for (auto it = meterTasks.begin(); it != meterTasks.end(); ++it) {
        MeterTask &task = it.value();
        // A task still running uses these objects: let it end before they go, without
        // waiting out a failed transfer nobody wants now.
        task.watcher->disconnect();
        task.adapter->endWaitingTask();
        task.watcher->waitForFinished();
        // Asked only after the wait, because a connect that was still running may have opened the
        // connection meanwhile.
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
    // The registry still holds pointers to the meters just deleted, so it has to be emptied before
    // the next lookup.
    if (MeterRegistry *registry = MeterRegistry::instance())
        registry->clear();
}

// ---- queries ----

QVector<SortString> RequestWorker::meterKeys() const { return meterTasks.keys().toVector(); }

bool RequestWorker::isTaskRunning(SortString key) const
{
    // An unknown key counts as not running, and so does a meter that only has requests queued.
    const auto it = meterTasks.constFind(key);
    const bool running = it != meterTasks.constEnd() && it->watcher->isRunning();
    qCDebug(lcComm).noquote() << key + (running ? QStringLiteral(" is Running") : QStringLiteral(" is not Running"));
    return running;
}

bool RequestWorker::isAnyTaskBusy() const
{
    for (const MeterTask &task : meterTasks) {
        // Wider than isAnyTaskRunning: a meter whose task has ended still counts while its adapter
        // is marked busy or a request waits in its queue.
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
    // Set before the queues are dropped, because dropQueued removes only requests that are no
    // longer wanted, and the shutdown is what makes them so.
    shuttingDown = on;
    for (const MeterTask &task : qAsConst(meterTasks))
        task.adapter->haltTransfers(on);
    // No request waiting for its meter starts any more.
    if (on) {
        // meterKeys returns a copy, so the loop stays valid even if a slot that hears of a dropped
        // request changes the tasks.
        for (const SortString &key : meterKeys())
            dropQueued(key);
    }
}

ConnectResult RequestWorker::connectResult(SortString key)
{
    ConnectResult result;
    const auto it = meterTasks.find(key);
    // An unknown key gets the default result without any wait.
    if (it == meterTasks.end())
        return result;
    // Blocks the caller until the connect has ended; the meter's fields read below are filled by
    // that task and must not be read earlier.
    it->watcher->waitForFinished();
    const QFuture<int> future = it->watcher->future();
    // A future can end without a result, for instance when cancelled, and result() needs one to be
    // there; such an end counts as 1.
    result.result = future.resultCount() > 0 ? future.result() : 1;
    result.setting = it->meter->setting();
    result.serialNumber = it->meter->serialNumber();
    result.modelDisplayName = it->meter->modelInfo().displayName;
    result.firmwareVersion = it->meter->firmwareVersion();
    // Old connections go first, so a second call for the same key does not make
    // onOperationFinished run twice per request. Only a connected meter is wired again, and
    // resultWired records which case holds.
    it->watcher->disconnect();
    it->resultWired = false;
    if (it->meter->connection().connected) {
        connect(it->watcher, &QFutureWatcher<int>::finished, this, &RequestWorker::onOperationFinished);
        it->resultWired = true;
    }
    return result;
}

// ---- Modbus and CSV requests ----

void RequestWorker::modbusPageReadStart(const SortString &key, QVector<PageReadInfo> readVec, QVector<int> enumVec)
{
    // The request may wait in the meter's queue long after this call returns, so the lambda copies
    // its arguments. The task is passed in at the start, and only the adapter call itself runs on
    // the pool.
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
    // Clearing and setting the time run the same writeValues; the operation given to submit is
    // what tells their ends apart.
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
    // startNum and readNum are references, but the capture copies the numbers, so the caller's
    // variables may be gone when the read starts.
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
    // The stop is marked on the task and its adapter before dropQueued looks for requests that are
    // no longer wanted. Nothing here waits for the running task to end.
    ++it->stopRequests;
    it->adapter->setRunState(ModbusAdapter::RunStopRequested);
    dropQueued(key);
}

void RequestWorker::endWaitingTask(const SortString &key)
{
    // Unlike modbusThreadPause, this counts no stop and sets no run state itself.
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
    // Copied now, so a save that waits in the queue uses the writer installed when it was asked
    // for.
    const TableFileWriter writer = tableFileWriter();
    submit(
        key, ViewSaveExportFile,
        [=](const MeterTask &t) {
            // Even with nothing to write, a task runs and returns 1, so the request ends the same
            // way as a save that ran.
            if (!t.fileGenerator || !writer.generate) {
                qCDebug(lcComm).noquote() << "No CSV writer installed:" << fileName << "is not written";
                return QtConcurrent::run([] { return 1; });
            }
            // Captures the generator pointer and not t, which is only a reference for the length
            // of this call. The generator outlives the save because reset waits for the watcher
            // before deleting it.
            return QtConcurrent::run([writer, generator = t.fileGenerator, fileName, headerList, dataVec] {
                return writer.generate(generator, fileName, headerList, dataVec);
            });
        },
        fileName);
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

// Runs after the scan's future has finished, so the lists are no longer being filled when they are
// read.
void RequestWorker::onMdnsScanDone() { emit mdnsScanFinished(mdnsAdapter->ipList(), mdnsAdapter->nameList()); }

QVector<SortString> RequestWorker::filterKeysByPrefix(const int &selector, QVector<SortString> keys,
                                                      QVector<SortString> tags)
{
    QVector<SortString> filtered;
    if (selector < 0 || selector > 3)
        return filtered;
    // Keys and tags are paired by index and the shorter list ends the loop: three keys with the
    // tags "AN1" and "B2" give the first key only. The prefix test is case-sensitive.
    for (int i = 0; i < keys.size() && i < tags.size(); ++i) {
        if (tags.at(i).startsWith(QLatin1String("AN")))
            filtered.append(keys.at(i));
    }
    return filtered;
}
