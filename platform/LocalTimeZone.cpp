#include "platform/LocalTimeZone.h"

#include <QFileInfo>
#include <QtGlobal>

const char *const LocalTimeZone::systemZoneFile = "/etc/localtime";

QByteArray LocalTimeZone::pinnedValue(const QByteArray &currentTz, bool zoneFileExists)
{
    // An empty TZ means UTC to the C library, a set one names the user's choice: both stay.
    // Without the file the C library works in UTC, and TZ naming a missing file would not.
    if (!currentTz.isNull() || !zoneFileExists)
        return QByteArray();
    return QByteArray(":") + systemZoneFile;
}

bool LocalTimeZone::pinSystemZone()
{
#if defined(Q_OS_LINUX)
    // Null when TZ is unset, empty when it is set to nothing.
    const QByteArray value = pinnedValue(qgetenv("TZ"), QFileInfo::exists(QString::fromLatin1(systemZoneFile)));
    return !value.isEmpty() && qputenv("TZ", value);
#else
    return false;
#endif
}
