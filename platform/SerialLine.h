#pragma once

#include "platform/InputWait.h"

#include <chrono>

// The quiet of an open serial line, by its file descriptor (the descriptor of a
// libmodbus RTU context).
namespace SerialLine {

using Clock = InputWait::Clock;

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

// Asked while a wait runs, at least once in every slice of InputWait: true ends it at once.
using CancelCheck = InputWait::CancelCheck;

// Reads and discards input until the line has kept quiet for silence, for at most limit.
// quietSince is when the line fell quiet, its last byte: a quiet kept before the call
// counts, and each byte read moves it on. Input waiting when the call starts came at a
// moment nobody saw: it breaks the quiet as it is read.
Wait waitForSilence(int fd, Clock::duration silence, Clock::duration limit, Clock::time_point &quietSince,
                    const CancelCheck &cancelled = CancelCheck());

// Reads and discards whatever arrives until deadline (what waits already, at least);
// lastInput moves on to each byte read.
Wait discardUntil(int fd, Clock::time_point deadline, Clock::time_point &lastInput,
                  const CancelCheck &cancelled = CancelCheck());

// Waits up to limit for a first byte, reading nothing: whether one came (or the
// descriptor failed, for its reader to tell). A cancel check ends the wait early (false
// as well: ask it again to tell the two apart).
bool awaitInput(int fd, Clock::duration limit, const CancelCheck &cancelled = CancelCheck());

} // namespace SerialLine
