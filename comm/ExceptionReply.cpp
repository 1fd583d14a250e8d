#include "comm/ExceptionReply.h"

namespace ExceptionReply {

int errorNumber(int code) { return code >= 0 && code < MODBUS_EXCEPTION_MAX ? MODBUS_ENOBASE + code : EMBBADEXC; }

bool isExceptionReply(int error)
{
    return (error >= MODBUS_ENOBASE && error < MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX) || error == EMBBADEXC;
}

} // namespace ExceptionReply
