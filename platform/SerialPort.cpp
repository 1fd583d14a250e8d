#include "platform/SerialPort.h"

#include "platform/ComPortClaims.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The POSIX constant of a standard speed; 0 when there is none.
speed_t standardSpeed(int baudRate)
{
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return 0;
    }
}

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() { close(); }

bool SerialPort::isStandardSpeed(int baudRate) { return standardSpeed(baudRate) != 0; }

bool SerialPort::open(const QString &devicePath)
{
    close();
    claim = ComPortClaims::claim(devicePath);
    if (!claim.isValid())
        return false;
    path = devicePath;
    // The device claimed is opened, not the link: the link may name another device by now.
    const QByteArray native = claim.devicePath.toLocal8Bit();
    fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A device node replaced since the claim is another device, claimed by nobody.
    if (fd < 0 || !claim.isDeviceOf(fd)) {
        close();
        return false;
    }
    // No other process may open the port while we hold it. The exclusive mode refuses
    // others' opens, but not a process with CAP_SYS_ADMIN; the lock holds against every
    // opener that asks for it as this one does, whoever runs it.
    if (::isatty(fd) != 1 || ::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close();
        return false;
    }
    return true;
}

void SerialPort::close()
{
    if (fd >= 0) {
        ::ioctl(fd, TIOCNXCL);
        // Closing the descriptor frees its lock as well.
        ::close(fd);
        fd = -1;
    }
    ComPortClaims::release(claim);
    claim = ComPortClaim();
    state.reset();
    path.clear();
}

bool SerialPort::loadLineSettings()
{
    if (fd < 0)
        return false;
    auto loaded = std::make_unique<termios>();
    if (::tcgetattr(fd, loaded.get()) != 0)
        return false;
    state = std::move(loaded);
    return true;
}

bool SerialPort::applyLineSettings(int baudRate, std::uint8_t parity, std::uint8_t byteSize, std::uint8_t stopBits)
{
    if (fd < 0 || !state || baudRate <= 0 || parity > 4 || stopBits > 2)
        return false;
    termios tio = *state;
    // Raw: no input or output processing, no echo, no signals, no software flow
    // control; the receiver is on and modem status lines do not gate it.
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    tio.c_cflag &= ~CSIZE;
    switch (byteSize) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    case 8:
        tio.c_cflag |= CS8;
        break;
    default:
        return false;
    }

    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case 0:
        break;
    case 1:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        tio.c_cflag |= PARENB;
        break;
    case 3:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break; // mark
    case 4:
        tio.c_cflag |= PARENB | CMSPAR;
        break; // space
    }

    if (stopBits == 0)
        tio.c_cflag &= ~CSTOPB;
    else
        tio.c_cflag |= CSTOPB;

    const speed_t speed = standardSpeed(baudRate);
    if (speed != 0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    if (speed == 0 && !setCustomSpeed(fd, baudRate))
        return false;
    return true;
}

void SerialPort::setRts(bool on)
{
    if (fd < 0)
        return;
    int bits = TIOCM_RTS;
    // A pseudo terminal has no modem lines; that is no failure.
    ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

bool SerialPort::purge(bool input, bool output)
{
    if (fd < 0)
        return false;
    if (input && output)
        return ::tcflush(fd, TCIOFLUSH) == 0;
    if (input)
        return ::tcflush(fd, TCIFLUSH) == 0;
    if (output)
        return ::tcflush(fd, TCOFLUSH) == 0;
    return true;
}

int SerialPort::write(const std::uint8_t *data, std::uint32_t length)
{
    stalled = false;
    if (fd < 0 || (!data && length > 0))
        return -1;
    std::uint32_t done = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(writeStallMs);
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n > 0) {
            done += std::uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        pollfd p{fd, POLLOUT, 0};
        const int left = msLeft(deadline);
        const int ready = left == 0 ? 0 : ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))))
            return -1;
        if (ready == 0) {
            stalled = true;
            return -1;
        }
    }
    // Bytes have left the port when the call returns, as a synchronous write on Windows;
    // the caller's pause then starts from the end of sending. Waited for within the same
    // bound: a driver that took the bytes but never sends them (tcdrain would wait for good)
    // stalls the write as well.
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            break;
        const int left = msLeft(deadline);
        if (left == 0) {
            stalled = true;
            return -1;
        }
        ::usleep(useconds_t(std::min(left, 2) * 1000));
    }
    return int(done);
}

int SerialPort::bytesAvailable() const
{
    if (fd < 0)
        return -1;
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

int SerialPort::read(std::uint8_t *buffer, int count, int intervalMs)
{
    if (fd < 0 || !buffer || count < 0)
        return -1;
    int done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, std::size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // Nothing queued: wait for the next byte at most one interval. A line that has gone
        // away (an adapter unplugged, the far end of a pty closed) reads 0 bytes and polls
        // ready for ever; what it had queued is lost with it, so the read fails.
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, intervalMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return -1;
        if (ready <= 0 || !(p.revents & POLLIN))
            break;
    }
    return done;
}
