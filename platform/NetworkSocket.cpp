#include "platform/NetworkSocket.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace NetworkSocket {

void startSocketLibrary() {}

int openUdpSocket(int family) { return ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP); }

void closeSocket(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

bool setNonBlocking(int socket)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    return ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

int waitReadable(const int *sockets, std::size_t count, int timeoutMs, bool *readable)
{
    std::vector<pollfd> fds(count);
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = sockets[i];
        fds[i].events = POLLIN;
        fds[i].revents = 0;
        readable[i] = false;
    }
    int result;
    do {
        result = ::poll(fds.data(), static_cast<nfds_t>(count), timeoutMs);
    } while (result < 0 && errno == EINTR);
    if (result <= 0)
        return result < 0 ? -1 : 0;
    int ready = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // An error or hang-up condition is reported as readable too: the
        // receive then reports it and the caller goes on.
        if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) {
            readable[i] = true;
            ++ready;
        }
    }
    return ready;
}

ReceivedDatagram receiveDatagram(int socket, void *buffer, std::size_t capacity)
{
    ReceivedDatagram datagram;
    std::memset(&datagram.sender, 0, sizeof datagram.sender);
    datagram.senderLength = sizeof datagram.sender;
    // MSG_TRUNC makes the call return the datagram's real length, so a
    // datagram that did not fit is recognised instead of silently cut.
    const ssize_t received = ::recvfrom(socket, buffer, capacity, MSG_TRUNC,
                                        reinterpret_cast<sockaddr *>(&datagram.sender), &datagram.senderLength);
    if (received < 0) {
        datagram.status = (errno == EAGAIN || errno == EWOULDBLOCK) ? ReceiveStatus::Nothing : ReceiveStatus::Error;
        return datagram;
    }
    if (static_cast<std::size_t>(received) > capacity) {
        datagram.status = ReceiveStatus::Oversize;
        return datagram;
    }
    datagram.status = received == 0 ? ReceiveStatus::Nothing : ReceiveStatus::Received;
    datagram.size = static_cast<std::size_t>(received);
    return datagram;
}

} // namespace NetworkSocket
