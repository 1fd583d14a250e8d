#include "comm/LinkResync.h"

#include "comm/ExceptionReply.h"
#include "comm/RtuFrame.h"

#include <algorithm>
#include <cerrno>
#include <utility>

LinkResync::LinkResync(AbandonCheck abandoned, AbandonCheck handedOver, AbandonCheck replyUnwanted,
                       AbandonCheck requestUnwanted)
    : m_abandoned(std::move(abandoned)),
      m_handedOver(std::move(handedOver)),
      m_replyUnwanted(std::move(replyUnwanted)),
      m_requestUnwanted(std::move(requestUnwanted))
{}

bool LinkResync::isLineFault(int error)
{
    switch (error) {
    case EMBBADCRC:
    case EMBBADDATA:
    case EMBBADSLAVE:
    case EMBMDATA:
        return true;
    default:
        return false;
    }
}

bool LinkResync::beforeRequest(modbus_t *context, Clock::time_point &sent)
{
    const bool open = context && modbus_get_socket(context) >= 0;
    if (open && m_owed && !waitOutFailedRequest(context)) {
        errno = ECANCELED;
        return false;
    }
    // A network link keeps its stream whole: its frame reader drops what came before the
    // request frame by frame (TcpFrame).
    if (open && RtuFrame::isRtu(context))
        keepRequestGap(context); // drops what is pending as it goes
    // Asked last, as the request would go: a page left during the waits above sends nothing.
    if (m_requestUnwanted && m_requestUnwanted()) {
        errno = ECANCELED;
        return false;
    }
    sent = Clock::now();
    return true;
}

void LinkResync::keepRequestGap(modbus_t *context)
{
    // Measured from the line's last byte; unknown (the link's first request), from now.
    if (!m_quietKnown)
        m_quietSince = Clock::now();
    // A line whose noise never stops for the gap gets the request all the same after a
    // time-out: the reply's checks and the wait after a failure take care of the rest.
    const Clock::duration gap = m_timing.requestGap;
    SerialLine::waitForSilence(modbus_get_socket(context), gap, m_timing.responseTimeout + gap, m_quietSince);
    m_quietKnown = true;
}

void LinkResync::afterReply(modbus_t *context)
{
    if (!RtuFrame::isRtu(context))
        return;
    m_quietSince = Clock::now();
    m_quietKnown = true;
}

bool LinkResync::waitOutFailedRequest(modbus_t *context)
{
    // Whatever failed the transfer (a time-out, noise before the reply as a line turnaround
    // gives, a bad frame), the true reply may still be on its way: it has the same slave,
    // function and byte count and a good checksum, and sent for the next request it would be
    // taken for that one's. The meter may send it until the failed request's own time-out
    // has run out, and a meter that let its time-out pass may still be working on it with
    // the line quiet meanwhile. So what comes until the time-out has run out is dropped, and
    // then the line must stay quiet for the guard; noise that never stops is given up on
    // after a few of them. The waits count from moments of the line, not from when this
    // wait began: one resumed after a task left it waits only the rest.
    const int fd = modbus_get_socket(context);
    const SerialLine::CancelCheck cancelled = [this] { return abandoned(); };
    const Clock::time_point timeoutEnd = m_failedSent + m_failedTimeout;
    Clock::time_point lastInput = m_quietKnown ? m_quietSince : m_failedSent;
    switch (SerialLine::discardUntil(fd, timeoutEnd, lastInput, cancelled)) {
    case SerialLine::Wait::Cancelled:
        m_quietSince = lastInput;
        m_quietKnown = true;
        return false;
    case SerialLine::Wait::Failed:
        m_owed = false; // the descriptor failed: nothing more comes
        return true;
    default:
        break;
    }
    // Quiet from the time-out's end, or from the last byte if one came later (input that
    // came while nobody read the line breaks the quiet when it is read here).
    m_quietSince = std::max(timeoutEnd, lastInput);
    m_quietKnown = true;
    const Clock::duration guard = m_timing.lateReplyGuard;
    if (SerialLine::waitForSilence(fd, guard, lateReplyGuardLimit * guard, m_quietSince, cancelled)
        == SerialLine::Wait::Cancelled)
        return false;
    m_owed = false;
    return true;
}

void LinkResync::afterFailure(modbus_t *context, Clock::time_point sent)
{
    // A network link owes nothing after a failure: a late reply carries its transaction id,
    // and the frame reader drops input that is no frame (TcpFrame).
    if (!RtuFrame::isRtu(context) || modbus_get_socket(context) < 0)
        return;
    const int error = errno;
    if (ExceptionReply::isExceptionReply(error)) {
        // The meter has answered this request; only the rest of its frame may follow.
        const Clock::duration quiet = m_timing.silence;
        m_quietSince = Clock::now();
        m_quietKnown = true;
        SerialLine::waitForSilence(modbus_get_socket(context), quiet, std::max(m_timing.responseTimeout, quiet),
                                   m_quietSince, [this] { return abandoned(); });
    } else {
        m_owed = true;
        m_failedSent = sent;
        m_failedTimeout = m_timing.responseTimeout;
        // The failed receipt may have read bytes until now: the quiet starts no sooner.
        m_quietSince = Clock::now();
        m_quietKnown = true;
        waitOutFailedRequest(context);
    }
    errno = error;
}
