#pragma once

#include <QElapsedTimer>

#include <functional>
#include <modbus.h>

// Keeps a Modbus link's byte stream in step with its requests. An RTU frame carries no
// transaction id: a reply that comes after its time-out, or a few bytes of noise, stay
// in the input and would be read as the reply to the next request, and every request
// after it, for as long as the link runs. So a link drops its pending input before
// every request. After a failed transfer a serial link sends nothing until no reply to
// the failed request can still come, and drops what came meanwhile: whatever the failure
// (a time-out, noise, a bad frame), the failed request's time-out must have run out,
// counted from when it was sent, and the line must then stay quiet for a whole response
// time-out, however long the time-out is set. A reply still on its way thus arrives while
// nothing is asked and is dropped, instead of answering the next request. A reply later
// than that (more than about twice the time-out after its request) cannot be told from
// the next request's own. An exception reply is the meter's answer to the request: the
// line need only fall silent. A TCP link drops what is pending after a failed transfer as
// well: garbage from the peer is never parsed as the start of the next reply (late TCP
// replies are told apart by their transaction id anyway).
//
// The wait after a failure belongs to the line, not to the task that waits: a task nobody
// wants any more (see the abandon check) stops waiting at once and sends nothing more, and
// the rest of the wait is owed to whatever is sent on the line next. One per link; used by
// the link's running task only.
class LinkResync
{
public:
    // Asked while a wait runs: true when the task waiting is no longer wanted.
    using AbandonCheck = std::function<bool()>;
    explicit LinkResync(AbandonCheck abandoned = AbandonCheck());

    // Before a request is sent: waits out what an earlier failure still owes the line, drops
    // pending input and starts sent, the clock the waits after a failure count from. False,
    // with errno ECANCELED, when the task was abandoned meanwhile: nothing may be sent.
    bool beforeRequest(modbus_t *context, QElapsedTimer &sent);
    // After a request failed (time-out, bad frame, refused reply); sent is the clock
    // beforeRequest started for it. Keeps errno.
    void afterFailure(modbus_t *context, const QElapsedTimer &sent);
    // Whether the line is still owed the wait of a failure: a task abandoned in it sends
    // nothing more.
    bool owesWait() const { return m_owed; }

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
    bool abandoned() const { return m_abandoned && m_abandoned(); }
    // Waits out the owed wait: the failed request's time-out runs out, then the line must
    // stay quiet for the late-reply guard; what comes is dropped. False when abandoned:
    // the wait is owed still.
    bool waitOutFailedRequest(modbus_t *context);

    static constexpr int minimumSilenceMs = 20;
    // The guard's wait ends after this many guards of unbroken noise at most.
    static constexpr int lateReplyGuardLimit = 3;

    AbandonCheck m_abandoned;
    // The wait a failed request owes the line: from its send, its time-out; then the guard.
    bool m_owed = false;
    QElapsedTimer m_failedSent;
    int m_failedTimeoutMs = 0;
    // When an abandoned wait stopped reading the line: all input up to then was dropped.
    QElapsedTimer m_readUntil;
};
