#include "platform/SerialLine.h"

#include <QElapsedTimer>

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
constexpr int cancelCheckMs = 20;

// Waits up to ms for input and drops what came.
Input dropInput(int fd, int ms)
{
    char discard[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int rc = poll(&p, 1, ms);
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

Wait waitForSilence(int fd, int silenceMs, int limitMs, const CancelCheck &cancelled)
{
    if (fd < 0)
        return Wait::Failed;
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    for (;;) {
        if (isCancelled(cancelled))
            return Wait::Cancelled;
        const int quietLeft = silenceMs - int(quiet.elapsed());
        if (quietLeft <= 0)
            return Wait::Done;
        const int left = limitMs - int(total.elapsed());
        if (left <= 0)
            return Wait::Unbroken;
        switch (dropInput(fd, qMin(qMin(quietLeft, left), cancelCheckMs))) {
        case Input::Quiet:
            break;
        case Input::Failed:
            return Wait::Failed;
        case Input::Dropped:
            quiet.restart();
            break;
        }
    }
}

Wait discardFor(int fd, int ms, const CancelCheck &cancelled)
{
    if (fd < 0)
        return Wait::Failed;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (isCancelled(cancelled))
            return Wait::Cancelled;
        const int left = ms - int(timer.elapsed());
        if (left <= 0)
            return Wait::Done;
        if (dropInput(fd, qMin(left, cancelCheckMs)) == Input::Failed)
            return Wait::Failed;
    }
}

bool inputPending(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

} // namespace SerialLine
