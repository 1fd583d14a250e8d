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

bool waitForSilence(int fd, int silenceMs, int limitMs)
{
    if (fd < 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    char discard[256];
    for (;;) {
        const int left = limitMs - int(timer.elapsed());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int wait = qMin(silenceMs, left);
        const int rc = poll(&p, 1, wait);
        if (rc == 0)
            return wait == silenceMs; // nothing for silenceMs
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
        if (::read(fd, discard, sizeof discard) < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
}

} // namespace SerialLine
