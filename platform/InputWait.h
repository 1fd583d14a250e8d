#pragma once

#include <chrono>
#include <functional>

// The one wait for input on a file descriptor (a serial line, a socket) that a caller may
// end early: the descriptor is polled in slices, and between two slices the caller's
// cancel check is asked, so that a wait nobody wants any more ends within a slice.
namespace InputWait {

using Clock = std::chrono::steady_clock;

// Asked while a wait runs, at least once in every slice: true ends the wait at once.
using CancelCheck = std::function<bool()>;

// The longest slice a wait with a cancel check polls for.
constexpr Clock::duration slice = std::chrono::milliseconds(20);

enum class Result {
    Ready,     // input waits to be read
    Quiet,     // none came by the deadline
    Failed,    // the descriptor failed (an error, a hang-up)
    Cancelled, // the cancel check said so
};

// Waits until input waits on fd or deadline passes, reading nothing. Looks at least once,
// even with the deadline passed already.
Result until(int fd, Clock::time_point deadline, const CancelCheck &cancelled = CancelCheck());

} // namespace InputWait
