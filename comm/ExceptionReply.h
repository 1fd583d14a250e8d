#pragma once

#include <QtGlobal>

#include <modbus.h>

// What a reply to a request is, decided alike for every reader of the program (the split
// register read and the bit read and write transfers of both links), so that a refused
// request reads alike whichever way it went and the link tells the meter's answer from a
// failed transfer (LinkResync).
namespace ExceptionReply {

// The errno for an exception reply that carries code: MODBUS_ENOBASE plus the code for the
// codes libmodbus knows (0 to 11, as its own reads give them), EMBBADEXC ("Invalid exception
// code") for any other.
int errorNumber(int code);

// What the reply PDU pdu (function code first, length bytes) says to a request of function
// requestFunction: 0 for a reply of that function (its body is for the caller to check);
// errorNumber of its code for an exception reply to that function (two bytes); EMBBADDATA
// for any other frame, an exception reply that names another function included: that is
// no answer to this request (a late reply to an earlier one, say) and is handled as any
// bad frame.
int replyError(int requestFunction, const quint8 *pdu, int length);

// Whether error came from an exception reply to the request: one that errorNumber gives.
bool isExceptionReply(int error);

} // namespace ExceptionReply
