#include "comm/RtuTransfer.h"

#include "comm/ExceptionReply.h"
#include "comm/RequestPdu.h"
#include "comm/RtuFrame.h"

#include <cerrno>
#include <cstring>

bool RtuTransfer::suits(modbus_t *context) { return RtuFrame::isRtu(context); }

int RtuTransfer::sendRequest(modbus_t *context, const quint8 *pdu, int pduLength)
{
    return RtuFrame::sendRequest(context, pdu, pduLength);
}

int RtuTransfer::receiveReply(const LinkResync &link, modbus_t *context, const quint8 *pdu, quint8 *reply)
{
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    const int received = RtuFrame::receiveReply(context, adu, link.handOverCheck());
    if (received == -1)
        return -1;
    const int length = received - RtuFrame::headerLength - RtuFrame::checksumLength;
    const int error = ExceptionReply::replyError(pdu[0], adu + RtuFrame::headerLength, length);
    if (error != 0)
        return RequestPdu::failed(error);
    std::memcpy(reply, adu + RtuFrame::headerLength, size_t(length));
    return length;
}
