#pragma once

#include <QLoggingCategory>

// Debug output of the LAN discovery (its socket and query lines are printed to standard output as they are) ("qv.discovery"), so that it can be told apart
// and filtered (QT_LOGGING_RULES="qv.discovery.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)
