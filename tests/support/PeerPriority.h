#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

// A peer of the tests stands for a device at the far end of a line: a meter, a boot loader,
// the cable between. Such a device answers in its own time, whatever the test machine is
// busy with; on a loaded machine (a build, other tests, a load of 40 beside them) a peer that
// waits for a processor like any other thread answers late, and a test then measures the
// machine instead of the program. So a peer's thread, and the relay process of a pty pair,
// run at a real-time priority where the system allows it (as root); elsewhere they stay as
// they are, and the test output says so once, so that a failure on a busy machine can be
// told apart. They sleep in poll() between bytes and take no processor from anything else.
namespace PeerPriority {

constexpr int realTimePriority = 10;

// One line in the test output, the first time a peer is refused its priority in this
// test program: "peers run at normal priority: " and the system's reason.
inline void noteRefused(int error)
{
    static std::atomic<bool> noted{false};
    if (!noted.exchange(true))
        qInfo("peers run at normal priority: real-time priority refused (%s)", qPrintable(qt_error_string(error)));
}

// The calling thread; whether the system allowed it.
inline bool raiseThisThread()
{
    sched_param p{};
    p.sched_priority = realTimePriority;
    const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
    if (error != 0)
        noteRefused(error);
    return error == 0;
}

// The main thread of another process (a peer started as a child); whether it was allowed.
inline bool raiseProcess(pid_t pid)
{
    if (pid <= 0)
        return false;
    sched_param p{};
    p.sched_priority = realTimePriority;
    if (sched_setscheduler(pid, SCHED_FIFO, &p) == 0)
        return true;
    if (errno != ESRCH) // (a peer already gone is no refusal)
        noteRefused(errno);
    return false;
}

} // namespace PeerPriority
