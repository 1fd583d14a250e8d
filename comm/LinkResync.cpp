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

void LinkResync::beforeRequest(modbus_t *context)
{
    if (context && modbus_get_socket(context) >= 0)
        modbus_flush(context);
}

void LinkResync::afterFailure(modbus_t *context)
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
        } else {
            // The rest of a bad frame ends before the line falls silent; noise that never
            // stops is given up on after one time-out.
            SerialLine::waitForSilence(fd, gap, qMax(ResponseTimeout::ms(context, timeoutCeilingMs), gap));
        }
    }
    modbus_flush(context);
    errno = error;
}
