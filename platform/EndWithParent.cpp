#include "platform/EndWithParent.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

bool endWithParent()
{
#ifdef Q_OS_LINUX
    return ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0;
#else
    return false;
#endif
}
