#pragma once

// Connecting a stream socket (the socket of a Modbus TCP connection), writing to it in the
// form the system's socket library needs, and what waits to be read on it.

#include <cstddef>

namespace StreamSocket {

// A TCP connection to the IPv4 address ipv4 (dotted decimal) and port, its handshake waited
// for at most timeoutMs: the socket, non-blocking, close-on-exec, with no delay on small
// writes; or -1 with errno the system's own cause (ETIMEDOUT for a handshake the wait cut,
// EINVAL for an address that is none), read from the socket before it is closed.
int connectTo(const char *ipv4, int port, int timeoutMs);

// Sends all length bytes, going on after partial sends and interruptions and waiting at
// most timeoutMs for room when the socket is non-blocking. Never raises SIGPIPE on a
// connection the peer has closed. False (errno set) when the bytes could not all go.
bool sendAll(int socket, const void *data, std::size_t length, int timeoutMs);

// How many received bytes wait to be read on the socket; 0 when it cannot say.
int pendingBytes(int socket);

} // namespace StreamSocket
