#pragma once

#include "comm/LinkTiming.h"
#include "platform/SerialLine.h"

#include <QtGlobal>

#include <modbus.h>

// The RTU side of a libmodbus context, the same for every transfer on it: what makes a
// context an RTU link, a request of the slave address and a PDU on the wire, and the
// receipt of its reply with the checks every RTU reply gets. Failures set errno as
// libmodbus does.
namespace RtuFrame {

enum : int { headerLength = 1, checksumLength = 2 };

// Whether the context is a Modbus RTU link.
bool isRtu(modbus_t *context);

// Sends the request of the context's slave address and pdu (libmodbus adds the checksum).
// 0, or -1.
int sendRequest(modbus_t *context, const quint8 *pdu, int pduLength);

// Receives the reply to the request sent last and lays its PDU (function code first) into
// pdu (MODBUS_MAX_PDU_LENGTH bytes): its length, or -1. A frame from another slave or too
// short to hold a function is a bad frame (EMBBADDATA); libmodbus checks the checksum.
// Silence for the whole response time-out is a time-out (ETIMEDOUT), and only silence: a
// frame whose first bytes came and whose rest never did is a bad frame too, so that a
// failure tells a silent meter from a noisy line. The wait for the first byte ends early
// when handedOver says the line is being given up (ECANCELED): a reply that still comes is
// then nobody's.
int receivePdu(modbus_t *context, const LinkTiming &timing, quint8 *pdu,
               const SerialLine::CancelCheck &handedOver = {});

} // namespace RtuFrame
