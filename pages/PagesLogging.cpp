#include "pages/PagesLogging.h"

Q_LOGGING_CATEGORY(lcPages, "qv.pages")
