#pragma once

#include <QtGlobal>

#include <modbus.h>

// The bit reads and the writes of a Modbus RTU link, each a request and its reply. The reply
// is checked as strictly as the split register read checks its own: the slave address, the
// checksum (libmodbus), the function or an exception reply to it (ExceptionReply: an
// exception reply naming another function is a bad frame, as a late reply to an earlier
// request is), the byte count and the echo of a write. Failures set errno as libmodbus does.
class RtuTransfer
{
public:
    static bool suits(modbus_t *context);

    // Function code 1 or 2: count bits, one byte each. The count, or -1.
    int readBits(modbus_t *context, int functionCode, int address, int count, quint8 *bits);
    // Function code 16. The count, or -1.
    int writeRegisters(modbus_t *context, int address, int count, const quint16 *words);
    // Function code 5. 1, or -1.
    int writeBit(modbus_t *context, int address, bool on);

private:
    // Sends the request PDU and lays the reply's PDU into reply; its length, or -1.
    int exchange(modbus_t *context, const quint8 *pdu, int pduLength, quint8 *reply);

    enum : int { headerLength = 1, checksumLength = 2 };
};
