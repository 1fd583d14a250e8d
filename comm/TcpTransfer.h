#pragma once

#include <QtGlobal>

#include <modbus.h>

// The bit reads and the writes of a Modbus TCP link, each a request and its reply with a
// transaction id of this link's own. libmodbus's own calls check a TCP reply's
// transaction id but not its unit id, so a reply from another unit behind a gateway
// would be taken; here it is refused, as an RTU reply from another slave is. A reply
// with an earlier transaction id answers a request given up on: it is dropped and the
// wait goes on. ExceptionReply decides what an exception reply is. Failures set errno as
// libmodbus does. (Holding registers are read with SplitRegisterRead, which checks the
// same; over RTU RtuTransfer does the same work.)
class TcpTransfer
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

    enum : int { headerLength = 7 };
    static constexpr int maxDroppedReplies = 8;
    quint16 m_transactionId = 0;
};
