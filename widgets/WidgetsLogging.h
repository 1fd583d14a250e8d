#pragma once

#include <QLoggingCategory>

// Debug output of the program's own widgets ("qv.widgets"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.widgets.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
