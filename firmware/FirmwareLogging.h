#pragma once

#include <QLoggingCategory>

// Debug output of the firmware update: COM ports, boot-loader sequences, update window ("qv.firmware"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.firmware.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcFirmware)
