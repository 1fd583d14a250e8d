#include "comm/SplitRegisterRead.h"

#include "comm/ExceptionReply.h"
#include "comm/LinkResync.h"
#include "comm/ResponseTimeout.h"
#include "platform/StreamSocket.h"

#include <cerrno>

bool SplitRegisterRead::suits(modbus_t *context, int count)
{
    if (!context || count < 1 || count > MODBUS_MAX_READ_REGISTERS)
        return false;
    const int header = modbus_get_header_length(context);
    return header == tcpHeaderLength || header == rtuHeaderLength;
}

int SplitRegisterRead::send(LinkResync &link, modbus_t *context, int address, int count)
{
    m_sent = false;
    if (!suits(context, count) || address < 0 || address + count > 0x10000) {
        errno = EINVAL;
        return -1;
    }
    m_count = count;
    m_slave = modbus_get_slave(context);
    const quint8 pdu[] = {quint8(MODBUS_FC_READ_HOLDING_REGISTERS), quint8(address >> 8), quint8(address),
                          quint8(count >> 8), quint8(count)};
    if (modbus_get_header_length(context) == rtuHeaderLength) {
        // libmodbus adds the checksum to a raw request of slave address and PDU.
        const quint8 request[] = {quint8(m_slave), pdu[0], pdu[1], pdu[2], pdu[3], pdu[4]};
        if (!link.beforeRequest(context, m_sentAt))
            return -1;
        if (modbus_send_raw_request(context, request, int(sizeof request)) == -1) {
            link.afterFailure(context, m_sentAt);
            return -1;
        }
    } else {
        // The TCP header is written here, with a transaction id of this reader's own, so
        // that the reply can be told from late replies to earlier requests.
        ++m_transactionId;
        const quint8 request[] = {quint8(m_transactionId >> 8),
                                  quint8(m_transactionId),
                                  0,
                                  0,
                                  0,
                                  6,
                                  quint8(m_slave),
                                  pdu[0],
                                  pdu[1],
                                  pdu[2],
                                  pdu[3],
                                  pdu[4]};
        if (!link.beforeRequest(context, m_sentAt))
            return -1;
        if (!StreamSocket::sendAll(modbus_get_socket(context), request, sizeof request,
                                   ResponseTimeout::ms(context, ResponseTimeout::sendCeilingMs))) {
            link.afterFailure(context, m_sentAt);
            return -1;
        }
    }
    m_sent = true;
    return 0;
}

int SplitRegisterRead::receive(LinkResync &link, modbus_t *context, quint16 *words)
{
    if (!context || !m_sent) {
        errno = EINVAL;
        return -1;
    }
    m_sent = false;
    const int count = receiveReply(context, words);
    if (count == -1)
        link.afterFailure(context, m_sentAt);
    return count;
}

int SplitRegisterRead::receiveReply(modbus_t *context, quint16 *words)
{
    const bool tcp = modbus_get_header_length(context) == tcpHeaderLength;
    const int header = tcp ? tcpHeaderLength : rtuHeaderLength;
    const int checksum = tcp ? 0 : rtuChecksumLength;
    quint8 reply[MODBUS_MAX_ADU_LENGTH];
    for (int dropped = 0; dropped <= maxDroppedReplies; ++dropped) {
        const int length = modbus_receive_confirmation(context, reply);
        if (length == -1)
            return -1;
        if (length < header + 2) {
            errno = EMBBADDATA;
            return -1;
        }
        if (tcp) {
            const quint16 id = quint16(reply[0] << 8 | reply[1]);
            if (id != m_transactionId)
                continue; // a late reply to an earlier request
            // Another unit behind a gateway answered: refused as an RTU reply from
            // another slave is.
            if (reply[2] != 0 || reply[3] != 0 || reply[6] != m_slave) {
                errno = EMBBADDATA;
                return -1;
            }
        } else if (reply[0] != m_slave && m_slave != MODBUS_BROADCAST_ADDRESS) {
            errno = EMBBADDATA;
            return -1;
        }
        const int error = ExceptionReply::replyError(MODBUS_FC_READ_HOLDING_REGISTERS, reply + header,
                                                     length - header - checksum);
        if (error != 0) {
            errno = error;
            return -1;
        }
        if (reply[header + 1] != 2 * m_count || length != header + 2 + 2 * m_count + checksum) {
            errno = EMBBADDATA;
            return -1;
        }
        const quint8 *data = reply + header + 2;
        for (int i = 0; i < m_count; ++i)
            words[i] = quint16(data[2 * i] << 8 | data[2 * i + 1]);
        return m_count;
    }
    errno = EMBBADDATA;
    return -1;
}
