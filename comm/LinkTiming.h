#pragma once

#include <chrono>

// The times a Modbus link keeps, made once when it connects from its speed and its
// response time-out, held by the link (the adapter's LinkResync) and read by every wait on
// it: the line's speed is not asked of the driver, nor the time-out of libmodbus, request
// by request. The connect gives libmodbus what it reads itself from these (ModbusAdapter).
struct LinkTiming
{
    using Duration = std::chrono::steady_clock::duration;

    int baudRate = 0;           // serial speed in baud; 0 for a network link
    Duration responseTimeout{}; // how long a reply is waited for
    // How long the rest of an RTU reply is waited for, from one byte to the next, once its
    // first byte came (libmodbus's byte time-out): as long as libmodbus waits by default,
    // never longer than the response time-out.
    Duration byteTimeout{};
    // The silence an RTU request follows: the inter-frame gap, three and a half characters.
    Duration requestGap{};
    // The quiet that tells the end of a burst on a serial line: the inter-frame gap, and no
    // less than what the system's serial drivers and USB adapters take to hand on a byte.
    Duration silence{};
    // The quiet a serial line must keep after a failed transfer, once the failed request's
    // time-out has run out, before the next request: the response time-out and a margin
    // for a reply sent just inside it, which the line and the drivers still deliver late
    // (the inter-frame gap and the drivers' hand-on delay).
    Duration lateReplyGuard{};

    // A link that has not connected: a 1000 ms time-out on a line taken for 9600 baud.
    LinkTiming();
    // A serial link at baudRate (0 or less: taken for 9600) with a time-out of timeoutMs.
    static LinkTiming serial(int baudRate, int timeoutMs);
    // A network link with a time-out of timeoutMs.
    static LinkTiming network(int timeoutMs);

    int responseTimeoutMs() const;

    // What hands on a byte in the system's serial drivers and USB adapters at most.
    static constexpr int driverDelayMs = 20;
    // libmodbus's own byte time-out, the longest byteTimeout.
    static constexpr int maxByteTimeoutMs = 500;

private:
    LinkTiming(int baudRate, int timeoutMs);
};
