#pragma once

#include <functional>

// The quiet of an open serial line, by its file descriptor (the descriptor of a
// libmodbus RTU context).
namespace SerialLine {

// The line's speed as the driver reports it, in baud; 0 when it cannot tell.
int baudRate(int fd);

// The Modbus RTU inter-frame gap at a speed: three and a half characters of 11 bits,
// 1750 us above 19200 baud. In microseconds.
int interFrameGapUs(int baudRate);

// How a wait on the line ended.
enum class Wait {
    Done,      // it ran its course
    Unbroken,  // the bytes never stopped for the silence asked for
    Failed,    // the descriptor failed
    Cancelled, // the caller's cancel check said so
};

// Asked while a wait runs, a few times in every 20 ms: true ends the wait at once.
using CancelCheck = std::function<bool()>;

// Reads and discards input until silenceMs pass without a byte arriving, for at most
// limitMs.
Wait waitForSilence(int fd, int silenceMs, int limitMs, const CancelCheck &cancelled = CancelCheck());

// Reads and discards whatever arrives for ms (nothing when ms is not above 0).
Wait discardFor(int fd, int ms, const CancelCheck &cancelled = CancelCheck());

// Whether input waits to be read, without waiting for any.
bool inputPending(int fd);

} // namespace SerialLine
