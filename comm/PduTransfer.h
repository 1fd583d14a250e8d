#pragma once

#include <QtGlobal>

#include <modbus.h>

// The bit reads and the writes of a Modbus link, each a request PDU and its reply PDU. How a
// PDU travels and how its reply is checked belongs to the link (TcpTransfer, RtuTransfer);
// what goes into the PDU and what the reply must hold is the same on both, and stands here
// once. Failures set errno as libmodbus does.
class PduTransfer
{
public:
    virtual ~PduTransfer() = default;

    // Function code 1 or 2: count bits, one byte each. The count, or -1.
    int readBits(modbus_t *context, int functionCode, int address, int count, quint8 *bits);
    // Function code 16. The count, or -1.
    int writeRegisters(modbus_t *context, int address, int count, const quint16 *words);
    // Function code 5. 1, or -1.
    int writeBit(modbus_t *context, int address, bool on);

protected:
    // Whether the context is a link of this transfer's kind.
    virtual bool suitsLink(modbus_t *context) const = 0;
    // Sends the request PDU and lays the reply's PDU into reply; its length, or -1.
    virtual int exchange(modbus_t *context, const quint8 *pdu, int pduLength, quint8 *reply) = 0;

    static int failed(int error);
};
