#pragma once

#include <QLoggingCategory>

// Debug output of the page templates while they build pages ("qv.templates"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.templates.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcTemplates)
