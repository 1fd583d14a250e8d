#pragma once

#include <QLoggingCategory>

// Debug output of configuration and the saved device list ("qv.config"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.config.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
