#pragma once

#include "firmware/BootTask.h"
#include "firmware/FirmwareUpdateState.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>

class ComAdapter;
class ConnectEnd;

// The firmware updates through the serial boot loader: each port's connect and write
// task on the global thread pool, the progress reports of the writes, and the paced
// write results. Lives in the GUI thread, receives every request as a direct call and
// reports from the thread that made the report (the connect reports and the progress
// from the pool, the write results from the GUI thread). The meters' lines must have
// been given up before a connect is started: that is the request worker's part
// (RequestWorker::handSerialPortsToBootLoader), which the main window asks first.
class FirmwareUpdateTasks : public QObject
{
    Q_OBJECT
public:
    explicit FirmwareUpdateTasks(QObject *parent = nullptr);
    // Waits for every connect, write and progress task: they use this object.
    ~FirmwareUpdateTasks() override;

    // The COM numbers present on this computer.
    QVector<int> availableComPorts() const;
    // Connects the ports to their boot loaders for the update window's Connect `phase`,
    // staggered; each connect reports its result. A Connect already ended (see
    // endConnectPhase) starts nothing and reports nothing.
    void startConnects(const QVector<int> &comNums, const QString &filePath, int phase);
    // Writes the file to the ports that the Connect `phase` connected; every port asked
    // for gets a write result.
    void startWrites(const QVector<int> &comNums, int phase);
    // The update window ended that Connect: its connects not yet started never run, and
    // none that runs asks a meter into its boot loader any more. Also for a Connect whose
    // connects have not been asked for yet (the window ended it while its request waited
    // for the meters' lines): they will never start.
    void endConnectPhase(int phase);
    // The firmware updates whose connect or write task runs, by COM number.
    QVector<FirmwareUpdateState> updatesInProgress() const;
    // The ports whose meter waits in its boot loader without complete firmware while no
    // task of the port runs, by COM number: connected and not written (AwaitingWrite, also
    // for an ended Connect), answered as a boot loader but not connected (ConnectEnded,
    // ConnectFailed), or written and failed, also before its result is reported
    // (WriteFailed).
    QVector<FirmwareUpdateState> portsAwaitingWrite() const;

signals:
    void meterUpdateConnectFinished(int phase, int comNum, int ret);
    void meterWriteFinished(int phase, int comNum, int ret);
    void sendBinInfo(int phase, QString model, QString hardVer);
    void sendDeviceInfo(int phase, int comNum, QString model, QString hardVer, QString softVer);
    void sendUpdateStatus(int phase, int comNum, float status);

private:
    // The tasks carry the update window's Connect (its phase) into every report they make.
    int bootConnectTask(ComAdapter *adapter, int comNum, const QString &filePath, int delayMs, int phase,
                        std::shared_ptr<ConnectEnd> phaseEnded);
    int bootWriteTask(ComAdapter *adapter, int comNum, QFuture<int> connectTask, int phase);
    void bootProgressTask();
    void onBootWriteDone(int comNum, int result, int phase);
    // A port's connect for a Connect of the update window: a new adapter and task.
    void startBootConnect(int comNum, const QString &filePath, int phase, int delayMs);
    // Holds a port's connect until the earlier connect that still runs on it has ended.
    void queueBootConnect(int comNum, const QString &filePath, int phase, int delayMs);
    // A held connect that a later Connect replaces ends as failed for its own Connect.
    void dropQueuedBootConnect(int comNum);
    // A port's task has ended: the connect held for it starts.
    void onBootTaskEnded(int comNum);
    // A write asked for a port that cannot be written so still gets its result.
    void refuseBootWrite(int phase, int comNum);
    // Frees a port's adapter and watcher and forgets the port; bootTasksMutex held. Not
    // from inside the watcher's own signal.
    void discardBootTask(QMap<int, BootTask>::iterator task);
    // Reports the oldest write result waiting, and paces the next one.
    void reportNextWriteResult();

    std::unique_ptr<ComAdapter> comAdapter; // lists the ports only; each port has its own
    QFuture<void> progressFuture;
    std::unique_ptr<QFutureWatcher<void>> progressWatcher;
    QMap<int, BootTask> bootTasks;
    struct QueuedBootConnect
    {
        QString filePath;
        int phase = 0;
        QDeadlineTimer start; // when its stagger would have started it
    };
    QMap<int, QueuedBootConnect> queuedBootConnects; // GUI thread only
    QSet<int> endedPhases;                           // GUI thread only
    // The ports whose write failed, once their adapter is gone, until a write of the
    // port succeeds; under bootTasksMutex.
    QSet<int> failedWrites;
    // The write results not yet reported: each is reported a fixed pause after the one
    // before it (and after its write's end), in the order the writes ended. GUI thread only.
    struct WriteResult
    {
        int phase = 0;
        int comNum = 0;
        int result = 1;
    };
    QQueue<WriteResult> writeResults;
    QTimer writeResultPacer;
    mutable QMutex bootTasksMutex; // guards bootTasks: the progress tasks read it on pool threads
};
