#include "platform/StreamSocket.h"

#include <cerrno>
#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StreamSocket {

namespace {

// The handshake begun on socket, waited for at most timeoutMs: 0, or its error number.
int handshakeError(int socket, int timeoutMs)
{
    pollfd writable{socket, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&writable, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue; // the wait starts again: an interruption is rare, the bound stays near
        if (ready < 0)
            return errno;
        if (ready == 0)
            return ETIMEDOUT;
        break;
    }
    // The cause the system gave the connection ("No route to host", "Connection refused"):
    // it is lost once the socket is asked for it or closed, so it is read here, once.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

} // namespace

int connectTo(const char *ipv4, int port, int timeoutMs)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!ipv4 || port < 0 || port > 0xFFFF || ::inet_pton(AF_INET, ipv4, &address.sin_addr) != 1) {
        errno = EINVAL;
        return -1;
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    // Requests are small and each waits for its reply: none is held back to join the next.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int lowDelay = IPTOS_LOWDELAY;
    ::setsockopt(socket, IPPROTO_IP, IP_TOS, &lowDelay, sizeof lowDelay);
    int error = 0;
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        error = errno == EINPROGRESS ? handshakeError(socket, timeoutMs) : errno;
    if (error == 0)
        return socket;
    ::close(socket);
    errno = error;
    return -1;
}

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
