/*
 * Wraps a PDU into an RTU request and unwraps the reply to it. The wait for the first byte is kept
 * apart from libmodbus's own receive, so that it can be cancelled and silence told from a broken
 * frame. Both directions use the slave set in the context, which must stay the same in between.
 */
#include "comm/RtuFrame.h"

#include "comm/RequestPdu.h"

#include <cerrno>
#include <cstring>

namespace RtuFrame {

bool isRtu(modbus_t *context) { return context && modbus_get_header_length(context) == headerLength; }

int sendRequest(modbus_t *context, const quint8 *pdu, int pduLength)
{
    quint8 request[headerLength + RequestPdu::maxLength];
    if (!isRtu(context) || pduLength < 1 || pduLength > RequestPdu::maxLength)
        return RequestPdu::failed(EINVAL);
    request[0] = quint8(modbus_get_slave(context));
    std::memcpy(request + headerLength, pdu, size_t(pduLength));
    return modbus_send_raw_request(context, request, headerLength + pduLength) == -1 ? -1 : 0;
}

int receivePdu(modbus_t *context, const LinkTiming &timing, quint8 *pdu, const SerialLine::CancelCheck &handedOver)
{
    if (!SerialLine::awaitInput(modbus_get_socket(context), timing.responseTimeout, handedOver))
        return RequestPdu::failed(handedOver && handedOver() ? ECANCELED : ETIMEDOUT);
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    const int received = modbus_receive_confirmation(context, adu);
    if (received == -1)
        return errno == ETIMEDOUT ? RequestPdu::failed(EMBBADDATA) : -1;
    const int slave = modbus_get_slave(context);
    // The shortest frame accepted has 5 bytes: address, function, one more byte and the checksum.
    // With the broadcast address set, a reply from whatever slave is taken.
    if (received < headerLength + 2 + checksumLength || (adu[0] != slave && slave != MODBUS_BROADCAST_ADDRESS))
        return RequestPdu::failed(EMBBADDATA);
    const int length = received - headerLength - checksumLength;
    std::memcpy(pdu, adu + headerLength, size_t(length));
    return length;
}

} // namespace RtuFrame
