#pragma once

#include <QFuture>
#include <QFutureWatcher>

#include "firmware/ConnectEnd.h"

#include <memory>

class ComAdapter;

// The worker's record of one firmware-update port.
struct BootTask
{
    ComAdapter *comAdapter = nullptr;       // the port's own adapter
    QFuture<int> future;                    // the port's connect task: its write goes out only after its success
    QFutureWatcher<int> *watcher = nullptr; // follows the port's connect task, then its write task
    int phase = 0;                          // the update window's Connect that made this connection
    // Set when that Connect has been ended: a connect that has not yet asked the meter
    // into its boot loader then never does. Shared with the connect task.
    std::shared_ptr<ConnectEnd> phaseEnded = std::make_shared<ConnectEnd>();
};
