// The worker's firmware-update, COM-port and LAN-scan tasks.
#include "comm/RequestWorker.h"

void RequestWorker::bootFirmwareConnectStart(QVector<int> toDoVec, QString filePath)
{
    Q_UNUSED(toDoVec)
    Q_UNUSED(filePath)
}

void RequestWorker::bootFirmwareWriteStart(QVector<int> toDoVec) { Q_UNUSED(toDoVec) }

QVector<int> RequestWorker::scanComPorts() { return QVector<int>(); }

int RequestWorker::bootConnectTask(ComAdapter *adapter, const int &comNum, const QString &filePath,
                                   const int &delayMs)
{
    Q_UNUSED(adapter)
    Q_UNUSED(comNum)
    Q_UNUSED(filePath)
    Q_UNUSED(delayMs)
    return 1;
}

int RequestWorker::bootWriteTask(ComAdapter *adapter, const int &comNum, const int &delayMs)
{
    Q_UNUSED(adapter)
    Q_UNUSED(comNum)
    Q_UNUSED(delayMs)
    return 1;
}

void RequestWorker::bootProgressTask() {}

void RequestWorker::onBootWriteDone(int comNum, int result)
{
    Q_UNUSED(comNum)
    Q_UNUSED(result)
}

void RequestWorker::mdnsScanStart() {}

void RequestWorker::onMdnsScanDone() {}

QVector<SortString> RequestWorker::filterKeysByPrefix(const int &selector, QVector<SortString> keys,
                                                      QVector<SortString> tags)
{
    Q_UNUSED(selector)
    Q_UNUSED(keys)
    Q_UNUSED(tags)
    return QVector<SortString>();
}
