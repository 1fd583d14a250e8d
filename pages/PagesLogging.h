#pragma once

#include <QLoggingCategory>

// Debug output of the page definitions ("qv.pages"): Parse files that are skipped and page
// patches that find nothing to change, so that it can be told apart and filtered
// (QT_LOGGING_RULES="qv.pages.debug=false"). Enabled by default.
Q_DECLARE_LOGGING_CATEGORY(lcPages)
