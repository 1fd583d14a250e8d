#pragma once

#include "comm/LinkTiming.h"
#include "platform/SerialLine.h"

#include <functional>
#include <modbus.h>

// Keeps a Modbus link's byte stream in step with its requests. An RTU frame carries no
// transaction id: a reply that comes after its time-out, or a few bytes of noise, stay
// in the input and would be read as the reply to the next request, and every request
// after it, for as long as the link runs. So a link drops its pending input before
// every request, and an RTU request goes out only once the line has been silent for the
// inter-frame gap since its last byte, so that the meter tells it from the frame before.
// After a failed transfer a serial link sends nothing until no reply to the failed
// request can still come, and drops what came meanwhile: whatever the failure (a
// time-out, noise, a bad frame), the failed request's time-out must have run out,
// counted from when it was sent, and the line must then stay quiet for the late-reply
// guard: a whole response time-out and a margin for delivery, however long the time-out
// is set. A reply the meter sends within twice the time-out thus arrives while nothing is
// asked and is dropped, instead of answering the next request. A reply later than that
// cannot be told from the next request's own. An exception reply is the meter's answer
// to the request: the line need only fall silent. A TCP link owes its line nothing: its
// replies are read as whole frames by their length (TcpFrame), a late one is told apart by
// its transaction id, and input that is no frame is dropped there.
//
// The wait after a failure belongs to the line, not to the task that waits: a task nobody
// wants any more (see the abandon check) stops waiting at once and sends nothing more, and
// only the rest of the wait is owed to whatever is sent on the line next: the quiet the
// line kept before the wait was left counts. One per link; used by the link's running
// task only. Every wait takes its length from the link's timing, made when it connected.
class LinkResync
{
public:
    using Clock = SerialLine::Clock;
    // Asked while a wait runs: true when the task waiting is no longer wanted.
    using AbandonCheck = std::function<bool()>;
    explicit LinkResync(AbandonCheck abandoned = AbandonCheck(), AbandonCheck handedOver = AbandonCheck(),
                        AbandonCheck replyUnwanted = AbandonCheck(), AbandonCheck requestUnwanted = AbandonCheck());

    // The timing of the link the running task uses.
    void setTiming(const LinkTiming &timing) { m_timing = timing; }
    const LinkTiming &timing() const { return m_timing; }

    // Asked while a reply is awaited on a serial line: true when the line is being handed
    // to another user (the boot loader), so that not even the reply on its way is waited for.
    const AbandonCheck &handOverCheck() const { return m_handedOver; }
    // Asked while a reply is awaited on a network link: true when the reply is no longer
    // wanted. Its transaction id tells it from the replies awaited later, so its wait may
    // end at once; a serial line's reply wait runs on, and the wait after it is ended.
    const AbandonCheck &replyUnwantedCheck() const { return m_replyUnwanted; }

    // Before a request is sent: on a serial line, waits out what an earlier failure still
    // owes the line and the silence before a request, dropping pending input; sets sent, the
    // moment the waits after a failure count from. False, with errno ECANCELED, when the
    // task was abandoned meanwhile, or its request is no longer wanted when the line is
    // ready for it (a page's read once the page is left): nothing may be sent.
    bool beforeRequest(modbus_t *context, Clock::time_point &sent);
    // After the request's reply came whole: the line's last byte.
    void afterReply(modbus_t *context);
    // After a request failed (time-out, bad frame, refused reply) on a serial line; sent is
    // the moment beforeRequest set for it. Nothing on a network link. Keeps errno.
    void afterFailure(modbus_t *context, Clock::time_point sent);
    // Whether the line is still owed the wait of a failure: a task abandoned in it sends
    // nothing more.
    bool owesWait() const { return m_owed; }

    // Whether a failure came from the line rather than the meter: a bad frame or noise
    // (not silence, not the meter's refusal, not a task ended), so that the same request
    // may well succeed once the line is in step again.
    static bool isLineFault(int error);

private:
    bool abandoned() const { return m_abandoned && m_abandoned(); }
    // Waits out the owed wait: the failed request's time-out runs out, then the line must
    // stay quiet for the late-reply guard; what comes is dropped. False when abandoned:
    // the rest of the wait is owed still.
    bool waitOutFailedRequest(modbus_t *context);
    // Waits until the line has been silent for the gap of a request.
    void keepRequestGap(modbus_t *context);

    // The guard's wait ends after this many guards of unbroken noise at most.
    static constexpr int lateReplyGuardLimit = 3;

    AbandonCheck m_abandoned;
    AbandonCheck m_handedOver;
    AbandonCheck m_replyUnwanted;
    AbandonCheck m_requestUnwanted;
    LinkTiming m_timing;
    // The wait a failed request owes the line: from its send, its time-out; then the guard.
    bool m_owed = false;
    Clock::time_point m_failedSent;
    Clock::duration m_failedTimeout{};
    // The line's last byte as this link saw it (received, or dropped in a wait): the
    // quiet counts from there. Input nobody read came at a moment unknown, and breaks the
    // quiet when it is read.
    bool m_quietKnown = false;
    Clock::time_point m_quietSince;
};
