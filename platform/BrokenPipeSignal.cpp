#include "platform/BrokenPipeSignal.h"

#include <QtGlobal>

#include <csignal>

bool BrokenPipeSignal::ignore()
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGPIPE, &action, nullptr) == 0;
#else
    return false;
#endif
}
