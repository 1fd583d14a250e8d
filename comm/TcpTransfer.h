#pragma once

#include "comm/PduTransfer.h"

#include <modbus.h>

// The bit reads and the writes of a Modbus TCP link, each a request and its reply with a
// transaction id of this link's own. libmodbus's own calls check a TCP reply's
// transaction id but not its unit id, so a reply from another unit behind a gateway
// would be taken; here it is refused, as an RTU reply from another slave is. A reply
// with an earlier transaction id answers a request given up on: it is dropped and the
// wait goes on. ExceptionReply decides what an exception reply is. Failures set errno as
// libmodbus does. (Holding registers are read with SplitRegisterRead, which checks the
// same; over RTU RtuTransfer does the same work.)
class TcpTransfer : public PduTransfer
{
public:
    static bool suits(modbus_t *context);

protected:
    bool suitsLink(modbus_t *context) const override { return suits(context); }
    int sendRequest(modbus_t *context, const quint8 *pdu, int pduLength) override;
    int receiveReply(const LinkResync &link, modbus_t *context, const quint8 *pdu, quint8 *reply) override;

private:
    enum : int { headerLength = 7 };
    static constexpr int maxDroppedReplies = 8;
    quint16 m_transactionId = 0;
};
