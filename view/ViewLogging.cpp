#include "view/ViewLogging.h"

Q_LOGGING_CATEGORY(lcView, "qv.view")
