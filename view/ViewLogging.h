#pragma once

#include <QLoggingCategory>

// Debug output of the value presentation: page fills, edit tracking, selection words ("qv.view"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.view.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcView)

// The lines written per shown value on each periodic read ("qv.view.values"): table cells
// with a unit, the phasors of the polar chart. Off by default; switched on with
// QT_LOGGING_RULES="qv.view.values.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcViewValues)
