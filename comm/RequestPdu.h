#pragma once

#include <QtGlobal>

#include <modbus.h>

// The request PDUs (function code first) of the bit reads and the writes, and the checks of
// their replies' bodies, shared by the TCP and the RTU transfer. Failures set errno as
// libmodbus does.
namespace RequestPdu {

// Room for the longest request PDU built here.
constexpr int maxLength = 6 + 2 * MODBUS_MAX_WRITE_REGISTERS;

// A failed call of the links' transfers: errno set to error, as libmodbus sets it, and -1.
int failed(int error);

// Function code 1 or 2, count bits from address. The PDU's length, or -1.
int readBits(quint8 *pdu, int functionCode, int address, int count);
// Function code 16. The PDU's length, or -1.
int writeRegisters(quint8 *pdu, int address, int count, const quint16 *words);
// Function code 5. The PDU's length, or -1.
int writeBit(quint8 *pdu, int address, bool on);

// A bit read's reply PDU of length bytes into count bits, one byte each. The count, or -1.
int bitsOfReply(const quint8 *reply, int length, int count, quint8 *bits);
// Whether a write's reply PDU echoes the request's address and count or value, as it must.
// -1 (EMBBADDATA) when it does not, else 0.
int checkWriteEcho(const quint8 *reply, int length, const quint8 *request);

} // namespace RequestPdu
