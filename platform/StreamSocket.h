#pragma once

// Writing to a connected stream socket (the socket of a Modbus TCP connection), in the
// form the system's socket library needs, and what waits to be read on it.

#include <cstddef>

namespace StreamSocket {

// Sends all length bytes, going on after partial sends and interruptions and waiting at
// most timeoutMs for room when the socket is non-blocking. Never raises SIGPIPE on a
// connection the peer has closed. False (errno set) when the bytes could not all go.
bool sendAll(int socket, const void *data, std::size_t length, int timeoutMs);

// How many received bytes wait to be read on the socket; 0 when it cannot say.
int pendingBytes(int socket);

} // namespace StreamSocket
