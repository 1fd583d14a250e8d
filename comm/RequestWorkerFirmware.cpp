// The worker's firmware-update, COM-port and LAN-scan tasks.
#include "comm/RequestWorker.h"

#include "comm/CommLogging.h"
#include "comm/ModbusAdapter.h"
#include "discovery/MdnsAdapter.h"
#include "firmware/BootConnectResult.h"
#include "firmware/BootTiming.h"
#include "firmware/ComAdapter.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// On a port's watcher: its write was started. Set in the GUI thread and read
// by the progress task, both under the worker's boot-task mutex.
const char writingProperty[] = "bootWriting";

// The workers whose progress task reports (one task per worker). A task takes
// itself out under its worker's boot-task mutex when no port is being written,
// so a write started after that decision starts a new task.
struct ActiveProgress
{
    QMutex mutex;
    QSet<const void *> workers;

    bool contains(const void *worker)
    {
        QMutexLocker lock(&mutex);
        return workers.contains(worker);
    }
    void set(const void *worker, bool active)
    {
        QMutexLocker lock(&mutex);
        if (active)
            workers.insert(worker);
        else
            workers.remove(worker);
    }
};

ActiveProgress &activeProgress()
{
    static ActiveProgress active;
    return active;
}

void sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(unsigned(ms));
}

} // namespace

void RequestWorker::bootFirmwareConnectStart(QVector<int> toDoVec, QString filePath, int phase)
{
    // Every serial meter gives up its port for the boot loader, whatever port
    // it is on; TCP meters stay connected. A request still running on a
    // meter's context finishes first: closing the context under it would pull
    // the connection from a running task.
    for (const SortString &key : meterKeys()) {
        Meter *meter = MeterRegistry::instance()->meter(key);
        if (!meter || meter->connection().comNumber == 0)
            continue;
        while (meterTasks.contains(key) && meterTasks.value(key).watcher->isRunning())
            waitMs(busyWaitStepMs);
        // Also gives up the process's claim on the port, so that the boot
        // loader may open the very port the meter was read on.
        ModbusAdapter::closeMeterConnection(meter);
    }

    const int staggerMs = bootTiming().connectStaggerMs;
    for (int i = 0; i < toDoVec.size(); ++i) {
        const int comNum = toDoVec.at(i);
        dropQueuedBootConnect(comNum);
        QMutexLocker lock(&bootTasksMutex);
        const auto previous = bootTasks.constFind(comNum);
        if (previous != bootTasks.constEnd()) {
            // A port whose write runs keeps its adapter: it cannot be taken from
            // under its task. Nor can a written port before its result has been
            // handled, which frees the adapter.
            if (previous->watcher->property(writingProperty).toBool()) {
                lock.unlock();
                qCDebug(lcComm).noquote() << "Com " + QString::number(comNum) + " is still busy!";
                emit meterUpdateConnectFinished(phase, comNum, BootConnectFailed);
                continue;
            }
            // An earlier Connect's connect still runs on the port: this one
            // follows it, so that its result is what this Connect found.
            if (previous->watcher->isRunning()) {
                lock.unlock();
                queueBootConnect(comNum, filePath, phase, i * staggerMs);
                continue;
            }
            // An earlier connect that was never written: its adapter may still
            // hold the port open, so it goes before the new one opens it.
            delete previous->comAdapter;
            delete previous->watcher;
            bootTasks.remove(comNum);
        }
        lock.unlock();
        startBootConnect(comNum, filePath, phase, i * staggerMs);
    }
}

void RequestWorker::startBootConnect(int comNum, const QString &filePath, int phase, int delayMs)
{
    QMutexLocker lock(&bootTasksMutex);
    BootTask task;
    task.comAdapter = new ComAdapter;
    task.watcher = new QFutureWatcher<int>;
    task.phase = phase;
    connect(task.watcher, &QFutureWatcher<int>::finished, this, [this, comNum] { onBootTaskEnded(comNum); });
    ComAdapter *adapter = task.comAdapter;
    task.future = QtConcurrent::run([this, adapter, comNum, filePath, delayMs, phase] {
        return bootConnectTask(adapter, comNum, filePath, delayMs, phase);
    });
    task.watcher->setFuture(task.future);
    bootTasks.insert(comNum, task);
}

void RequestWorker::queueBootConnect(int comNum, const QString &filePath, int phase, int delayMs)
{
    dropQueuedBootConnect(comNum);
    qCDebug(lcComm).noquote() << "Com " + QString::number(comNum) + " waits for its earlier connect to end";
    QueuedBootConnect queued;
    queued.filePath = filePath;
    queued.phase = phase;
    queued.start = QDeadlineTimer(delayMs);
    queuedBootConnects.insert(comNum, queued);
}

void RequestWorker::dropQueuedBootConnect(int comNum)
{
    const auto it = queuedBootConnects.find(comNum);
    if (it == queuedBootConnects.end())
        return;
    const int phase = it->phase;
    queuedBootConnects.erase(it);
    emit meterUpdateConnectFinished(phase, comNum, BootConnectFailed);
}

void RequestWorker::onBootTaskEnded(int comNum)
{
    const auto queued = queuedBootConnects.find(comNum);
    if (queued == queuedBootConnects.end())
        return;
    {
        QMutexLocker lock(&bootTasksMutex);
        const auto it = bootTasks.find(comNum);
        if (it != bootTasks.end()) {
            if (it->watcher->isRunning())
                return;
            // The earlier connect's adapter may hold the port open: it goes
            // before the new one opens it. Its watcher is the sender.
            delete it->comAdapter;
            it->watcher->deleteLater();
            bootTasks.erase(it);
        }
    }
    const QueuedBootConnect next = queued.value();
    queuedBootConnects.erase(queued);
    startBootConnect(comNum, next.filePath, next.phase, int(std::max<qint64>(0, next.start.remainingTime())));
}

int RequestWorker::bootConnectTask(ComAdapter *adapter, const int &comNum, const QString &filePath, const int &delayMs,
                                   const int &phase)
{
    sleepMs(delayMs);
    int result = BootConnectFailed;
    for (int attempt = 0; attempt < 3 && result != 0; ++attempt) {
        // First as a meter already in its boot loader, then by asking it in.
        result = adapter->bootConnect(comNum, filePath);
        if (result != 0 && !adapter->fileRefused()) {
            result = adapter->enterBootMode(comNum, filePath);
            if (result == 0)
                result = adapter->bootHandshake(comNum);
        }
        if (result == 0) {
            const BinInfo file = adapter->binInfo();
            const BootDeviceInfo device = adapter->deviceInfo();
            emit sendBinInfo(phase, file.model, file.hardVer);
            emit sendDeviceInfo(phase, device.comNum, device.model, device.hardVer, device.softVer);
        } else {
            adapter->closePort(comNum);
            // Another attempt would load the same file again.
            if (adapter->fileRefused()) {
                result = BootFileRefused;
                break;
            }
        }
    }
    emit meterUpdateConnectFinished(phase, comNum, result);
    return result;
}

void RequestWorker::endBootConnectPhase(int phase)
{
    for (auto it = queuedBootConnects.begin(); it != queuedBootConnects.end();) {
        if (it->phase == phase)
            it = queuedBootConnects.erase(it);
        else
            ++it;
    }
}

void RequestWorker::bootFirmwareWriteStart(QVector<int> toDoVec, int phase)
{
    QMutexLocker lock(&bootTasksMutex);
    bool started = false;
    for (const int comNum : toDoVec) {
        const auto it = bootTasks.find(comNum);
        const bool ours = it != bootTasks.end() && it->phase == phase;
        // One write per port at a time: a second Proceed while it runs starts
        // nothing, and the running write's result answers it.
        if (ours && it->watcher->property(writingProperty).toBool())
            continue;
        // Only the boot-loader connection that this Connect made is written; a
        // port a later Connect waits for is that Connect's.
        const bool writable = ours && !queuedBootConnects.contains(comNum)
            && !(it->future.isFinished() && it->future.result() != BootConnected);
        if (!writable) {
            qCDebug(lcComm).noquote() << "Com " + QString::number(comNum) + " is not connected for this write!";
            refuseBootWrite(phase, comNum);
            continue;
        }
        it->watcher->setProperty(writingProperty, true);
        ComAdapter *adapter = it->comAdapter;
        const QFuture<int> connectTask = it->future;
        it->watcher->setFuture(QtConcurrent::run([this, adapter, comNum, connectTask, phase] {
            return bootWriteTask(adapter, comNum, connectTask, phase);
        }));
        started = true;
    }
    // One progress task reports every port being written; a running one picks
    // up the new ports on its next pass.
    if (started && !activeProgress().contains(this)) {
        activeProgress().set(this, true);
        progressFuture = QtConcurrent::run(this, &RequestWorker::bootProgressTask);
        progressWatcher->setFuture(progressFuture);
    }
}

void RequestWorker::refuseBootWrite(int phase, int comNum)
{
    // Reported from the event loop, as a write's result always is, never from
    // inside the request.
    QTimer::singleShot(0, this, [this, phase, comNum] { emit meterWriteFinished(phase, comNum, 1); });
}

int RequestWorker::bootWriteTask(ComAdapter *adapter, int comNum, QFuture<int> connectTask, int phase)
{
    // The write goes out on the connection its Connect made, once that has been
    // made: a connect still ending when Proceed came is waited for.
    connectTask.waitForFinished();
    int result = 1;
    if (connectTask.result() == BootConnected)
        result = adapter->writeFirmware(comNum);
    if (result != 0)
        adapter->closePort(comNum);
    // The result is handled in the GUI thread after a fixed delay. The timer is
    // armed there: a pool thread runs no event loop to time it.
    const int delay = bootTiming().writeResultDelayMs;
    // (A written port's entry stays until then: no connect replaces it.)
    QMetaObject::invokeMethod(
        this,
        [this, comNum, result, delay, phase] {
            QTimer::singleShot(delay, this, [this, comNum, result, phase] { onBootWriteDone(comNum, result, phase); });
        },
        Qt::QueuedConnection);
    return result;
}

void RequestWorker::bootProgressTask()
{
    QSet<int> reportedRunning;
    for (;;) {
        {
            QMutexLocker lock(&bootTasksMutex);
            QSet<int> running;
            for (auto it = bootTasks.constBegin(); it != bootTasks.constEnd(); ++it) {
                if (!it->watcher->property(writingProperty).toBool())
                    continue;
                const bool writing = it->watcher->isRunning();
                // A write that ended since the last pass is reported once more,
                // so its row shows where it stopped.
                if (writing || reportedRunning.contains(it.key()))
                    emit sendUpdateStatus(it->phase, it.key(), it->comAdapter->progress());
                if (writing)
                    running.insert(it.key());
            }
            reportedRunning = running;
            if (running.isEmpty()) {
                activeProgress().set(this, false);
                return;
            }
        }
        sleepMs(bootTiming().progressPollMs);
    }
}

void RequestWorker::onBootWriteDone(int comNum, int result, int phase)
{
    qCDebug(lcComm).noquote() << "Current comNum is : " + QString::number(comNum);
    {
        QMutexLocker lock(&bootTasksMutex);
        const auto it = bootTasks.find(comNum);
        if (it != bootTasks.end()) {
            delete it->comAdapter;
            delete it->watcher;
            bootTasks.erase(it);
        }
    }
    QThread::msleep(unsigned(bootTiming().writeResultSleepMs));
    emit meterWriteFinished(phase, comNum, result);
}

QVector<FirmwareUpdateState> RequestWorker::firmwareUpdatesInProgress() const
{
    QVector<FirmwareUpdateState> updates;
    QMutexLocker lock(&bootTasksMutex);
    for (auto it = bootTasks.constBegin(); it != bootTasks.constEnd(); ++it) {
        // A connect held for the port follows the one that runs on it.
        if (!it->watcher->isRunning() && !queuedBootConnects.contains(it.key()))
            continue;
        FirmwareUpdateState state;
        state.comNum = it.key();
        state.progress = it->comAdapter->progress();
        if (!it->watcher->property(writingProperty).toBool())
            state.stage = FirmwareUpdateState::EnteringBootLoader;
        else
            state.stage = state.progress > 0 ? FirmwareUpdateState::Writing : FirmwareUpdateState::Erasing;
        updates.append(state);
    }
    return updates;
}

QVector<int> RequestWorker::scanComPorts()
{
    const QVector<int> ports = comAdapter->availablePorts();
    emit comScanFinished(ports);
    return ports;
}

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
