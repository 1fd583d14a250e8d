#pragma once

// The few UDP socket calls whose form differs between socket libraries: opening
// and closing, non-blocking mode, waiting for readable sockets and receiving one
// datagram with a reliable oversize report. Everything else (setsockopt, bind,
// sendto, getsockname, getnameinfo) is the common BSD socket interface and is
// used as it is.

#include <cstddef>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace NetworkSocket {

// Starts the socket library. Nothing to do on POSIX systems; kept so callers
// state where a library that needs starting would be started.
void startSocketLibrary();

// A UDP datagram socket of the given family (AF_INET or AF_INET6), or -1.
int openUdpSocket(int family);

// Closes a socket opened by openUdpSocket; a negative socket is ignored.
void closeSocket(int socket);

// Switches the socket to non-blocking mode; false when the system refuses.
bool setNonBlocking(int socket);

// Waits until at least one of the sockets is readable, at most timeoutMs.
// readable[i] tells whether sockets[i] can be read. Returns the number of
// readable sockets, 0 when the time ran out and -1 when the wait failed.
int waitReadable(const int *sockets, std::size_t count, int timeoutMs, bool *readable);

// Outcome of receiveDatagram.
enum class ReceiveStatus { Received, Nothing, Oversize, Error };

struct ReceivedDatagram
{
    ReceiveStatus status = ReceiveStatus::Nothing;
    std::size_t size = 0;      // bytes in the buffer (Received only)
    sockaddr_storage sender{}; // cleared to zero before the receive
    socklen_t senderLength = 0;
};

// Receives one datagram into buffer. A datagram larger than capacity is
// reported as Oversize (its bytes are not used), so a cut message is never
// taken for a whole one.
ReceivedDatagram receiveDatagram(int socket, void *buffer, std::size_t capacity);

} // namespace NetworkSocket
