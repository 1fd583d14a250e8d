#include "platform/StreamSocket.h"

#include <cerrno>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace StreamSocket {

bool sendAll(int socket, const void *data, std::size_t length, int timeoutMs)
{
    if (socket < 0) {
        errno = EBADF;
        return false;
    }
    const char *bytes = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t sent = ::send(socket, bytes, length, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            length -= std::size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{socket, POLLOUT, 0};
            const int ready = ::poll(&writable, 1, timeoutMs);
            if (ready > 0)
                continue;
            if (ready == 0)
                errno = ETIMEDOUT;
            else if (errno == EINTR)
                continue;
            return false;
        }
        if (sent == 0)
            errno = EPIPE;
        return false;
    }
    return true;
}

int pendingBytes(int socket)
{
    int count = 0;
    return socket >= 0 && ::ioctl(socket, FIONREAD, &count) == 0 ? count : 0;
}

} // namespace StreamSocket
