#include "comm/RtuFrame.h"

#include "comm/RequestPdu.h"
#include "comm/ResponseTimeout.h"
#include "platform/SerialLine.h"

#include <cerrno>
#include <chrono>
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

int receiveReply(modbus_t *context, quint8 *adu, const SerialLine::CancelCheck &handedOver)
{
    if (!SerialLine::awaitInput(modbus_get_socket(context), std::chrono::milliseconds(ResponseTimeout::ms(context)),
                                handedOver))
        return RequestPdu::failed(handedOver && handedOver() ? ECANCELED : ETIMEDOUT);
    const int received = modbus_receive_confirmation(context, adu);
    if (received == -1)
        return errno == ETIMEDOUT ? RequestPdu::failed(EMBBADDATA) : -1;
    const int slave = modbus_get_slave(context);
    if (received < headerLength + 2 + checksumLength || (adu[0] != slave && slave != MODBUS_BROADCAST_ADDRESS))
        return RequestPdu::failed(EMBBADDATA);
    return received;
}

} // namespace RtuFrame
