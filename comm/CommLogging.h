#pragma once

#include <QLoggingCategory>

// Debug output of the meter communication ("qv.comm"): connects, page read and update
// results, log reads, and every failed transfer. Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcComm)

// The lines written per value ("qv.comm.values"): each register decoded by a page read,
// each value written and read back by an update, each log pointer and record field. A
// meter on a 1 s scan writes hundreds of them a second, so they are off by default and
// switched on with QT_LOGGING_RULES="qv.comm.values.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCommValues)
