#include "comm/TcpTransfer.h"

#include "comm/ExceptionReply.h"
#include "comm/ResponseTimeout.h"
#include "platform/StreamSocket.h"

#include <cerrno>
#include <cstring>

bool TcpTransfer::suits(modbus_t *context) { return context && modbus_get_header_length(context) == headerLength; }

int TcpTransfer::exchange(modbus_t *context, const quint8 *pdu, int pduLength, quint8 *reply)
{
    const int unit = modbus_get_slave(context);
    ++m_transactionId;
    quint8 request[headerLength + 1 + 5 + 2 * MODBUS_MAX_WRITE_REGISTERS];
    if (pduLength > int(sizeof request) - headerLength)
        return failed(EINVAL);
    const int length = pduLength + 1;
    const quint8 header[headerLength] = {quint8(m_transactionId >> 8), quint8(m_transactionId), 0,           0,
                                         quint8(length >> 8),          quint8(length),          quint8(unit)};
    std::memcpy(request, header, headerLength);
    std::memcpy(request + headerLength, pdu, size_t(pduLength));
    if (!StreamSocket::sendAll(modbus_get_socket(context), request, size_t(headerLength + pduLength),
                               ResponseTimeout::ms(context, ResponseTimeout::sendCeilingMs)))
        return -1;
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    for (int dropped = 0; dropped <= maxDroppedReplies; ++dropped) {
        const int received = modbus_receive_confirmation(context, adu);
        if (received == -1)
            return -1;
        if (received < headerLength + 2)
            return failed(EMBBADDATA);
        if (quint16(adu[0] << 8 | adu[1]) != m_transactionId)
            continue; // a late reply to an earlier request
        if (adu[2] != 0 || adu[3] != 0 || adu[6] != unit)
            return failed(EMBBADDATA);
        const int error = ExceptionReply::replyError(pdu[0], adu + headerLength, received - headerLength);
        if (error != 0)
            return failed(error);
        std::memcpy(reply, adu + headerLength, size_t(received - headerLength));
        return received - headerLength;
    }
    return failed(EMBBADDATA);
}
