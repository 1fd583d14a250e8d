#include "platform/InputWait.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace InputWait {

namespace {

timespec toTimespec(Clock::duration wait)
{
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::max(wait, Clock::duration::zero())).count();
    return timespec{time_t(us / 1000000), long(us % 1000000) * 1000};
}

} // namespace

Result until(int fd, Clock::time_point deadline, const CancelCheck &cancelled)
{
    if (fd < 0)
        return Result::Failed;
    for (;;) {
        if (cancelled && cancelled())
            return Result::Cancelled;
        const Clock::duration left = deadline - Clock::now();
        const timespec timeout = toTimespec(cancelled ? std::min(left, slice) : left);
        pollfd p{fd, POLLIN, 0};
        const int rc = ppoll(&p, 1, &timeout, nullptr);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return Result::Failed;
        if (rc > 0)
            return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ? Result::Failed : Result::Ready;
        if (Clock::now() >= deadline)
            return Result::Quiet;
    }
}

} // namespace InputWait
