#include "platform/SerialLine.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace SerialLine {

int baudRate(int fd)
{
    termios tio{};
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return 0;
    switch (cfgetispeed(&tio)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

int interFrameGapUs(int baudRate)
{
    if (baudRate <= 0)
        baudRate = 9600;
    if (baudRate > 19200)
        return 1750;
    return int(3.5 * 11 * 1000000.0 / baudRate + 0.5);
}

namespace {

enum class Input { Quiet, Dropped, Failed };

// A cancel check is asked at least this often while a wait runs.
constexpr Clock::duration cancelCheck = std::chrono::milliseconds(20);

timespec toTimespec(Clock::duration wait)
{
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::max(wait, Clock::duration::zero())).count();
    return timespec{time_t(us / 1000000), long(us % 1000000) * 1000};
}

// Waits up to wait for input and drops what came.
Input dropInput(int fd, Clock::duration wait)
{
    char discard[256];
    const timespec timeout = toTimespec(wait);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int rc = ppoll(&p, 1, &timeout, nullptr);
        if (rc == 0)
            return Input::Quiet;
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return Input::Failed;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return Input::Failed;
        if (::read(fd, discard, sizeof discard) < 0 && errno != EINTR && errno != EAGAIN)
            return Input::Failed;
        return Input::Dropped;
    }
}

bool isCancelled(const CancelCheck &cancelled) { return cancelled && cancelled(); }

} // namespace

Wait waitForSilence(int fd, Clock::duration silence, Clock::duration limit, Clock::time_point &quietSince,
                    const CancelCheck &cancelled)
{
    if (fd < 0)
        return Wait::Failed;
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        if (isCancelled(cancelled))
            return Wait::Cancelled;
        const Clock::time_point now = Clock::now();
        // Looked at once even when the quiet is already kept: what waits breaks it.
        switch (dropInput(fd, std::min(std::min(quietSince + silence, end) - now, cancelCheck))) {
        case Input::Failed:
            return Wait::Failed;
        case Input::Dropped:
            quietSince = Clock::now();
            break;
        case Input::Quiet:
            if (Clock::now() >= quietSince + silence)
                return Wait::Done;
            break;
        }
        if (Clock::now() >= end)
            return Wait::Unbroken;
    }
}

Wait discardUntil(int fd, Clock::time_point deadline, Clock::time_point &lastInput, const CancelCheck &cancelled)
{
    if (fd < 0)
        return Wait::Failed;
    for (;;) {
        if (isCancelled(cancelled))
            return Wait::Cancelled;
        switch (dropInput(fd, std::min(deadline - Clock::now(), cancelCheck))) {
        case Input::Failed:
            return Wait::Failed;
        case Input::Dropped:
            lastInput = Clock::now();
            break;
        case Input::Quiet:
            if (Clock::now() >= deadline)
                return Wait::Done;
            break;
        }
    }
}

bool awaitInput(int fd, Clock::duration limit, const CancelCheck &cancelled)
{
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        if (isCancelled(cancelled))
            return false;
        pollfd p{fd, POLLIN, 0};
        const Clock::duration left = end - Clock::now();
        const timespec timeout = toTimespec(cancelled ? std::min<Clock::duration>(left, cancelCheck) : left);
        const int rc = ppoll(&p, 1, &timeout, nullptr);
        if (rc < 0 && errno == EINTR)
            continue;
        // A slice of the wait passed quiet: the cancel check is asked again.
        if (rc == 0 && Clock::now() < end)
            continue;
        return rc > 0;
    }
}

} // namespace SerialLine
