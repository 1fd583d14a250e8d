#include "comm/LinkResync.h"

#include "platform/SerialLine.h"

#include <QtGlobal>

#include <cerrno>

namespace {

// The header length of a libmodbus RTU context (the slave address).
constexpr int rtuHeaderLength = 1;

int responseTimeoutMs(modbus_t *context)
{
    uint32_t seconds = 0, microseconds = 0;
    if (modbus_get_response_timeout(context, &seconds, &microseconds) != 0)
        return 1000;
    return int(qMin<quint64>(quint64(seconds) * 1000 + microseconds / 1000, 5000));
}

} // namespace

bool LinkResync::isRtu(modbus_t *context) { return context && modbus_get_header_length(context) == rtuHeaderLength; }

int LinkResync::silenceMs(modbus_t *context)
{
    const int gapUs = SerialLine::interFrameGapUs(SerialLine::baudRate(modbus_get_socket(context)));
    return qMax(minimumSilenceMs, (gapUs + 999) / 1000);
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
        // The rest of a bad frame, or a late reply still on its way, ends before the
        // line falls silent; noise that never stops is given up on after one time-out.
        SerialLine::waitForSilence(modbus_get_socket(context), silenceMs(context),
                                   qMax(responseTimeoutMs(context), silenceMs(context)));
    }
    modbus_flush(context);
    errno = error;
}
