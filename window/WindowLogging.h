#pragma once

#include <QLoggingCategory>

// Debug output of the meter window: page cycle, log reads, CSV export ("qv.window"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.window.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
