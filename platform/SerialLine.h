#pragma once

// The quiet of an open serial line, by its file descriptor (the descriptor of a
// libmodbus RTU context).
namespace SerialLine {

// The line's speed as the driver reports it, in baud; 0 when it cannot tell.
int baudRate(int fd);

// The Modbus RTU inter-frame gap at a speed: three and a half characters of 11 bits,
// 1750 us above 19200 baud. In microseconds.
int interFrameGapUs(int baudRate);

// Reads and discards input until silenceMs pass without a byte arriving, for at most
// limitMs. True when the line fell silent, false when the bytes never stopped (or the
// descriptor failed).
bool waitForSilence(int fd, int silenceMs, int limitMs);

// Reads and discards whatever arrives for ms (nothing when ms is not above 0). False when
// the descriptor failed.
bool discardFor(int fd, int ms);

} // namespace SerialLine
