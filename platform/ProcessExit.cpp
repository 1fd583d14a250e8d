#include "platform/ProcessExit.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <unistd.h>

namespace {

QMutex handlerMutex;
ProcessExit::Handler installedHandler;

void endProcessNow()
{
    // _exit runs no destructor and no atexit handler; flush what was printed first.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

void ProcessExit::endOwnProcess()
{
    Handler handler;
    {
        QMutexLocker lock(&handlerMutex);
        handler = installedHandler;
    }
    if (handler)
        handler();
    else
        endProcessNow();
}

void ProcessExit::setHandler(const Handler &handler)
{
    QMutexLocker lock(&handlerMutex);
    installedHandler = handler;
}

void ProcessExit::resetHandler()
{
    QMutexLocker lock(&handlerMutex);
    installedHandler = Handler();
}
