#include "comm/LinkResync.h"

#include "comm/ExceptionReply.h"
#include "comm/ResponseTimeout.h"
#include "platform/SerialLine.h"

#include <QtGlobal>

#include <cerrno>
#include <utility>

namespace {

// The header length of a libmodbus RTU context (the slave address).
constexpr int rtuHeaderLength = 1;

} // namespace

LinkResync::LinkResync(AbandonCheck abandoned) : m_abandoned(std::move(abandoned)) {}

bool LinkResync::isRtu(modbus_t *context) { return context && modbus_get_header_length(context) == rtuHeaderLength; }

int LinkResync::silenceMs(modbus_t *context)
{
    const int gapUs = SerialLine::interFrameGapUs(SerialLine::baudRate(modbus_get_socket(context)));
    return qMax(minimumSilenceMs, (gapUs + 999) / 1000);
}

int LinkResync::lateReplyGuardMs(modbus_t *context) { return qMax(ResponseTimeout::ms(context), silenceMs(context)); }

bool LinkResync::beforeRequest(modbus_t *context, QElapsedTimer &sent)
{
    if (m_owed && context && modbus_get_socket(context) >= 0 && !waitOutFailedRequest(context)) {
        errno = ECANCELED;
        return false;
    }
    if (context && modbus_get_socket(context) >= 0)
        modbus_flush(context);
    sent.start();
    return true;
}

bool LinkResync::waitOutFailedRequest(modbus_t *context)
{
    // Whatever failed the transfer (a time-out, noise before the reply as a line turnaround
    // gives, a bad frame), the true reply may still be on its way: it has the same slave,
    // function and byte count and a good checksum, and sent for the next request it would be
    // taken for that one's. The meter may send it until the failed request's own time-out
    // has run out, and a meter that let its time-out pass may still be working on it with
    // the line quiet meanwhile. So what comes until the time-out has run out is dropped, and
    // then the line must stay quiet for a whole time-out; noise that never stops is given up
    // on after a few of them.
    const int fd = modbus_get_socket(context);
    const SerialLine::CancelCheck cancelled = [this] { return abandoned(); };
    const auto stopReading = [this] {
        m_readUntil.start();
        return false;
    };
    const int guard = lateReplyGuardMs(context);
    const int untilTimeout = m_failedSent.isValid() ? m_failedTimeoutMs - int(m_failedSent.elapsed()) : 0;
    switch (SerialLine::discardFor(fd, untilTimeout, cancelled)) {
    case SerialLine::Wait::Cancelled:
        return stopReading();
    case SerialLine::Wait::Failed:
        m_owed = false; // the descriptor failed: nothing more comes
        return true;
    default:
        break;
    }
    // A wait abandoned earlier read the line until then; with nothing arrived since, the line
    // has been quiet from then on, or from the time-out's end if that came later.
    if (m_readUntil.isValid() && !SerialLine::inputPending(fd)) {
        const qint64 sinceTimeout = m_failedSent.isValid() ? m_failedSent.elapsed() - m_failedTimeoutMs
                                                           : m_readUntil.elapsed();
        const qint64 quietMs = qMin(m_readUntil.elapsed(), sinceTimeout);
        if (quietMs >= guard) {
            m_owed = false;
            m_readUntil.invalidate();
            return true;
        }
    }
    if (SerialLine::waitForSilence(fd, guard, lateReplyGuardLimit * guard, cancelled) == SerialLine::Wait::Cancelled)
        return stopReading();
    m_owed = false;
    m_readUntil.invalidate();
    return true;
}

void LinkResync::afterFailure(modbus_t *context, const QElapsedTimer &sent)
{
    if (!context || modbus_get_socket(context) < 0)
        return;
    const int error = errno;
    if (isRtu(context)) {
        if (ExceptionReply::isExceptionReply(error)) {
            // The meter has answered this request; only the rest of its frame may follow.
            const int gap = silenceMs(context);
            SerialLine::waitForSilence(modbus_get_socket(context), gap, qMax(ResponseTimeout::ms(context), gap),
                                       [this] { return abandoned(); });
        } else {
            m_owed = true;
            m_failedSent = sent;
            m_failedTimeoutMs = ResponseTimeout::ms(context);
            m_readUntil.invalidate();
            waitOutFailedRequest(context);
        }
    }
    modbus_flush(context);
    errno = error;
}
