#pragma once

class FirmwareUpdateTasks;
class MeterUpdateWindow;

// Connects the update window to the update tasks: Proceed and the end of a Connect as
// requests, and every report back (identification, connect and write results, progress)
// to the window, queued where a pool thread reports. Connect itself is the caller's to
// wire, as it first takes the meters' serial lines (RequestWorker::handSerialPortsToBootLoader)
// and then calls FirmwareUpdateTasks::startConnects.
void connectUpdateWindowToTasks(MeterUpdateWindow *window, FirmwareUpdateTasks *tasks);
