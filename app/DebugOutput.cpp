#include "app/DebugOutput.h"

#include <QString>
#include <QtGlobal>

const char *const plainMessagePattern = "%{message}";

void installDebugOutputFormat()
{
    if (qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        return;
    qSetMessagePattern(QString::fromLatin1(plainMessagePattern));
}
