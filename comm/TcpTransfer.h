#pragma once

#include "comm/PduTransfer.h"
#include "comm/TcpFrame.h"

#include <modbus.h>

// The bit reads and the writes of a Modbus TCP link, each a request and its reply framed
// by the link's TcpFrame, whose transaction ids tell a reply from late replies to earlier
// requests. A read's reply wait ends when the read is no longer wanted (see
// LinkResync::replyUnwantedCheck). Failures set errno as libmodbus does. (Holding
// registers are read with SplitRegisterRead, on the same frame; over RTU RtuTransfer
// does the same work.)
class TcpTransfer : public PduTransfer
{
public:
    explicit TcpTransfer(TcpFrame &frame) : m_frame(frame) {}
    static bool suits(modbus_t *context) { return TcpFrame::isTcp(context); }

protected:
    bool suitsLink(modbus_t *context) const override { return suits(context); }
    int sendRequest(const LinkResync &link, modbus_t *context, const quint8 *pdu, int pduLength) override;
    int receiveReply(const LinkResync &link, modbus_t *context, quint8 *reply) override;

private:
    TcpFrame &m_frame;
};
