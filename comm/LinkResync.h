#pragma once

#include <QElapsedTimer>

#include <modbus.h>

// Keeps a Modbus link's byte stream in step with its requests. An RTU frame carries no
// transaction id: a reply that comes after its time-out, or a few bytes of noise, stay
// in the input and would be read as the reply to the next request, and every request
// after it, for as long as the link runs. So a link drops its pending input before
// every request. After a failed transfer a serial link sends nothing until no reply to
// the failed request can still come, and drops what came meanwhile: whatever the failure
// (a time-out, noise, a bad frame), the failed request's time-out must have run out,
// counted from when it was sent, and the line must then stay quiet for a whole response
// time-out. A reply still on its way thus arrives while nothing is asked and is dropped,
// instead of answering the next request. An exception reply is the meter's answer to the
// request: the line need only fall silent. A TCP link drops what is pending after a
// failed transfer as well: garbage from the peer is never parsed as the start of the
// next reply (late TCP replies are told apart by their transaction id anyway).
class LinkResync
{
public:
    // Before a request is sent: drops pending input and starts the clock the waits after
    // a failure count from.
    static QElapsedTimer beforeRequest(modbus_t *context);
    // After a request failed (time-out, bad frame, refused reply); sent is the clock
    // beforeRequest gave for it. Keeps errno.
    static void afterFailure(modbus_t *context, const QElapsedTimer &sent);

    // The quiet that tells the end of a burst on a serial line: the inter-frame gap of the
    // line's speed, and no less than what the system's serial drivers and USB adapters
    // take to hand on a byte.
    static int silenceMs(modbus_t *context);

    // The quiet a serial line must keep after a failed transfer, once the failed request's
    // time-out has run out, before the next request: the response time-out (at least the
    // inter-frame gap).
    static int lateReplyGuardMs(modbus_t *context);

private:
    static bool isRtu(modbus_t *context);
    // After any failure but an exception reply: the failed request's time-out runs out,
    // then the line must stay quiet for the late-reply guard; what comes is dropped.
    static void waitOutFailedRequest(modbus_t *context, const QElapsedTimer &sent);
    static constexpr int minimumSilenceMs = 20;
    // The waits after a failure count the response time-out as this long at most, whatever
    // the setting.
    static constexpr int timeoutCeilingMs = 5000;
    // The guard's wait ends after this many guards of unbroken noise at most.
    static constexpr int lateReplyGuardLimit = 3;
};
