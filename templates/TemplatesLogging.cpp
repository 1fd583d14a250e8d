#include "templates/TemplatesLogging.h"

Q_LOGGING_CATEGORY(lcTemplates, "qv.templates")
