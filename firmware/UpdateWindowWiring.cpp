#include "firmware/UpdateWindowWiring.h"

#include "firmware/FirmwareUpdateTasks.h"
#include "firmware/MeterUpdateWindow.h"

void connectUpdateWindowToTasks(MeterUpdateWindow *window, FirmwareUpdateTasks *tasks)
{
    QObject::connect(window, &MeterUpdateWindow::meterUpdateWriteStart, tasks, &FirmwareUpdateTasks::startWrites);
    QObject::connect(window, &MeterUpdateWindow::connectPhaseEnded, tasks, &FirmwareUpdateTasks::endConnectPhase);
    QObject::connect(tasks, &FirmwareUpdateTasks::meterUpdateConnectFinished, window,
                     &MeterUpdateWindow::showConnectResult, Qt::QueuedConnection);
    // Reported in the GUI thread, by the tasks' timer.
    QObject::connect(tasks, &FirmwareUpdateTasks::meterWriteFinished, window, &MeterUpdateWindow::showWriteResult);
    QObject::connect(tasks, &FirmwareUpdateTasks::sendBinInfo, window, &MeterUpdateWindow::setBinInfo,
                     Qt::QueuedConnection);
    QObject::connect(tasks, &FirmwareUpdateTasks::sendDeviceInfo, window, &MeterUpdateWindow::setDeviceInfo,
                     Qt::QueuedConnection);
    QObject::connect(tasks, &FirmwareUpdateTasks::sendUpdateStatus, window, &MeterUpdateWindow::showUpdateStatus,
                     Qt::QueuedConnection);
}
