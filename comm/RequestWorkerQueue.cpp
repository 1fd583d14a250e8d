// The worker's run state: one queue of requests a meter, each started when its meter is free
// and reported once, run, ended or dropped.
#include "comm/RequestWorker.h"

#include "comm/CommLogging.h"
#include "comm/MeterActivity.h"
#include "comm/ModbusAdapter.h"
#include "comm/TaskResult.h"

#include <QEventLoop>
#include <QTimer>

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
