#pragma once

#include "comm/SkippedDevice.h"
#include "comm/ViewOperation.h"
#include "meter/SortString.h"
#include "view/MeterMode.h"

#include <QMainWindow>
#include <QMap>
#include <QScopedPointer>
#include <QString>
#include <QVector>

class InitialWindow;
class MeterUpdateWindow;
class QCloseEvent;
class RequestWorker;
class ViewWindow;

namespace Ui {
class MainWindow;
}

// The main window: one tab per connected meter, the operation results in the status
// bar, the firmware-update window and the shutdown. Start-up runs in two steps: startUp
// runs the start window, finishStartUp shows this window and opens the meters' tabs.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // 0 when the start window handed over a connection, 1 when it closed without one.
    int startUp();
    // 0 once the window is set up; 1 when the start window handed over nothing.
    int finishStartUp();

    RequestWorker *requestWorker() const { return worker; }
    InitialWindow *startWindow() const { return initialWindow; }

    // The longest the shutdown waits for running work, in polls of shutdownPollMs.
    static constexpr int shutdownPolls = 21;
    static constexpr int shutdownPollMs = 200;
    static constexpr int statusMessageMs = 2000;
    static constexpr int startUpPollMs = 1000;

    // The warning that names the devices a connect request did not connect; empty when
    // there are none.
    static QString skippedDevicesText(const QVector<SkippedDevice> &devices);

public slots:
    void viewWorkerOperation(ViewOperation operation, SortString key, int ret);
    void meterModeDisplay(SortString key, MeterMode meterMode);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void disableUnusedActions();
    void setupFirmwareUpdate();
    void createMeterTabs();
    void reportSkippedDevices();
    void showUpdateWindow();
    void startFirmwareConnect(QVector<int> toDoVec, QString filePath);
    void showStatusWarning(SortString key, QString msg);
    void showStatusText(const QString &text, bool success);
    void waitMs(const int &ms);
    // Whether a meter window or the worker still has work running.
    bool isAnyWorkBusy() const;
    // The shutdown's wait: polls, at most shutdownPolls times shutdownPollMs apart, until
    // nothing runs. The number of polls that found work running; -1 when work still ran
    // at the last one.
    int busyPollsBeforeIdle();

    QScopedPointer<Ui::MainWindow> ui;
    RequestWorker *worker = nullptr;
    InitialWindow *initialWindow = nullptr;
    MeterUpdateWindow *updateWindow = nullptr;
    QMap<SortString, ViewWindow *> viewWindows;
    bool closing = false; // the user chose to exit; the shutdown's wait runs
};
