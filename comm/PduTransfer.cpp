#include "comm/PduTransfer.h"

#include "comm/RequestPdu.h"

#include <cerrno>

int PduTransfer::failed(int error)
{
    errno = error;
    return -1;
}

int PduTransfer::readBits(modbus_t *context, int functionCode, int address, int count, quint8 *bits)
{
    quint8 pdu[RequestPdu::maxLength];
    const int pduLength = RequestPdu::readBits(pdu, functionCode, address, count);
    if (!suitsLink(context) || pduLength == -1)
        return failed(EINVAL);
    quint8 reply[MODBUS_MAX_PDU_LENGTH];
    const int length = exchange(context, pdu, pduLength, reply);
    return length == -1 ? -1 : RequestPdu::bitsOfReply(reply, length, count, bits);
}

int PduTransfer::writeRegisters(modbus_t *context, int address, int count, const quint16 *words)
{
    quint8 pdu[RequestPdu::maxLength];
    const int pduLength = RequestPdu::writeRegisters(pdu, address, count, words);
    if (!suitsLink(context) || pduLength == -1)
        return failed(EINVAL);
    quint8 reply[MODBUS_MAX_PDU_LENGTH];
    const int length = exchange(context, pdu, pduLength, reply);
    return length == -1 || RequestPdu::checkWriteEcho(reply, length, pdu) == -1 ? -1 : count;
}

int PduTransfer::writeBit(modbus_t *context, int address, bool on)
{
    quint8 pdu[RequestPdu::maxLength];
    const int pduLength = RequestPdu::writeBit(pdu, address, on);
    if (!suitsLink(context) || pduLength == -1)
        return failed(EINVAL);
    quint8 reply[MODBUS_MAX_PDU_LENGTH];
    const int length = exchange(context, pdu, pduLength, reply);
    return length == -1 || RequestPdu::checkWriteEcho(reply, length, pdu) == -1 ? -1 : 1;
}
