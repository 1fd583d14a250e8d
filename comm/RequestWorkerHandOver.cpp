// The serial lines the firmware update takes over from the meters that held them.
#include "comm/RequestWorker.h"

#include "comm/ModbusAdapter.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"

namespace {

// A serial meter's task ends within a few of these once its line is handed over.
constexpr int handOverPollMs = 20;

} // namespace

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
