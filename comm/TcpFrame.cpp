#include "comm/TcpFrame.h"

#include "comm/RequestPdu.h"
#include "platform/StreamSocket.h"

#include <cerrno>
#include <cstring>

bool TcpFrame::isTcp(modbus_t *context) { return context && modbus_get_header_length(context) == headerLength; }

int TcpFrame::sendRequest(modbus_t *context, const LinkTiming &timing, const quint8 *pdu, int pduLength)
{
    quint8 request[headerLength + RequestPdu::maxLength];
    if (!isTcp(context) || pduLength < 1 || pduLength > RequestPdu::maxLength)
        return RequestPdu::failed(EINVAL);
    const int unit = modbus_get_slave(context);
    ++m_transactionId;
    const int length = pduLength + 1;
    const quint8 header[headerLength] = {quint8(m_transactionId >> 8), quint8(m_transactionId), 0,           0,
                                         quint8(length >> 8),          quint8(length),          quint8(unit)};
    std::memcpy(request, header, headerLength);
    std::memcpy(request + headerLength, pdu, size_t(pduLength));
    return StreamSocket::sendAll(modbus_get_socket(context), request, size_t(headerLength + pduLength),
                                 timing.responseTimeoutMs())
        ? 0
        : -1;
}

int TcpFrame::receivePdu(modbus_t *context, const LinkTiming &timing, quint8 *pdu,
                         const InputWait::CancelCheck &abandoned)
{
    const int unit = modbus_get_slave(context);
    const InputWait::Clock::time_point deadline = InputWait::Clock::now() + timing.responseTimeout;
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    for (int dropped = 0; dropped <= maxDroppedReplies; ++dropped) {
        // The reply's first bytes are awaited here, in slices that see the abandon; libmodbus
        // then reads the frame they begin.
        switch (InputWait::until(modbus_get_socket(context), deadline, abandoned)) {
        case InputWait::Result::Cancelled:
            return RequestPdu::failed(ECANCELED);
        case InputWait::Result::Quiet:
            return RequestPdu::failed(ETIMEDOUT);
        case InputWait::Result::Ready:
        case InputWait::Result::Failed: // for the read to tell what became of the connection
            break;
        }
        const int received = modbus_receive_confirmation(context, adu);
        if (received == -1)
            return -1;
        if (received < headerLength + 2)
            return RequestPdu::failed(EMBBADDATA);
        if (quint16(adu[0] << 8 | adu[1]) != m_transactionId)
            continue; // a late reply to an earlier request
        if (adu[2] != 0 || adu[3] != 0 || adu[6] != unit)
            return RequestPdu::failed(EMBBADDATA);
        std::memcpy(pdu, adu + headerLength, size_t(received - headerLength));
        return received - headerLength;
    }
    return RequestPdu::failed(EMBBADDATA);
}
