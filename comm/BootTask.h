#pragma once

#include <QFuture>
#include <QFutureWatcher>

class ComAdapter;

// The worker's record of one firmware-update port.
struct BootTask
{
    ComAdapter *comAdapter = nullptr;       // the port's own adapter
    QFuture<int> future;                    // the port's connect task: its write goes out only after its success
    QFutureWatcher<int> *watcher = nullptr; // follows the port's connect task, then its write task
    int phase = 0;                          // the update window's Connect that made this connection
};
