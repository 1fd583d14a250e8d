#include "view/ViewLogging.h"

Q_LOGGING_CATEGORY(lcView, "qv.view")
// Info and above by default: the debug lines stay off until a logging rule asks for them.
Q_LOGGING_CATEGORY(lcViewValues, "qv.view.values", QtInfoMsg)
