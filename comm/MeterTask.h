#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QString>

class QObject;
class Meter;
class ModbusAdapter;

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
};
