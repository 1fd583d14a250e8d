/*
 * Turns a link's baud rate and response time-out into the waits its transfers keep. The factories
 * and the default constructor go through one private constructor.
 */
#include "comm/LinkTiming.h"

#include "platform/SerialLine.h"

#include <algorithm>

using std::chrono::microseconds;
using std::chrono::milliseconds;

LinkTiming::LinkTiming() : LinkTiming(0, 1000) {}

LinkTiming::LinkTiming(int rate, int timeoutMs) : baudRate(std::max(rate, 0))
{
    // A network link keeps baudRate 0, but its gap is still worked out, as for 9600 baud.
    const int lineRate = rate > 0 ? rate : 9600;
    responseTimeout = milliseconds(std::max(timeoutMs, 0));
    // A 1000 ms time-out gives 500 ms here; one of 200 ms stays 200 ms.
    byteTimeout = std::min<Duration>(responseTimeout, milliseconds(maxByteTimeoutMs));
    requestGap = microseconds(SerialLine::interFrameGapUs(lineRate));
    silence = std::max<Duration>(milliseconds(driverDelayMs), requestGap);
    lateReplyGuard = responseTimeout + requestGap + milliseconds(driverDelayMs);
}

LinkTiming LinkTiming::serial(int baudRate, int timeoutMs) { return LinkTiming(baudRate, timeoutMs); }

LinkTiming LinkTiming::network(int timeoutMs) { return LinkTiming(0, timeoutMs); }

int LinkTiming::responseTimeoutMs() const
{
    return int(std::chrono::duration_cast<milliseconds>(responseTimeout).count());
}
