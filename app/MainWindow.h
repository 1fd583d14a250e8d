#pragma once

#include "app/StatusTextHold.h"
#include "firmware/FirmwareUpdateState.h"
#include "comm/SkippedDevice.h"
#include "comm/ViewOperation.h"
#include "meter/SortString.h"
#include "view/MeterMode.h"

#include <QMainWindow>
#include <QMap>
#include <QScopedPointer>
#include <QString>
#include <QVector>

#include <memory>

class FirmwareUpdateTasks;
class InitialWindow;
class MeterUpdateWindow;
class QCloseEvent;
class QElapsedTimer;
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
    // When the window's form is built. The program starts with the start window, which the
    // user sees first: its form comes after the start window's first frame, in the start
    // window's event loop, and in any case before anything uses it (at the latest when
    // startUp returns). Either way the form is the same.
    enum class FormBuild { InConstructor, AfterStartWindowShown };

    explicit MainWindow(QWidget *parent = nullptr, FormBuild formBuild = FormBuild::InConstructor);
    ~MainWindow() override;

    // 0 when the start window handed over a connection, 1 when it closed without one.
    int startUp();
    // 0 once the window is set up; 1 when the start window handed over nothing.
    int finishStartUp();

    // Builds the form first when it is not yet.
    void setVisible(bool visible) override;

    RequestWorker *requestWorker() const { return worker; }
    InitialWindow *startWindow() const { return initialWindow; }

    // The longest the shutdown waits for running work, from the user's Yes on: shutdownPolls
    // polls of shutdownPollMs.
    static constexpr int shutdownPolls = 21;
    static constexpr int shutdownPollMs = 200;
    static constexpr int shutdownBoundMs = shutdownPolls * shutdownPollMs;
    static constexpr int statusMessageMs = 2000;
    static constexpr int startUpPollMs = 1000;

    // The warning that names the devices a connect request did not connect; empty when
    // there are none.
    static QString skippedDevicesText(const QVector<SkippedDevice> &devices);
    // The exit question: "Do you want to exit?", after what closing now does to the meters
    // of the firmware updates under way and to those waiting in their boot loaders for a
    // write, when there are any.
    static QString exitQuestionText(const QVector<FirmwareUpdateState> &updates);
    // How often the open exit question shows again how far the updates are.
    static constexpr int exitQuestionFollowMs = 250;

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
    void startFirmwareConnect(QVector<int> toDoVec, QString filePath, int phase);
    void showStatusWarning(SortString key, QString msg);
    // The status-bar text of a request's result.
    StatusTextHold::Text resultText(ViewOperation operation, const SortString &key, int ret) const;
    // The meter a text of key tells of, for the status bar; empty for a key without a window.
    QString textMeter(const SortString &key) const;
    // Tells the status bar which meter's tab is shown.
    void followCurrentTab();
    void putStatusText(const QString &text, bool success);
    void waitMs(const int &ms);
    // The firmware updates under way and the meters waiting in their boot loaders.
    QVector<FirmwareUpdateState> firmwareLeftUnfinished() const;
    // Asks the exit question; true when the user chose Yes. Yes starts the shutdown at
    // once, from within the question (see shutDown).
    bool confirmExit();
    // Everything after Yes: no new request, the wait for running work, the process end.
    void shutDown();
    // Whether a meter window or a meter task still has work running.
    bool isAnyWorkBusy() const;
    // The form, built first when it is not yet.
    Ui::MainWindow *form();
    // The shutdown's wait, by the clock started at Yes: until nothing runs, at most
    // shutdownBoundMs. The ms waited when nothing ran any more; -1 at the bound.
    qint64 waitUntilIdle(const QElapsedTimer &sinceYes) const;

    QScopedPointer<Ui::MainWindow> ui; // null until the form is built; used through form()
    FormBuild formBuild;
    RequestWorker *worker = nullptr;
    InitialWindow *initialWindow = nullptr;
    MeterUpdateWindow *updateWindow = nullptr;
    std::unique_ptr<FirmwareUpdateTasks> firmwareTasks; // the update window's connects and writes
    QMap<SortString, ViewWindow *> viewWindows;
    bool closing = false; // the user chose to exit; the shutdown's wait runs
    StatusTextHold *statusHold = nullptr;
};
