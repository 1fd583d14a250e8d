#include "comm/ExceptionReply.h"

namespace ExceptionReply {

namespace {

constexpr int exceptionFlag = 0x80;

} // namespace

int errorNumber(int code) { return code >= 0 && code < MODBUS_EXCEPTION_MAX ? MODBUS_ENOBASE + code : EMBBADEXC; }

int replyError(int requestFunction, const quint8 *pdu, int length)
{
    if (!pdu || length < 1)
        return EMBBADDATA;
    if (pdu[0] == requestFunction)
        return 0;
    if (pdu[0] == (requestFunction | exceptionFlag) && length == 2)
        return errorNumber(pdu[1]);
    return EMBBADDATA;
}

bool isExceptionReply(int error)
{
    return (error >= MODBUS_ENOBASE && error < MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX) || error == EMBBADEXC;
}

} // namespace ExceptionReply
