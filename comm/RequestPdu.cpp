/*
 * Builds Modbus request PDUs in a buffer the caller provides and checks the replies to them.
 * Numbers go out high byte first, and a bad range is refused before the first byte is written.
 * Nothing is kept between calls except errno, so the caller must hold on to a write's request
 * until checkWriteEcho has compared it with the reply.
 */
#include "comm/RequestPdu.h"

#include <cerrno>
#include <cstring>

namespace RequestPdu {

int failed(int error)
{
    errno = error;
    return -1;
}

int readBits(quint8 *pdu, int functionCode, int address, int count)
{
    // The last item may sit at 0xFFFF: address 0xFFFF with count 1 sums to 0x10000 and passes,
    // with count 2 it fails.
    if (count < 1 || count > MODBUS_MAX_READ_BITS || address < 0 || address + count > 0x10000)
        return failed(EINVAL);
    const quint8 request[] = {quint8(functionCode), quint8(address >> 8), quint8(address), quint8(count >> 8),
                              quint8(count)};
    std::memcpy(pdu, request, sizeof request);
    return int(sizeof request);
}

int writeRegisters(quint8 *pdu, int address, int count, const quint16 *words)
{
    if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS || address < 0 || address + count > 0x10000)
        return failed(EINVAL);
    const quint8 head[] = {quint8(MODBUS_FC_WRITE_MULTIPLE_REGISTERS),
                           quint8(address >> 8),
                           quint8(address),
                           quint8(count >> 8),
                           quint8(count),
                           quint8(2 * count)};
    std::memcpy(pdu, head, sizeof head);
    for (int i = 0; i < count; ++i) {
        pdu[6 + 2 * i] = quint8(words[i] >> 8);
        pdu[7 + 2 * i] = quint8(words[i]);
    }
    return 6 + 2 * count;
}

int writeBit(quint8 *pdu, int address, bool on)
{
    if (address < 0 || address > 0xFFFF)
        return failed(EINVAL);
    const quint8 request[] = {quint8(MODBUS_FC_WRITE_SINGLE_COIL), quint8(address >> 8), quint8(address),
                              quint8(on ? 0xFF : 0x00), 0x00};
    std::memcpy(pdu, request, sizeof request);
    return int(sizeof request);
}

int bitsOfReply(const quint8 *reply, int length, int count, quint8 *bits)
{
    // Ten bits take (10 + 7) / 8 = 2 bytes, so length must be 4, and bit 9 is bit 1 of reply[3].
    // Length is tested first, so a too short reply is never indexed.
    const int bytes = (count + 7) / 8;
    if (length != 2 + bytes || reply[1] != bytes)
        return failed(EMBBADDATA);
    for (int i = 0; i < count; ++i)
        bits[i] = quint8((reply[2 + i / 8] >> (i % 8)) & 1);
    return count;
}

int checkWriteEcho(const quint8 *reply, int length, const quint8 *request)
{
    // The function code in byte 0 is not compared here.
    if (length != 5 || std::memcmp(reply + 1, request + 1, 4) != 0)
        return failed(EMBBADDATA);
    return 0;
}

} // namespace RequestPdu
