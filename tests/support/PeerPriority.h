#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

// A peer of the tests stands for a device at the far end of a line: a meter, a boot loader,
// the cable between. Such a device answers in its own time, whatever the test machine is
// busy with; on a loaded machine (a build, other tests, a load of 40 beside them) a peer that
// waits for a processor like any other thread answers late, and a test then measures the
// machine instead of the program. So a peer's thread, and the relay process of a pty pair,
// run at a real-time priority where the system allows it (as root); elsewhere they stay as
// they are. They sleep in poll() between bytes and take no processor from anything else.
namespace PeerPriority {

constexpr int realTimePriority = 10;

// The calling thread; whether the system allowed it.
inline bool raiseThisThread()
{
    sched_param p{};
    p.sched_priority = realTimePriority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

// The main thread of another process (a peer started as a child); whether it was allowed.
inline bool raiseProcess(pid_t pid)
{
    sched_param p{};
    p.sched_priority = realTimePriority;
    return pid > 0 && sched_setscheduler(pid, SCHED_FIFO, &p) == 0;
}

} // namespace PeerPriority
