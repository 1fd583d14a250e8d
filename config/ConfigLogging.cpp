#include "config/ConfigLogging.h"

Q_LOGGING_CATEGORY(lcConfig, "qv.config")
