#include "platform/EndWithParent.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
pid_t parentSeen = 0; // the parent when the request was made; 0 before
#endif

} // namespace

bool endWithParent()
{
#ifdef Q_OS_LINUX
    parentSeen = ::getppid();
    return ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0;
#else
    return false;
#endif
}

bool parentHasEnded()
{
#ifdef Q_OS_LINUX
    const pid_t parent = ::getppid();
    if (parentSeen != 0 && parent != parentSeen)
        return true;
    // A parent outside this process's namespace shows as 0.
    if (parent == 0)
        return false;
    // An orphan goes to the first process or to a process that takes in its descendants'
    // orphans; the one that started this process shares its session, unless this process
    // (or one between) began a session of its own.
    const pid_t session = ::getsid(0);
    return session != ::getpid() && ::getsid(parent) != session;
#else
    return false;
#endif
}
