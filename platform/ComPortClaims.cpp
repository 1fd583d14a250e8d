#include "platform/ComPortClaims.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

namespace {

struct Claims
{
    QMutex mutex;
    QHash<QString, std::uint64_t> devices; // identity to the serial of the claim holding it
    std::uint64_t lastSerial = 0;
};

Claims &claims()
{
    static Claims c;
    return c;
}

// A character device is known by its device number, whichever node names it; any other
// file by the file itself.
QString identityOf(const struct stat &info)
{
    if (S_ISCHR(info.st_mode))
        return QStringLiteral("char:%1").arg(quint64(info.st_rdev));
    return QStringLiteral("file:%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
}

// The device file behind links and its identity; both empty when the path names nothing.
ComPortClaim resolve(const QString &devicePath)
{
    ComPortClaim resolved;
    if (devicePath.isEmpty())
        return resolved;
    const QString file = QFileInfo(devicePath).canonicalFilePath();
    struct stat info;
    if (file.isEmpty() || ::stat(file.toLocal8Bit().constData(), &info) != 0)
        return resolved;
    resolved.devicePath = file;
    resolved.identity = identityOf(info);
    return resolved;
}

} // namespace

bool ComPortClaim::isDeviceOf(int fd) const
{
    struct stat info;
    return isValid() && fd >= 0 && ::fstat(fd, &info) == 0 && identityOf(info) == identity;
}

ComPortClaim ComPortClaims::claim(const QString &devicePath)
{
    ComPortClaim taken = resolve(devicePath);
    if (!taken.isValid())
        return taken;
    QMutexLocker lock(&claims().mutex);
    if (claims().devices.contains(taken.identity))
        return ComPortClaim();
    taken.serial = ++claims().lastSerial;
    claims().devices.insert(taken.identity, taken.serial);
    return taken;
}

void ComPortClaims::release(const ComPortClaim &claim)
{
    if (!claim.isValid())
        return;
    QMutexLocker lock(&claims().mutex);
    const auto held = claims().devices.find(claim.identity);
    if (held != claims().devices.end() && held.value() == claim.serial)
        claims().devices.erase(held);
}

bool ComPortClaims::isClaimed(const QString &devicePath)
{
    const ComPortClaim resolved = resolve(devicePath);
    if (!resolved.isValid())
        return false;
    QMutexLocker lock(&claims().mutex);
    return claims().devices.contains(resolved.identity);
}
