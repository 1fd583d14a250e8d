#pragma once

#include <QLoggingCategory>

// Debug output of the value presentation: page fills, edit tracking, selection words ("qv.view"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.view.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcView)
