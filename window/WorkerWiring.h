#pragma once

#include "comm/ViewOperation.h"

class RequestWorker;
class ViewWindow;

// Connects the requests of a meter window to the request worker that carries them out:
// page read, update, clear, clock, the three log reads, stop and the CSV export. The main
// window wires every meter tab through it; the worker's replies come back through the
// main window, which finds the window by its object name, but for the CSV saves' results,
// which come to the window straight from the worker, each with its file.
void connectViewWindowToWorker(ViewWindow *window, RequestWorker *worker);

// Hands the worker's result of one request back to the meter window that asked for it:
// the read shown, the log read ended, the update read back; a clear starts the periodic
// read again.
void showWorkerResult(ViewWindow *window, ViewOperation operation, int ret);
