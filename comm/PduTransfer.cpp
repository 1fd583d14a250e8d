/*
 * Each public call builds its request PDU and passes it, with a check for the matching reply, to
 * one shared exchange. The exchange clears the request with the link, sends it, waits for the
 * reply, sorts out exceptions and reports the outcome back to the link.
 */
#include "comm/PduTransfer.h"

#include "comm/ExceptionReply.h"
#include "comm/RequestPdu.h"

#include <cerrno>

int PduTransfer::transfer(LinkResync &link, modbus_t *context, const quint8 *pdu, int pduLength,
                          const ReplyCheck &check)
{
    // A PDU length of -1 from the builders ends here with EINVAL, so the callers pass it on
    // untested.
    if (!suitsLink(context) || pduLength == -1)
        return RequestPdu::failed(EINVAL);
    LinkResync::Clock::time_point sent;
    if (!link.beforeRequest(context, sent) || sendRequest(link, context, pdu, pduLength) == -1)
        return -1;
    quint8 reply[MODBUS_MAX_PDU_LENGTH];
    int result = receiveReply(link, context, reply);
    if (result != -1) {
        // The reply is judged against the function code sent: in Modbus an exception to code 5
        // comes back as 0x85. Only a reply without error reaches check.
        const int error = ExceptionReply::replyError(pdu[0], reply, result);
        result = error != 0 ? RequestPdu::failed(error) : check(reply, result);
    }
    // A reply that check turns down counts as a failure for the link, just like one that never
    // came.
    if (result == -1)
        link.afterFailure(context, sent);
    else
        link.afterReply(context);
    return result;
}

int PduTransfer::readBits(LinkResync &link, modbus_t *context, int functionCode, int address, int count, quint8 *bits)
{
    quint8 pdu[RequestPdu::maxLength];
    const int pduLength = RequestPdu::readBits(pdu, functionCode, address, count);
    return transfer(link, context, pdu, pduLength, [&](const quint8 *reply, int length) {
        return RequestPdu::bitsOfReply(reply, length, count, bits);
    });
}

int PduTransfer::writeRegisters(LinkResync &link, modbus_t *context, int address, int count, const quint16 *words)
{
    quint8 pdu[RequestPdu::maxLength];
    const int pduLength = RequestPdu::writeRegisters(pdu, address, count, words);
    // The reply to code 16 repeats the address and count, not the words, so success does not prove
    // what the registers hold.
    return transfer(link, context, pdu, pduLength, [&](const quint8 *reply, int length) {
        return RequestPdu::checkWriteEcho(reply, length, pdu) == -1 ? -1 : count;
    });
}

int PduTransfer::writeBit(LinkResync &link, modbus_t *context, int address, bool on)
{
    quint8 pdu[RequestPdu::maxLength];
    const int pduLength = RequestPdu::writeBit(pdu, address, on);
    return transfer(link, context, pdu, pduLength, [&](const quint8 *reply, int length) {
        return RequestPdu::checkWriteEcho(reply, length, pdu) == -1 ? -1 : 1;
    });
}
