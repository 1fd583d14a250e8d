#pragma once

#include <QFuture>
#include <QFutureWatcher>

class ComAdapter;

// The worker's record of one firmware-update port.
struct BootTask
{
    ComAdapter *comAdapter = nullptr;       // the port's own adapter
    QFuture<int> future;                    // empty: the tasks' futures go to the watcher
    QFutureWatcher<int> *watcher = nullptr; // follows the port's connect task, then its write task
};
