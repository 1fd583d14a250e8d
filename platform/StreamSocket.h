#pragma once

// Writing to a connected stream socket (the socket of a Modbus TCP connection), in the
// form the system's socket library needs.

#include <cstddef>

namespace StreamSocket {

// Sends all length bytes, going on after partial sends and interruptions and waiting at
// most timeoutMs for room when the socket is non-blocking. Never raises SIGPIPE on a
// connection the peer has closed. False (errno set) when the bytes could not all go.
bool sendAll(int socket, const void *data, std::size_t length, int timeoutMs);

} // namespace StreamSocket
