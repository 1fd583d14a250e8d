#pragma once

#include <modbus.h>

// The error number of a Modbus exception reply, the same for every reader of the program as
// for libmodbus's own reads, so that a refused request reads alike whichever way it went and
// the link tells the meter's answer from a failed transfer (LinkResync).
namespace ExceptionReply {

// The errno for an exception reply that carries code: MODBUS_ENOBASE plus the code for the
// codes libmodbus knows (0 to 11, as its own reads give them), EMBBADEXC ("Invalid exception
// code") for any other.
int errorNumber(int code);

// Whether error came from an exception reply: one that errorNumber gives. (libmodbus's own
// reads also give EMBBADEXC for an exception reply that names another function.)
bool isExceptionReply(int error);

} // namespace ExceptionReply
