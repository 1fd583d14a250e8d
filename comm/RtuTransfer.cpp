#include "comm/RtuTransfer.h"

#include "comm/ExceptionReply.h"
#include "comm/RequestPdu.h"

#include <cerrno>
#include <cstring>

bool RtuTransfer::suits(modbus_t *context) { return context && modbus_get_header_length(context) == headerLength; }

int RtuTransfer::exchange(modbus_t *context, const quint8 *pdu, int pduLength, quint8 *reply)
{
    const int slave = modbus_get_slave(context);
    quint8 request[headerLength + RequestPdu::maxLength];
    if (pduLength > RequestPdu::maxLength)
        return failed(EINVAL);
    request[0] = quint8(slave);
    std::memcpy(request + headerLength, pdu, size_t(pduLength));
    // libmodbus adds the checksum to a raw request of slave address and PDU.
    if (modbus_send_raw_request(context, request, headerLength + pduLength) == -1)
        return -1;
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    const int received = modbus_receive_confirmation(context, adu);
    if (received == -1)
        return -1;
    if (received < headerLength + 2 + checksumLength)
        return failed(EMBBADDATA);
    if (adu[0] != slave && slave != MODBUS_BROADCAST_ADDRESS)
        return failed(EMBBADDATA);
    const int length = received - headerLength - checksumLength;
    const int error = ExceptionReply::replyError(pdu[0], adu + headerLength, length);
    if (error != 0)
        return failed(error);
    std::memcpy(reply, adu + headerLength, size_t(length));
    return length;
}
