#pragma once

#include "meter/LinkTiming.h"
#include "platform/InputWait.h"

#include <QtGlobal>

#include <modbus.h>

// The TCP side of a libmodbus context, for every transfer on it: the header of a request,
// with a transaction id from the one counter of the link, and the receipt of the reply
// to the request sent last. libmodbus's own calls check a reply's transaction id but not
// its unit id, so a reply from another unit behind a gateway would be taken; here it is
// refused, as an RTU reply from another slave is. A reply with an earlier transaction id
// answers a request given up on (it came after its time-out, or its task was no longer
// wanted): it is dropped and the wait goes on for this request's own. Failures set errno
// as libmodbus does.
class TcpFrame
{
public:
    enum : int { headerLength = 7 };

    // Whether the context is a Modbus TCP link.
    static bool isTcp(modbus_t *context);

    // Sends pdu with the next transaction id and the context's unit id. 0, or -1 when it
    // did not go out whole within the time-out.
    int sendRequest(modbus_t *context, const LinkTiming &timing, const quint8 *pdu, int pduLength);
    // Waits up to the time-out for the reply to the request sent last and lays its PDU
    // (function code first) into pdu (MODBUS_MAX_PDU_LENGTH bytes): its length, or -1. The
    // wait ends early when abandoned says the reply is no longer wanted (ECANCELED): the
    // reply that still comes carries its own id and is dropped by whichever wait sees it.
    int receivePdu(modbus_t *context, const LinkTiming &timing, quint8 *pdu,
                   const InputWait::CancelCheck &abandoned = InputWait::CancelCheck());

private:
    // Replies of other requests dropped while waiting for one's own, at most.
    static constexpr int maxDroppedReplies = 8;
    quint16 m_transactionId = 0;
};
