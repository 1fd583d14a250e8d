#include "platform/ComPortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

struct Folders
{
    QMutex mutex;
    QString ports;
    QString sysfsTty = QStringLiteral("/sys/class/tty");
};

Folders &folders()
{
    static Folders f;
    return f;
}

struct DeviceRange
{
    const char *prefix;
    int firstCom;
};

// 32 numbers per device kind.
const DeviceRange deviceRanges[] = {
    {"ttyS", 1},
    {"ttyUSB", 33},
    {"ttyACM", 65},
};
const int devicesPerRange = 32;

QString sysfsTtyFolder()
{
    QMutexLocker lock(&folders().mutex);
    return folders().sysfsTty;
}

// A legacy 8250 port that the kernel lists but that has no hardware reports type 0.
bool isRealDevice(const QString &ttyFolder, const QString &name)
{
    const QString base = ttyFolder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(base + QStringLiteral("/device")))
        return false;
    if (!name.startsWith(QLatin1String("ttyS")))
        return true;
    QFile type(base + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly))
        return true;
    return type.readAll().trimmed() != "0";
}

} // namespace

int ComPortMap::comNumberOfDevice(const QString &deviceName)
{
    for (const DeviceRange &range : deviceRanges) {
        const QString prefix = QLatin1String(range.prefix);
        if (!deviceName.startsWith(prefix))
            continue;
        const QString rest = deviceName.mid(prefix.size());
        if (rest.isEmpty() || rest.size() > 2)
            return 0;
        bool ok = false;
        const int index = rest.toInt(&ok);
        // "ttyS1x" or a leading "+" are no device names of this kind.
        if (!ok || index < 0 || index >= devicesPerRange || QString::number(index) != rest)
            return 0;
        return range.firstCom + index;
    }
    return 0;
}

QString ComPortMap::devicePath(int comNum)
{
    const QString ports = portsFolder();
    if (!ports.isEmpty() && comNum > 0) {
        const QString link = ports + QStringLiteral("/COM") + QString::number(comNum);
        // A dangling link still names the port the user meant; opening it then fails.
        const QFileInfo info(link);
        if (info.exists() || info.isSymLink())
            return link;
    }
    for (const DeviceRange &range : deviceRanges) {
        if (comNum >= range.firstCom && comNum < range.firstCom + devicesPerRange)
            return QStringLiteral("/dev/") + QLatin1String(range.prefix) + QString::number(comNum - range.firstCom);
    }
    return QString();
}

QVector<int> ComPortMap::availablePorts()
{
    QSet<int> numbers;

    const QString tty = sysfsTtyFolder();
    const QStringList names = QDir(tty).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const int com = comNumberOfDevice(name);
        if (com > 0 && isRealDevice(tty, name))
            numbers.insert(com);
    }

    const QString ports = portsFolder();
    if (!ports.isEmpty()) {
        static const QRegularExpression linkName(QStringLiteral("^COM([1-9][0-9]{0,8})$"));
        const QStringList links = QDir(ports).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : links) {
            const QRegularExpressionMatch m = linkName.match(name);
            if (!m.hasMatch())
                continue;
            bool ok = false;
            const int com = m.captured(1).toInt(&ok);
            if (ok && com > 0)
                numbers.insert(com);
        }
    }

    QVector<int> result(numbers.begin(), numbers.end());
    std::sort(result.begin(), result.end());
    return result;
}

void ComPortMap::setPortsFolder(const QString &folder)
{
    QMutexLocker lock(&folders().mutex);
    folders().ports = folder;
}

QString ComPortMap::portsFolder()
{
    QMutexLocker lock(&folders().mutex);
    return folders().ports;
}

void ComPortMap::setSysfsTtyFolder(const QString &folder)
{
    QMutexLocker lock(&folders().mutex);
    folders().sysfsTty = folder;
}
