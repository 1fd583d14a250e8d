#include "comm/TcpTransfer.h"

#include "comm/ExceptionReply.h"
#include "comm/RequestPdu.h"
#include "comm/ResponseTimeout.h"
#include "platform/StreamSocket.h"

#include <cerrno>
#include <cstring>

bool TcpTransfer::suits(modbus_t *context) { return context && modbus_get_header_length(context) == headerLength; }

int TcpTransfer::sendRequest(modbus_t *context, const quint8 *pdu, int pduLength)
{
    quint8 request[headerLength + RequestPdu::maxLength];
    if (pduLength < 1 || pduLength > RequestPdu::maxLength)
        return RequestPdu::failed(EINVAL);
    const int unit = modbus_get_slave(context);
    ++m_transactionId;
    const int length = pduLength + 1;
    const quint8 header[headerLength] = {quint8(m_transactionId >> 8), quint8(m_transactionId), 0,           0,
                                         quint8(length >> 8),          quint8(length),          quint8(unit)};
    std::memcpy(request, header, headerLength);
    std::memcpy(request + headerLength, pdu, size_t(pduLength));
    return StreamSocket::sendAll(modbus_get_socket(context), request, size_t(headerLength + pduLength),
                                 ResponseTimeout::ms(context))
        ? 0
        : -1;
}

int TcpTransfer::receiveReply(const LinkResync &, modbus_t *context, const quint8 *pdu, quint8 *reply)
{
    const int unit = modbus_get_slave(context);
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    for (int dropped = 0; dropped <= maxDroppedReplies; ++dropped) {
        const int received = modbus_receive_confirmation(context, adu);
        if (received == -1)
            return -1;
        if (received < headerLength + 2)
            return RequestPdu::failed(EMBBADDATA);
        if (quint16(adu[0] << 8 | adu[1]) != m_transactionId)
            continue; // a late reply to an earlier request
        if (adu[2] != 0 || adu[3] != 0 || adu[6] != unit)
            return RequestPdu::failed(EMBBADDATA);
        const int error = ExceptionReply::replyError(pdu[0], adu + headerLength, received - headerLength);
        if (error != 0)
            return RequestPdu::failed(error);
        std::memcpy(reply, adu + headerLength, size_t(received - headerLength));
        return received - headerLength;
    }
    return RequestPdu::failed(EMBBADDATA);
}
