#include "platform/SerialLine.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace SerialLine {

int interFrameGapUs(int baudRate)
{
    if (baudRate <= 0)
        baudRate = 9600;
    if (baudRate > 19200)
        return 1750;
    return int(3.5 * 11 * 1000000.0 / baudRate + 0.5);
}

namespace {

enum class Input { Quiet, Dropped, Failed, Cancelled };

// Waits until deadline for input and drops what came.
Input dropInput(int fd, Clock::time_point deadline, const CancelCheck &cancelled)
{
    switch (InputWait::until(fd, deadline, cancelled)) {
    case InputWait::Result::Quiet:
        return Input::Quiet;
    case InputWait::Result::Cancelled:
        return Input::Cancelled;
    case InputWait::Result::Failed:
        return Input::Failed;
    case InputWait::Result::Ready:
        break;
    }
    char discard[256];
    if (::read(fd, discard, sizeof discard) < 0 && errno != EINTR && errno != EAGAIN)
        return Input::Failed;
    return Input::Dropped;
}

} // namespace

Wait waitForSilence(int fd, Clock::duration silence, Clock::duration limit, Clock::time_point &quietSince,
                    const CancelCheck &cancelled)
{
    if (fd < 0)
        return Wait::Failed;
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        // Looked at once even when the quiet is already kept: what waits breaks it.
        switch (dropInput(fd, std::min(quietSince + silence, end), cancelled)) {
        case Input::Cancelled:
            return Wait::Cancelled;
        case Input::Failed:
            return Wait::Failed;
        case Input::Dropped:
            quietSince = Clock::now();
            break;
        case Input::Quiet:
            if (Clock::now() >= quietSince + silence)
                return Wait::Done;
            break;
        }
        if (Clock::now() >= end)
            return Wait::Unbroken;
    }
}

Wait discardUntil(int fd, Clock::time_point deadline, Clock::time_point &lastInput, const CancelCheck &cancelled)
{
    if (fd < 0)
        return Wait::Failed;
    for (;;) {
        switch (dropInput(fd, deadline, cancelled)) {
        case Input::Cancelled:
            return Wait::Cancelled;
        case Input::Failed:
            return Wait::Failed;
        case Input::Dropped:
            lastInput = Clock::now();
            break;
        case Input::Quiet:
            return Wait::Done;
        }
    }
}

bool awaitInput(int fd, Clock::duration limit, const CancelCheck &cancelled)
{
    const InputWait::Result result = InputWait::until(fd, Clock::now() + limit, cancelled);
    return result == InputWait::Result::Ready || result == InputWait::Result::Failed;
}

} // namespace SerialLine
