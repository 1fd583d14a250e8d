#pragma once

#include <QLoggingCategory>

// Debug output of the application shell: start-up, shutdown, device dialogs ("qv.app"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.app.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
