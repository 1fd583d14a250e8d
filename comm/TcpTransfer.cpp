#include "comm/TcpTransfer.h"

#include "comm/ExceptionReply.h"
#include "comm/ResponseTimeout.h"
#include "platform/StreamSocket.h"

#include <cerrno>
#include <cstring>

namespace {

int failed(int error)
{
    errno = error;
    return -1;
}

} // namespace

bool TcpTransfer::suits(modbus_t *context) { return context && modbus_get_header_length(context) == headerLength; }

int TcpTransfer::exchange(modbus_t *context, const quint8 *pdu, int pduLength, quint8 *reply)
{
    const int unit = modbus_get_slave(context);
    ++m_transactionId;
    quint8 request[headerLength + 1 + 5 + 2 * MODBUS_MAX_WRITE_REGISTERS];
    if (pduLength > int(sizeof request) - headerLength)
        return failed(EINVAL);
    const int length = pduLength + 1;
    const quint8 header[headerLength] = {quint8(m_transactionId >> 8), quint8(m_transactionId), 0,           0,
                                         quint8(length >> 8),          quint8(length),          quint8(unit)};
    std::memcpy(request, header, headerLength);
    std::memcpy(request + headerLength, pdu, size_t(pduLength));
    if (!StreamSocket::sendAll(modbus_get_socket(context), request, size_t(headerLength + pduLength),
                               ResponseTimeout::ms(context, ResponseTimeout::sendCeilingMs)))
        return -1;
    quint8 adu[MODBUS_MAX_ADU_LENGTH];
    for (int dropped = 0; dropped <= maxDroppedReplies; ++dropped) {
        const int received = modbus_receive_confirmation(context, adu);
        if (received == -1)
            return -1;
        if (received < headerLength + 2)
            return failed(EMBBADDATA);
        if (quint16(adu[0] << 8 | adu[1]) != m_transactionId)
            continue; // a late reply to an earlier request
        if (adu[2] != 0 || adu[3] != 0 || adu[6] != unit)
            return failed(EMBBADDATA);
        if (adu[headerLength] == (pdu[0] | 0x80))
            return failed(ExceptionReply::errorNumber(adu[headerLength + 1]));
        if (adu[headerLength] != pdu[0])
            return failed(EMBBADDATA);
        std::memcpy(reply, adu + headerLength, size_t(received - headerLength));
        return received - headerLength;
    }
    return failed(EMBBADDATA);
}

int TcpTransfer::readBits(modbus_t *context, int functionCode, int address, int count, quint8 *bits)
{
    if (!suits(context) || count < 1 || count > MODBUS_MAX_READ_BITS || address < 0 || address + count > 0x10000)
        return failed(EINVAL);
    const quint8 pdu[] = {quint8(functionCode), quint8(address >> 8), quint8(address), quint8(count >> 8),
                          quint8(count)};
    quint8 reply[MODBUS_MAX_PDU_LENGTH];
    const int length = exchange(context, pdu, int(sizeof pdu), reply);
    if (length == -1)
        return -1;
    const int bytes = (count + 7) / 8;
    if (reply[1] != bytes || length != 2 + bytes)
        return failed(EMBBADDATA);
    for (int i = 0; i < count; ++i)
        bits[i] = quint8((reply[2 + i / 8] >> (i % 8)) & 1);
    return count;
}

int TcpTransfer::writeRegisters(modbus_t *context, int address, int count, const quint16 *words)
{
    if (!suits(context) || count < 1 || count > MODBUS_MAX_WRITE_REGISTERS || address < 0 || address + count > 0x10000)
        return failed(EINVAL);
    quint8 pdu[6 + 2 * MODBUS_MAX_WRITE_REGISTERS] = {quint8(MODBUS_FC_WRITE_MULTIPLE_REGISTERS),
                                                      quint8(address >> 8),
                                                      quint8(address),
                                                      quint8(count >> 8),
                                                      quint8(count),
                                                      quint8(2 * count)};
    for (int i = 0; i < count; ++i) {
        pdu[6 + 2 * i] = quint8(words[i] >> 8);
        pdu[7 + 2 * i] = quint8(words[i]);
    }
    quint8 reply[MODBUS_MAX_PDU_LENGTH];
    const int length = exchange(context, pdu, 6 + 2 * count, reply);
    if (length == -1)
        return -1;
    if (length != 5 || std::memcmp(reply + 1, pdu + 1, 4) != 0)
        return failed(EMBBADDATA);
    return count;
}

int TcpTransfer::writeBit(modbus_t *context, int address, bool on)
{
    if (!suits(context) || address < 0 || address > 0xFFFF)
        return failed(EINVAL);
    const quint8 pdu[] = {quint8(MODBUS_FC_WRITE_SINGLE_COIL), quint8(address >> 8), quint8(address),
                          quint8(on ? 0xFF : 0x00), 0x00};
    quint8 reply[MODBUS_MAX_PDU_LENGTH];
    const int length = exchange(context, pdu, int(sizeof pdu), reply);
    if (length == -1)
        return -1;
    if (length != 5 || std::memcmp(reply + 1, pdu + 1, 4) != 0)
        return failed(EMBBADDATA);
    return 1;
}
