#include "platform/ComPortClaims.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

struct Claims
{
    QMutex mutex;
    QSet<QString> ports;
};

Claims &claims()
{
    static Claims c;
    return c;
}

// The device file behind links; the path itself when it does not resolve.
QString portIdentity(const QString &devicePath)
{
    const QString canonical = QFileInfo(devicePath).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(devicePath).absoluteFilePath() : canonical;
}

} // namespace

bool ComPortClaims::claim(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return false;
    const QString id = portIdentity(devicePath);
    QMutexLocker lock(&claims().mutex);
    if (claims().ports.contains(id))
        return false;
    claims().ports.insert(id);
    return true;
}

void ComPortClaims::release(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return;
    const QString id = portIdentity(devicePath);
    QMutexLocker lock(&claims().mutex);
    claims().ports.remove(id);
}

bool ComPortClaims::isClaimed(const QString &devicePath)
{
    const QString id = portIdentity(devicePath);
    QMutexLocker lock(&claims().mutex);
    return claims().ports.contains(id);
}
