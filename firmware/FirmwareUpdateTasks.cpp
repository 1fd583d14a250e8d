#include "firmware/FirmwareUpdateTasks.h"

#include "firmware/FirmwareLogging.h"
#include "firmware/BootConnectResult.h"
#include "firmware/BootTiming.h"
#include "firmware/ComAdapter.h"
#include "firmware/ConnectEnd.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// On a port's watcher: its write was started. Set in the GUI thread and read
// by the progress task, both under the boot-task mutex.
const char writingProperty[] = "bootWriting";

// The task objects whose progress task reports (one progress task per object). A
// task takes itself out under its object's boot-task mutex when no port is being
// written, so a write started after that decision starts a new task.
struct ActiveProgress
{
    QMutex mutex;
    QSet<const void *> owners;

    bool contains(const void *owner)
    {
        QMutexLocker lock(&mutex);
        return owners.contains(owner);
    }
    void set(const void *owner, bool active)
    {
        QMutexLocker lock(&mutex);
        if (active)
            owners.insert(owner);
        else
            owners.remove(owner);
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

// Sleeps ms, unless ended says stop first (asked every 20 ms): whether it slept it all.
bool sleepUnlessEnded(int ms, const ConnectEnd &ended)
{
    QDeadlineTimer deadline(ms > 0 ? ms : 0);
    while (!ended.isEnded()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return true;
        QThread::msleep(unsigned(std::min<qint64>(left, 20)));
    }
    return false;
}

// Where a port's meter stands once no task of the port runs: whether it waits in its
// boot loader, and why.
bool stageLeft(const BootTask &task, FirmwareUpdateState::Stage &stage)
{
    if (!task.comAdapter->bootLoaderReached()) {
        // A reply cut by the line's going names the meter as one that may wait there.
        const bool connecting = !task.watcher->property(writingProperty).toBool();
        if (!connecting || !task.comAdapter->bootLoaderMayBeReached())
            return false;
        stage = FirmwareUpdateState::ConnectCut;
        return true;
    }
    const bool connected = task.future.isFinished() && task.future.result() == BootConnected;
    if (connected)
        stage = task.watcher->property(writingProperty).toBool() ? FirmwareUpdateState::WriteFailed
                                                                 : FirmwareUpdateState::AwaitingWrite;
    else
        stage = task.phaseEnded->isEnded() ? FirmwareUpdateState::ConnectEnded : FirmwareUpdateState::ConnectFailed;
    return true;
}

} // namespace

FirmwareUpdateTasks::FirmwareUpdateTasks(QObject *parent) : QObject(parent)
{
    comAdapter.reset(new ComAdapter);
    progressWatcher.reset(new QFutureWatcher<void>);
    writeResultPacer.setSingleShot(true);
    // The pause between two results is kept as the sleep it replaces kept it: never short.
    writeResultPacer.setTimerType(Qt::PreciseTimer);
    connect(&writeResultPacer, &QTimer::timeout, this, &FirmwareUpdateTasks::reportNextWriteResult);
}

FirmwareUpdateTasks::~FirmwareUpdateTasks()
{
    comAdapter.reset();
    // The firmware tasks use this object and their adapters: they end first.
    for (const BootTask &task : qAsConst(bootTasks))
        task.watcher->waitForFinished();
    progressFuture.waitForFinished();
    {
        QMutexLocker lock(&bootTasksMutex);
        while (!bootTasks.isEmpty())
            discardBootTask(bootTasks.begin());
    }
    progressWatcher.reset();
}

QVector<int> FirmwareUpdateTasks::availableComPorts() const { return comAdapter->availablePorts(); }

void FirmwareUpdateTasks::startConnects(const QVector<int> &comNums, const QString &filePath, int phase)
{
    // The window ended this Connect before its request came here (a reopen or another
    // Connect while the meters' lines were handed over): nobody waits for it.
    if (endedPhases.contains(phase)) {
        qCDebug(lcFirmware) << "The Connect was ended before its connects started; none runs";
        return;
    }
    const int staggerMs = bootTiming().connectStaggerMs;
    for (int i = 0; i < comNums.size(); ++i) {
        const int comNum = comNums.at(i);
        dropQueuedBootConnect(comNum);
        QMutexLocker lock(&bootTasksMutex);
        const auto previous = bootTasks.find(comNum);
        if (previous != bootTasks.end()) {
            // A port whose write runs keeps its adapter: it cannot be taken from
            // under its task. Nor can a written port before its result has been
            // handled, which frees the adapter.
            if (previous->watcher->property(writingProperty).toBool()) {
                lock.unlock();
                qCDebug(lcFirmware).noquote() << "Com " + QString::number(comNum) + " is still busy!";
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
            discardBootTask(previous);
        }
        lock.unlock();
        startBootConnect(comNum, filePath, phase, i * staggerMs);
    }
}

void FirmwareUpdateTasks::discardBootTask(QMap<int, BootTask>::iterator task)
{
    delete task->comAdapter;
    delete task->watcher;
    bootTasks.erase(task);
}

void FirmwareUpdateTasks::startBootConnect(int comNum, const QString &filePath, int phase, int delayMs)
{
    QMutexLocker lock(&bootTasksMutex);
    BootTask task;
    task.comAdapter = new ComAdapter;
    task.watcher = new QFutureWatcher<int>;
    task.phase = phase;
    // Queued, so that the watcher is never freed inside its own signal.
    connect(
        task.watcher, &QFutureWatcher<int>::finished, this, [this, comNum] { onBootTaskEnded(comNum); },
        Qt::QueuedConnection);
    ComAdapter *adapter = task.comAdapter;
    const std::shared_ptr<ConnectEnd> ended = task.phaseEnded;
    if (endedPhases.contains(phase))
        ended->end();
    // Every request that would ask the meter into its boot loader is written under it.
    adapter->setConnectEnd(ended.get());
    task.future = QtConcurrent::run([this, adapter, comNum, filePath, delayMs, phase, ended] {
        return bootConnectTask(adapter, comNum, filePath, delayMs, phase, ended);
    });
    task.watcher->setFuture(task.future);
    bootTasks.insert(comNum, task);
}

void FirmwareUpdateTasks::queueBootConnect(int comNum, const QString &filePath, int phase, int delayMs)
{
    dropQueuedBootConnect(comNum);
    qCDebug(lcFirmware).noquote() << "Com " + QString::number(comNum) + " waits for its earlier connect to end";
    QueuedBootConnect queued;
    queued.filePath = filePath;
    queued.phase = phase;
    queued.start = QDeadlineTimer(delayMs);
    queuedBootConnects.insert(comNum, queued);
}

void FirmwareUpdateTasks::dropQueuedBootConnect(int comNum)
{
    const auto it = queuedBootConnects.find(comNum);
    if (it == queuedBootConnects.end())
        return;
    const int phase = it->phase;
    queuedBootConnects.erase(it);
    emit meterUpdateConnectFinished(phase, comNum, BootConnectFailed);
}

void FirmwareUpdateTasks::endConnectPhase(int phase)
{
    // Nobody waits for these results any more: the held connects are dropped without
    // one, and a connect still in its stagger or between its attempts stops there.
    endedPhases.insert(phase);
    for (auto it = queuedBootConnects.begin(); it != queuedBootConnects.end();) {
        if (it->phase == phase)
            it = queuedBootConnects.erase(it);
        else
            ++it;
    }
    QMutexLocker lock(&bootTasksMutex);
    for (const BootTask &task : qAsConst(bootTasks)) {
        if (task.phase == phase)
            task.phaseEnded->end();
    }
}

void FirmwareUpdateTasks::onBootTaskEnded(int comNum)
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
            // before the new one opens it.
            discardBootTask(it);
        }
    }
    const QueuedBootConnect next = queued.value();
    queuedBootConnects.erase(queued);
    startBootConnect(comNum, next.filePath, next.phase, int(std::max<qint64>(0, next.start.remainingTime())));
}

int FirmwareUpdateTasks::bootConnectTask(ComAdapter *adapter, int comNum, const QString &filePath, int delayMs,
                                         int phase, std::shared_ptr<ConnectEnd> phaseEnded)
{
    int result = BootConnectFailed;
    // A Connect ended before its connect began never opens the port; one ended
    // meanwhile makes no further attempt and asks no meter into its boot loader.
    if (sleepUnlessEnded(delayMs, *phaseEnded)) {
        for (int attempt = 0; attempt < 3 && result != 0 && !phaseEnded->isEnded(); ++attempt) {
            // First as a meter already in its boot loader, then by asking it in.
            result = adapter->bootConnect(comNum, filePath);
            if (result != 0 && !adapter->fileRefused() && !adapter->lineStalled() && !phaseEnded->isEnded()) {
                result = adapter->enterBootMode(comNum, filePath);
                if (result == 0)
                    result = adapter->bootHandshake(comNum);
            }
            if (result == 0)
                break;
            adapter->closePort(comNum);
            // Another attempt would load the same file again.
            if (adapter->fileRefused()) {
                result = BootFileRefused;
                break;
            }
            // Another attempt would wait out the same stalled writes again.
            if (adapter->lineStalled()) {
                result = BootLineStalled;
                break;
            }
        }
    }
    // What happened to the connect is fixed here: a Connect ended from now on ends
    // nothing of it.
    phaseEnded->settle();
    if (result == 0) {
        const BinInfo file = adapter->binInfo();
        const BootDeviceInfo device = adapter->deviceInfo();
        emit sendBinInfo(phase, file.model, file.hardVer);
        emit sendDeviceInfo(phase, device.comNum, device.model, device.hardVer, device.softVer);
    }
    emit meterUpdateConnectFinished(phase, comNum, result);
    return result;
}

void FirmwareUpdateTasks::startWrites(const QVector<int> &comNums, int phase)
{
    QMutexLocker lock(&bootTasksMutex);
    bool started = false;
    for (const int comNum : comNums) {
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
            qCDebug(lcFirmware).noquote() << "Com " + QString::number(comNum) + " is not connected for this write!";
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
        progressFuture = QtConcurrent::run(this, &FirmwareUpdateTasks::bootProgressTask);
        progressWatcher->setFuture(progressFuture);
    }
}

void FirmwareUpdateTasks::refuseBootWrite(int phase, int comNum)
{
    // Reported from the event loop, as a write's result always is, never from
    // inside the request.
    QTimer::singleShot(0, this, [this, phase, comNum] { emit meterWriteFinished(phase, comNum, 1); });
}

int FirmwareUpdateTasks::bootWriteTask(ComAdapter *adapter, int comNum, QFuture<int> connectTask, int phase)
{
    // The write goes out on the connection its Connect made, once that has been
    // made: a connect still ending when Proceed came is waited for.
    connectTask.waitForFinished();
    int result = 1;
    if (connectTask.result() == BootConnected)
        result = adapter->writeFirmware(comNum);
    if (result != 0) {
        adapter->closePort(comNum);
    } else {
        // The meter has its firmware from now on, whatever an earlier write of the port
        // left; its result follows later.
        QMutexLocker lock(&bootTasksMutex);
        failedWrites.remove(comNum);
    }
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

void FirmwareUpdateTasks::bootProgressTask()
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

void FirmwareUpdateTasks::onBootWriteDone(int comNum, int result, int phase)
{
    qCDebug(lcFirmware).noquote() << "Current comNum is : " + QString::number(comNum);
    {
        QMutexLocker lock(&bootTasksMutex);
        const auto it = bootTasks.find(comNum);
        if (it != bootTasks.end()) {
            // The meter of a failed write stays in its boot loader after its adapter is gone.
            FirmwareUpdateState::Stage stage;
            if (result != 0 && stageLeft(*it, stage))
                failedWrites.insert(comNum);
            discardBootTask(it);
        }
        if (result == 0)
            failedWrites.remove(comNum);
    }
    // The port is free at once; its result follows a pause after the one before it,
    // timed here rather than slept, so that the windows answer meanwhile.
    writeResults.enqueue({phase, comNum, result});
    if (!writeResultPacer.isActive())
        writeResultPacer.start(bootTiming().writeResultGapMs);
}

void FirmwareUpdateTasks::reportNextWriteResult()
{
    if (writeResults.isEmpty())
        return;
    const WriteResult next = writeResults.dequeue();
    if (!writeResults.isEmpty())
        writeResultPacer.start(bootTiming().writeResultGapMs);
    emit meterWriteFinished(next.phase, next.comNum, next.result);
}

QVector<FirmwareUpdateState> FirmwareUpdateTasks::updatesInProgress() const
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

QVector<FirmwareUpdateState> FirmwareUpdateTasks::portsAwaitingWrite() const
{
    QVector<FirmwareUpdateState> ports;
    QMutexLocker lock(&bootTasksMutex);
    QSet<int> busy;
    for (auto it = bootTasks.constBegin(); it != bootTasks.constEnd(); ++it) {
        // A port whose task runs, or whose connect is held, is an update in progress.
        if (it->watcher->isRunning() || queuedBootConnects.contains(it.key())) {
            busy.insert(it.key());
            continue;
        }
        FirmwareUpdateState state;
        state.comNum = it.key();
        if (stageLeft(*it, state.stage)) {
            busy.insert(it.key());
            ports.append(state);
        }
    }
    for (const int comNum : failedWrites) {
        if (!busy.contains(comNum))
            ports.append({comNum, FirmwareUpdateState::WriteFailed, 0});
    }
    std::sort(ports.begin(), ports.end(),
              [](const FirmwareUpdateState &a, const FirmwareUpdateState &b) { return a.comNum < b.comNum; });
    return ports;
}
