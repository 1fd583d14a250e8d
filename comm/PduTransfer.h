#pragma once

#include "comm/LinkResync.h"

#include <QtGlobal>

#include <functional>
#include <modbus.h>

// The bit reads and the writes of a Modbus link, each a request PDU and its reply PDU, on
// the link kept in step by its LinkResync. How a PDU travels and how its reply is checked
// belongs to the link (TcpTransfer, RtuTransfer); what goes into the PDU and what the reply
// must hold is the same on both, and stands here once: ExceptionReply decides what an
// exception reply is. Failures set errno as libmodbus does.
class PduTransfer
{
public:
    virtual ~PduTransfer() = default;

    // Function code 1 or 2: count bits, one byte each. The count, or -1.
    int readBits(LinkResync &link, modbus_t *context, int functionCode, int address, int count, quint8 *bits);
    // Function code 16. The count, or -1.
    int writeRegisters(LinkResync &link, modbus_t *context, int address, int count, const quint16 *words);
    // Function code 5. 1, or -1.
    int writeBit(LinkResync &link, modbus_t *context, int address, bool on);

protected:
    // Whether the context is a link of this transfer's kind.
    virtual bool suitsLink(modbus_t *context) const = 0;
    // Sends the request PDU. 0, or -1 when it did not go out.
    virtual int sendRequest(const LinkResync &link, modbus_t *context, const quint8 *pdu, int pduLength) = 0;
    // Waits for the reply to the request sent last and lays its PDU into reply; its
    // length, or -1.
    virtual int receiveReply(const LinkResync &link, modbus_t *context, quint8 *reply) = 0;

private:
    // What a reply's body must hold: the result of the transfer, or -1.
    using ReplyCheck = std::function<int(const quint8 *reply, int length)>;
    // One request and its reply, once the link lets it go; a request that never went out
    // owes the line nothing.
    int transfer(LinkResync &link, modbus_t *context, const quint8 *pdu, int pduLength, const ReplyCheck &check);
};
