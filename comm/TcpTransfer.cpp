/*
 * Sends and receives through the same TcpFrame, because a reply is matched against the transaction
 * id its last send stored.
 */
#include "comm/TcpTransfer.h"

int TcpTransfer::sendRequest(const LinkResync &link, modbus_t *context, const quint8 *pdu, int pduLength)
{
    return m_frame.sendRequest(context, link.timing(), pdu, pduLength);
}

int TcpTransfer::receiveReply(const LinkResync &link, modbus_t *context, quint8 *reply)
{
    return m_frame.receivePdu(context, link.timing(), reply, link.replyUnwantedCheck());
}
