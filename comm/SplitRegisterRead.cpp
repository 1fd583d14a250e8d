/*
 * Runs a register read in two calls, a send and then one receive. A successful send leaves behind
 * the count, the send time and the mark that a reply is due; receive uses up the mark. The link is
 * asked before each request and told how its reply turned out, while RTU and TCP differ only in
 * the framing.
 */
#include "comm/SplitRegisterRead.h"

#include "comm/ExceptionReply.h"
#include "comm/RequestPdu.h"
#include "comm/RtuFrame.h"

#include <cerrno>
#include <cstring>

bool SplitRegisterRead::suits(modbus_t *context, int count)
{
    return count >= 1 && count <= MODBUS_MAX_READ_REGISTERS && (RtuFrame::isRtu(context) || TcpFrame::isTcp(context));
}

int SplitRegisterRead::send(LinkResync &link, modbus_t *context, int address, int count)
{
    m_sent = false;
    // Tested before suits, which would turn the same count into EINVAL.
    if (count > MODBUS_MAX_READ_REGISTERS)
        return RequestPdu::failed(EMBMDATA);
    // Register 65535 can still be read: with count 1 the sum is 65536 and passes, with count 2 it
    // does not.
    if (!suits(context, count) || address < 0 || address + count > 0x10000)
        return RequestPdu::failed(EINVAL);
    m_count = count;
    const quint8 pdu[] = {quint8(MODBUS_FC_READ_HOLDING_REGISTERS), quint8(address >> 8), quint8(address),
                          quint8(count >> 8), quint8(count)};
    if (!link.beforeRequest(context, m_sentAt))
        return -1;
    // A request that did not go out owes the line no wait: no reply to it can come.
    const bool sent = RtuFrame::isRtu(context)
        ? RtuFrame::sendRequest(context, pdu, int(sizeof pdu)) == 0
        : m_tcpFrame.sendRequest(context, link.timing(), pdu, int(sizeof pdu)) == 0;
    if (!sent)
        return -1;
    m_sent = true;
    return 0;
}

int SplitRegisterRead::receive(LinkResync &link, modbus_t *context, quint16 *words)
{
    if (!context || !m_sent)
        return RequestPdu::failed(EINVAL);
    m_sent = false;
    quint8 pdu[MODBUS_MAX_PDU_LENGTH];
    int length = receivePdu(link, context, pdu);
    if (length != -1) {
        // Three registers need a byte count of 6 and a PDU of 8 bytes; another size is a bad
        // frame, so the loop below reads only received bytes.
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
    // High byte first: 0x12 and 0x34 become 0x1234.
    for (int i = 0; i < m_count; ++i)
        words[i] = quint16(pdu[2 + 2 * i] << 8 | pdu[3 + 2 * i]);
    return m_count;
}

int SplitRegisterRead::receivePdu(const LinkResync &link, modbus_t *context, quint8 *pdu)
{
    if (RtuFrame::isRtu(context))
        return RtuFrame::receivePdu(context, link.timing(), pdu, link.handOverCheck());
    return m_tcpFrame.receivePdu(context, link.timing(), pdu, link.replyUnwantedCheck());
}
