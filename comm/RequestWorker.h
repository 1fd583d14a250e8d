#pragma once

#include "comm/ConnectResult.h"
#include "comm/MeterTask.h"
#include "comm/SkippedDevice.h"
#include "comm/TableFileWriter.h"
#include "comm/ViewOperation.h"
#include "meter/IniSetting.h"
#include "meter/ModbusValuePair.h"
#include "meter/SortString.h"
#include "pages/PageReadInfo.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class MdnsAdapter;
class MeterActivity;
class ModbusAdapter;

// The one object through which the GUI reaches the meters. Lives in the GUI thread,
// receives every request as a direct slot call, runs the work as a task on the global
// thread pool and reports each request's end in the GUI thread. For every device key it
// keeps one MeterTask; a meter runs one task at a time. The firmware updates are not
// its own (firmware/FirmwareUpdateTasks): it only hands the meters' serial lines over
// before their Connect.
class RequestWorker : public QObject
{
    Q_OBJECT
public:
    explicit RequestWorker(QObject *parent = nullptr);
    ~RequestWorker() override;

    // Queries of the main window (GUI thread).
    QVector<SortString> meterKeys() const;
    bool isTaskRunning(SortString key) const;
    bool isAnyTaskBusy() const;
    // Whether some meter task is still running on the pool: known without the event that
    // reports its end, so it may be asked while the GUI thread handles no events.
    bool isAnyTaskRunning() const;
    // While the program shuts down, no request is started (a request waiting for its meter
    // is dropped) and every meter's running task ends after the request on the wire. Off
    // again only where the process end is replaced (tests).
    void setShuttingDown(bool shuttingDown);
    ConnectResult connectResult(SortString key);
    // The devices of the last connect request that share a key with an earlier device
    // of that request and so were not connected, in request order.
    QVector<SkippedDevice> skippedDevices() const { return skipped; }

    // What the key's meter is doing (its requests queued and running), for its window's
    // waits; null for a key without a meter task. Lives until the meter task goes (reset).
    const MeterActivity *activity(const SortString &key) const;

    // The run-state handshake of a request for the adapter, when its meter is free; always 0.
    int claimAdapter(ModbusAdapter *adapter, const int &state);
    void waitMs(const int &ms);
    void onOperationFinished();

    // Every serial meter lets go of its port for the boot loader at once: the request it
    // runs waits for no reply or failure and sends nothing more, then its connection
    // closes. Waits (running the GUI thread's events) until those requests have ended.
    void handSerialPortsToBootLoader();
    // The meters whose lines handSerialPortsToBootLoader hands over: every serial meter,
    // connected or still connecting. Modbus TCP meters keep their connections.
    QVector<SortString> serialMeterKeys() const;

    // LAN scan.
    void mdnsScanStart();
    void onMdnsScanDone();
    QVector<SortString> filterKeysByPrefix(const int &selector, QVector<SortString> keys, QVector<SortString> tags);

    // The CSV writer each meter task gets (see TableFileWriter); install before connecting.
    static void setTableFileWriter(const TableFileWriter &writer);

public slots:
    void connectMeterStart();
    void connectMultipleMeterStart(QVector<QPair<QString, IniSetting>> customizeSettingMap);
    void modbusPageReadStart(const SortString &key, QVector<PageReadInfo> readVec, QVector<int> enumVec);
    void modbusPageUpdateStart(const SortString &key, QVector<ModbusValuePair> updateVec);
    void modbusPageClearStart(const SortString &key, QVector<ModbusValuePair> updateVec);
    void modbusPageSetTimeStart(const SortString &key, QVector<ModbusValuePair> updateVec);
    void modbusPageDataLogReadStart(const SortString &key, QVector<ModbusValuePair> updateVec, QVector<int> enumVec,
                                    const int &startNum = 0, const int &readNum = 0);
    void modbusPageEventReadStart(const SortString &key, QVector<ModbusValuePair> updateVec, QVector<int> enumVec,
                                  const int &startNum = 0, const int &readNum = 0);
    void modbusPageDualReadStart(const SortString &key, QVector<ModbusValuePair> updateVec, QVector<int> enumVec,
                                 const int &readNum);
    void modbusConfigDownloadStart(QVector<QString> toDoVec, QString description = QString());
    void modbusConfigUploadStart(QVector<QString> toDoVec, QVector<QString> uploadPageVec);
    void modbusThreadPause(const SortString &key);
    // The key's task, if it waits out a failed transfer, ends at once (ModbusAdapter::endWaitingTask).
    void endWaitingTask(const SortString &key);
    void generateTableFile(const SortString &key, QString fileName, QStringList headerList,
                           QVector<QStringList> dataVec);
    void reset();

signals:
    void mdnsScanFinished(QVector<QString> ipVec, QVector<QString> nameVec);
    void scanFirstStageFinished(QVector<SortString> ipComVec);
    void viewOperationFinished(ViewOperation operation, SortString key, int ret);
    // The end of a CSV save with its own file, right after its viewOperationFinished:
    // saves that waited for a busy meter need not end in the order they were asked for.
    void tableFileSaveFinished(SortString key, QString fileName, int ret);
    void pageReadFinished(SortString key, int ret);
    void pageUpdateFinished(SortString key, int ret);
    void pageClearFinished(SortString key, int ret);
    void pageUpdateDataLogReadFinished(SortString key, int ret);

private:
    void createMeterTask(const SortString &key, const IniSetting &setting);
    // Creates the meter task of a device of a connect request, unless an earlier device
    // of the request holds the key: then the device is listed as skipped.
    void addDevice(const QString &name, const SortString &key, const QString &address, const IniSetting &setting,
                   QMap<SortString, QString> &keptNames);
    using TaskStart = std::function<QFuture<int>(const MeterTask &task)>;
    // Takes a request of the key's meter: it starts at once when the meter is free and no
    // request waits before it, else it waits in the meter's queue. A key without a meter
    // task takes nothing.
    void submit(const SortString &key, ViewOperation operation, TaskStart start, const QString &tableFile = QString());
    // Starts the queued requests of the key in their order while the meter is free; one no
    // longer wanted is dropped and reported.
    void startQueued(const SortString &key);
    // Drops the key's queued requests that are no longer wanted (a page left, a stop, the
    // program's end), each reported.
    void dropQueued(const SortString &key);
    void reportDropped(const SortString &key, ViewOperation operation);
    static bool isMeterBusy(const MeterTask &task);
    // Why a queued request is no longer wanted; empty when it still is.
    QString dropReason(const MeterTask &task, const QueuedRequest &request) const;
    std::unique_ptr<MdnsAdapter> mdnsAdapter;
    QFuture<void> mdnsFuture;
    std::unique_ptr<QFutureWatcher<void>> mdnsWatcher;
    QMap<SortString, MeterTask> meterTasks;
    QVector<SkippedDevice> skipped;
    bool shuttingDown = false;
    quint64 lastRequestId = 0;
};
