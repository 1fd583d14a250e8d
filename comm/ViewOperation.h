#pragma once

#include <QMetaType>

// The meter request whose end the worker reports (RequestWorker::viewOperationFinished).
enum ViewOperation : int {
    ViewRead = 0,
    ViewReadDataLog = 1,
    ViewReadEventLog = 2,
    ViewReadDualSourceLog = 3,
    ViewUpdate = 4,
    ViewClear = 5,
    ViewSetTime = 6,
    ViewSaveExportFile = 7,
};

Q_DECLARE_METATYPE(ViewOperation)
