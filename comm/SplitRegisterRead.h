#pragma once

#include "comm/LinkResync.h"
#include "comm/TcpFrame.h"

#include <QtGlobal>

#include <modbus.h>

// One read of holding registers (function 3) taken apart into sending the request and
// receiving its reply, so that a page read can decode the block before while the meter
// prepares this block's reply.
//
// The reply is checked as strictly as libmodbus checks its own reads: the function code
// or an exception, the byte count, the length, the slave address (RTU, RtuFrame) or unit
// id and transaction id (TCP, the link's TcpFrame, shared with the link's other
// transfers); ExceptionReply decides what an exception reply is. The link is kept in step
// by the link's LinkResync. Failures set errno as libmodbus does, so its error texts
// describe them.
class SplitRegisterRead
{
public:
    explicit SplitRegisterRead(TcpFrame &tcpFrame) : m_tcpFrame(tcpFrame) {}

    // Whether the context and count suit a split read (a TCP or RTU context, 1 to 125
    // registers); for no other does send put anything on the wire.
    static bool suits(modbus_t *context, int count);

    // Sends the request, once link lets it go out. 0, or -1 with errno set (EMBMDATA for
    // more registers than a reply holds, as libmodbus's own read gives).
    int send(LinkResync &link, modbus_t *context, int address, int count);
    // Waits for the reply of the request sent last and lays its registers into words
    // (count of them). The count, or -1 with errno set.
    int receive(LinkResync &link, modbus_t *context, quint16 *words);

private:
    // The reply's PDU (function code first) into pdu; its length, or -1.
    int receivePdu(const LinkResync &link, modbus_t *context, quint8 *pdu);

    TcpFrame &m_tcpFrame;
    int m_count = 0;
    bool m_sent = false;
    LinkResync::Clock::time_point m_sentAt; // when the request went out, for the waits after a failure
};
