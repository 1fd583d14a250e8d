#pragma once

class RequestWorker;
class ViewWindow;

// Connects the requests of a meter window to the request worker that carries them out:
// page read, update, clear, clock, the three log reads, stop and the CSV export. The main
// window wires every meter tab through it; the worker's replies come back through the
// main window, which finds the window by its object name.
void connectViewWindowToWorker(ViewWindow *window, RequestWorker *worker);
