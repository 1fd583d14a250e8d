#pragma once

#include "comm/PduTransfer.h"

#include <modbus.h>

// The bit reads and the writes of a Modbus RTU link, each a request and its reply. The reply
// is checked as strictly as the split register read checks its own: the slave address, the
// checksum (libmodbus; both in RtuFrame), the function or an exception reply to it (an
// exception reply naming another function is a bad frame, as a late reply to an earlier
// request is), the byte count and the echo of a write. Failures set errno as libmodbus does.
class RtuTransfer : public PduTransfer
{
public:
    static bool suits(modbus_t *context);

protected:
    bool suitsLink(modbus_t *context) const override { return suits(context); }
    int sendRequest(const LinkResync &link, modbus_t *context, const quint8 *pdu, int pduLength) override;
    int receiveReply(const LinkResync &link, modbus_t *context, quint8 *reply) override;
};
