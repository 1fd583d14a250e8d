#include "comm/LinkResync.h"

#include "comm/ExceptionReply.h"
#include "comm/ResponseTimeout.h"
#include "platform/SerialLine.h"

#include <QtGlobal>

#include <cerrno>

namespace {

// The header length of a libmodbus RTU context (the slave address).
constexpr int rtuHeaderLength = 1;

} // namespace

bool LinkResync::isRtu(modbus_t *context) { return context && modbus_get_header_length(context) == rtuHeaderLength; }

int LinkResync::silenceMs(modbus_t *context)
{
    const int gapUs = SerialLine::interFrameGapUs(SerialLine::baudRate(modbus_get_socket(context)));
    return qMax(minimumSilenceMs, (gapUs + 999) / 1000);
}

int LinkResync::lateReplyGuardMs(modbus_t *context)
{
    return qMax(ResponseTimeout::ms(context, timeoutCeilingMs), silenceMs(context));
}

QElapsedTimer LinkResync::beforeRequest(modbus_t *context)
{
    if (context && modbus_get_socket(context) >= 0)
        modbus_flush(context);
    QElapsedTimer sent;
    sent.start();
    return sent;
}

void LinkResync::waitOutFailedRequest(modbus_t *context, const QElapsedTimer &sent)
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
    const int timeout = ResponseTimeout::ms(context, timeoutCeilingMs);
    if (sent.isValid() && !SerialLine::discardFor(fd, timeout - int(sent.elapsed())))
        return; // the descriptor failed: nothing more comes
    const int guard = lateReplyGuardMs(context);
    SerialLine::waitForSilence(fd, guard, lateReplyGuardLimit * guard);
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
            SerialLine::waitForSilence(modbus_get_socket(context), gap,
                                       qMax(ResponseTimeout::ms(context, timeoutCeilingMs), gap));
        } else {
            waitOutFailedRequest(context, sent);
        }
    }
    modbus_flush(context);
    errno = error;
}
