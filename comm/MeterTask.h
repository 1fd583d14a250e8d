#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QVector>

#include <functional>

class QObject;
class Meter;
class MeterActivity;
class ModbusAdapter;
struct MeterTask;

// A request that waits for its meter in the worker's queue: started once the requests made
// before it have ended, unless it is dropped first.
struct QueuedRequest
{
    quint64 id = 0;
    int operation = 0; // ViewOperation
    std::function<QFuture<int>(const MeterTask &task)> start;
    int abandons = 0;  // the adapter's abandon count when it was made
    int stops = 0;     // the meter's stop requests when it was made
    QString tableFile; // a CSV save's file
};

// The worker's record of one device key. A value type: the objects it points to are
// owned by the worker.
struct MeterTask
{
    Meter *meter = nullptr;
    ModbusAdapter *adapter = nullptr;       // carries the run state
    QObject *fileGenerator = nullptr;       // the key's CSV writer (a FileGenerator)
    QFuture<int> future;                    // empty: each task's future goes to the watcher
    QFutureWatcher<int> *watcher = nullptr; // follows the key's latest task
    bool serial = false;                    // connected, or connecting, over a serial line
    int lastOperation = 0;                  // ViewOperation of the request last started
    QString tableFile;                      // the file of the latest CSV save started
    bool resultWired = false;               // the watcher reports task ends (the meter connected)
    bool taskPending = false;               // a reported task started and its end not yet reported
    int stopRequests = 0;                   // stop requests so far (a waiting log read is dropped on one)
    QElapsedTimer started;                  // since the latest task was handed to the pool
    MeterActivity *activity = nullptr;      // what the meter is doing, for its window
    QVector<QueuedRequest> queued;          // requests waiting for the meter, oldest first
    quint64 runningId = 0;                  // the request whose task runs (0: none reported)
};
