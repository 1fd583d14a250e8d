#pragma once

#include <QLoggingCategory>

// Debug output of the meter communication ("qv.comm"). Enabled by default; the
// benchmark switches it off to time the reads without the console.
Q_DECLARE_LOGGING_CATEGORY(lcComm)
