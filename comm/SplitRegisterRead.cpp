#include "comm/SplitRegisterRead.h"

#include "comm/ExceptionReply.h"
#include "comm/RequestPdu.h"
#include "comm/ResponseTimeout.h"
#include "comm/RtuFrame.h"
#include "comm/TcpTransfer.h"
#include "platform/StreamSocket.h"

#include <cerrno>
#include <cstring>

bool SplitRegisterRead::suits(modbus_t *context, int count)
{
    return count >= 1 && count <= MODBUS_MAX_READ_REGISTERS
        && (RtuFrame::isRtu(context) || TcpTransfer::suits(context));
}

int SplitRegisterRead::send(LinkResync &link, modbus_t *context, int address, int count)
{
    m_sent = false;
    if (count > MODBUS_MAX_READ_REGISTERS)
        return RequestPdu::failed(EMBMDATA);
    if (!suits(context, count) || address < 0 || address + count > 0x10000)
        return RequestPdu::failed(EINVAL);
    m_count = count;
    m_slave = modbus_get_slave(context);
    const quint8 pdu[] = {quint8(MODBUS_FC_READ_HOLDING_REGISTERS), quint8(address >> 8), quint8(address),
                          quint8(count >> 8), quint8(count)};
    if (!link.beforeRequest(context, m_sentAt))
        return -1;
    // A request that did not go out owes the line no wait: no reply to it can come.
    const bool sent = RtuFrame::isRtu(context) ? RtuFrame::sendRequest(context, pdu, int(sizeof pdu)) == 0
                                               : sendTcp(context, pdu, int(sizeof pdu));
    if (!sent)
        return -1;
    m_sent = true;
    return 0;
}

bool SplitRegisterRead::sendTcp(modbus_t *context, const quint8 *pdu, int pduLength)
{
    // The TCP header is written here, with a transaction id of this reader's own, so
    // that the reply can be told from late replies to earlier requests.
    ++m_transactionId;
    quint8 request[tcpHeaderLength + 5];
    const quint8 header[tcpHeaderLength] = {quint8(m_transactionId >> 8), quint8(m_transactionId), 0, 0, 0,
                                            quint8(pduLength + 1),        quint8(m_slave)};
    std::memcpy(request, header, tcpHeaderLength);
    std::memcpy(request + tcpHeaderLength, pdu, size_t(pduLength));
    return StreamSocket::sendAll(modbus_get_socket(context), request, size_t(tcpHeaderLength + pduLength),
                                 ResponseTimeout::ms(context));
}

int SplitRegisterRead::receive(LinkResync &link, modbus_t *context, quint16 *words)
{
    if (!context || !m_sent)
        return RequestPdu::failed(EINVAL);
    m_sent = false;
    quint8 pdu[MODBUS_MAX_PDU_LENGTH];
    int length = receivePdu(link, context, pdu);
    if (length != -1) {
        const int error = ExceptionReply::replyError(MODBUS_FC_READ_HOLDING_REGISTERS, pdu, length);
        if (error != 0)
            length = RequestPdu::failed(error);
        else if (pdu[1] != 2 * m_count || length != 2 + 2 * m_count)
            length = RequestPdu::failed(EMBBADDATA);
    }
    if (length == -1) {
        link.afterFailure(context, m_sentAt);
        return -1;
    }
    link.afterReply(context);
    for (int i = 0; i < m_count; ++i)
        words[i] = quint16(pdu[2 + 2 * i] << 8 | pdu[3 + 2 * i]);
    return m_count;
}

int SplitRegisterRead::receivePdu(const LinkResync &link, modbus_t *context, quint8 *pdu)
{
    if (!RtuFrame::isRtu(context))
        return receiveTcpPdu(context, pdu);
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    const int received = RtuFrame::receiveReply(context, adu, link.handOverCheck());
    if (received == -1)
        return -1;
    const int length = received - RtuFrame::headerLength - RtuFrame::checksumLength;
    std::memcpy(pdu, adu + RtuFrame::headerLength, size_t(length));
    return length;
}

int SplitRegisterRead::receiveTcpPdu(modbus_t *context, quint8 *pdu)
{
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    for (int dropped = 0; dropped <= maxDroppedReplies; ++dropped) {
        const int received = modbus_receive_confirmation(context, adu);
        if (received == -1)
            return -1;
        if (received < tcpHeaderLength + 2)
            return RequestPdu::failed(EMBBADDATA);
        if (quint16(adu[0] << 8 | adu[1]) != m_transactionId)
            continue; // a late reply to an earlier request
        // Another unit behind a gateway answered: refused as an RTU reply from
        // another slave is.
        if (adu[2] != 0 || adu[3] != 0 || adu[6] != m_slave)
            return RequestPdu::failed(EMBBADDATA);
        std::memcpy(pdu, adu + tcpHeaderLength, size_t(received - tcpHeaderLength));
        return received - tcpHeaderLength;
    }
    return RequestPdu::failed(EMBBADDATA);
}
