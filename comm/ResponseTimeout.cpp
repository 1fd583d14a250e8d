/*
 * Converts a context's response time-out to whole milliseconds, widened to 64 bits so that the
 * multiplication cannot overflow.
 */
#include "comm/ResponseTimeout.h"

#include <QtGlobal>

int ResponseTimeout::ms(modbus_t *context)
{
    uint32_t seconds = 0, microseconds = 0;
    if (modbus_get_response_timeout(context, &seconds, &microseconds) != 0)
        return 1000;
    return int(qMin<quint64>(quint64(seconds) * 1000 + microseconds / 1000, quint64(ceilingMs)));
}
