/*
 * Hands both halves of a transfer to RtuFrame; only the receipt draws on the link, for its timing
 * and its hand-over check.
 */
#include "comm/RtuTransfer.h"

#include "comm/RtuFrame.h"

bool RtuTransfer::suits(modbus_t *context) { return RtuFrame::isRtu(context); }

int RtuTransfer::sendRequest(const LinkResync &, modbus_t *context, const quint8 *pdu, int pduLength)
{
    return RtuFrame::sendRequest(context, pdu, pduLength);
}

int RtuTransfer::receiveReply(const LinkResync &link, modbus_t *context, quint8 *reply)
{
    return RtuFrame::receivePdu(context, link.timing(), reply, link.handOverCheck());
}
