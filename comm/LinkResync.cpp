#include "comm/LinkResync.h"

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

bool LinkResync::isExceptionReply(int error) { return error >= EMBXILFUN && error <= EMBXGTAR; }

void LinkResync::waitOutFailedRequest(modbus_t *context, const QElapsedTimer &sent)
{
    // Noise before a reply (a line turnaround) fails the transfer at once, while the true
    // reply may still be on its way: it has the same slave, function and byte count and a
    // good checksum, and sent for the next request it would be taken for that one's. It can
    // come until the failed request's own time-out has run out, so nothing is sent before.
    const int fd = modbus_get_socket(context);
    const int timeout = ResponseTimeout::ms(context, timeoutCeilingMs);
    const int gap = silenceMs(context);
    if (!sent.isValid() || SerialLine::discardFor(fd, timeout - int(sent.elapsed())))
        // The rest of a frame ends before the line falls silent; noise that never stops is
        // given up on after one more time-out.
        SerialLine::waitForSilence(fd, gap, qMax(timeout, gap));
}

void LinkResync::afterFailure(modbus_t *context, const QElapsedTimer &sent)
{
    if (!context || modbus_get_socket(context) < 0)
        return;
    const int error = errno;
    if (isRtu(context)) {
        const int fd = modbus_get_socket(context);
        const int gap = silenceMs(context);
        if (error == ETIMEDOUT) {
            // A meter that let its time-out pass may still be working on the reply, with
            // the line quiet meanwhile; sent now, the next request would take that reply
            // for its own (same slave, function and byte count, good checksum). So the
            // line must stay quiet for a whole time-out, and what comes meanwhile is
            // dropped. Noise that never stops is given up on after a few time-outs.
            const int guard = lateReplyGuardMs(context);
            SerialLine::waitForSilence(fd, guard, lateReplyGuardLimit * guard);
        } else if (isExceptionReply(error)) {
            // The meter has answered this request; only the rest of its frame may follow.
            SerialLine::waitForSilence(fd, gap, qMax(ResponseTimeout::ms(context, timeoutCeilingMs), gap));
        } else {
            waitOutFailedRequest(context, sent);
        }
    }
    modbus_flush(context);
    errno = error;
}
