#include "comm/CommLogging.h"

Q_LOGGING_CATEGORY(lcComm, "qv.comm")
