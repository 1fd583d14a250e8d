#include "window/WorkerWiring.h"

#include "comm/RequestWorker.h"
#include "pages/PageKind.h"
#include "window/ViewWindow.h"

void connectViewWindowToWorker(ViewWindow *window, RequestWorker *worker)
{
    window->setRequestWorker(worker);
    QObject::connect(window, &ViewWindow::pageReadSig, worker, &RequestWorker::modbusPageReadStart);
    QObject::connect(window, &ViewWindow::pageUpdateSig, worker, &RequestWorker::modbusPageUpdateStart);
    QObject::connect(window, &ViewWindow::pageClearSig, worker, &RequestWorker::modbusPageClearStart);
    QObject::connect(window, &ViewWindow::pageSetTimeSig, worker, &RequestWorker::modbusPageSetTimeStart);
    QObject::connect(window, &ViewWindow::pageDataLogReadSig, worker, &RequestWorker::modbusPageDataLogReadStart);
    QObject::connect(window, &ViewWindow::pageEventReadSig, worker, &RequestWorker::modbusPageEventReadStart);
    QObject::connect(window, &ViewWindow::pageDualReadSig, worker, &RequestWorker::modbusPageDualReadStart);
    QObject::connect(window, &ViewWindow::pageReadStopSig, worker, &RequestWorker::modbusThreadPause);
    QObject::connect(window, &ViewWindow::pageLeftSig, worker, &RequestWorker::endWaitingTask);
    QObject::connect(window, &ViewWindow::tableFileSaveSig, worker, &RequestWorker::generateTableFile);
    QObject::connect(worker, &RequestWorker::tableFileSaveFinished, window, &ViewWindow::showExportResult);
}

void showWorkerResult(ViewWindow *window, ViewOperation operation, int ret)
{
    switch (operation) {
    case ViewRead:
    case ViewSetTime:
        window->showReadResult(ret);
        break;
    case ViewReadDataLog:
        window->setDataLogReadDone(ret);
        break;
    case ViewReadEventLog:
        window->setEventReadDone(ret);
        break;
    case ViewReadDualSourceLog:
        window->setDualReadDone(ret);
        break;
    case ViewUpdate:
        window->showUpdateResult(ret);
        break;
    case ViewClear:
        // A setting page is read only when it is built, and what the user typed into it
        // waits for Update: neither the cached values nor a periodic read may replace it.
        if (PageKind::isReading(window->currentPageKind())) {
            window->showReadResult(ret);
            window->startPeriodicRead();
        }
        break;
    case ViewSaveExportFile:
        // The save's result comes with its file (RequestWorker::tableFileSaveFinished).
        break;
    }
}
