#include "comm/CommLogging.h"

Q_LOGGING_CATEGORY(lcComm, "qv.comm")
// Info and above by default: the debug lines stay off until a logging rule asks for them.
Q_LOGGING_CATEGORY(lcCommValues, "qv.comm.values", QtInfoMsg)
