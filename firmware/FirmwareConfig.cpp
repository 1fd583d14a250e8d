#include "firmware/FirmwareConfig.h"

#include "config/AppSetting.h"
#include "firmware/FirmwareLogging.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <sodium.h>

namespace {

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Exactly 2 * size hexadecimal digits, optionally after "0x"; nothing else.
bool parseHex(QString text, std::uint8_t *out, int size)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    if (text.size() != 2 * size)
        return false;
    for (int i = 0; i < size; ++i) {
        const int hi = hexDigit(text.at(2 * i));
        const int lo = hexDigit(text.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

// The file as the user knows it: from the working folder when it lies there.
QString shownPath(const QString &path)
{
    const QString relative = QDir(AppSetting::instance()->folderPath(BaseFolder)).relativeFilePath(path);
    return relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative) ? path : relative;
}

} // namespace

FirmwareConfig::FirmwareConfig() = default;

FirmwareConfig::~FirmwareConfig() { clear(); }

void FirmwareConfig::clear()
{
    sodium_memzero(key.data(), key.size());
    enterBoot.fill(0);
    identify.fill(0);
    command03.fill(0);
    erase.fill(0);
    valid = false;
}

bool FirmwareConfig::load(const QString &path)
{
    clear();
    failure.clear();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        qCDebug(lcFirmware) << "Firmware configuration file" << path << "is missing or unreadable!";
        failure = shownPath(path) + QStringLiteral(" is missing or unreadable");
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        qCDebug(lcFirmware) << "Firmware configuration file" << path << "is malformed!";
        failure = shownPath(path) + QStringLiteral(" is malformed");
        return false;
    }
    file.beginGroup(QStringLiteral("Firmware"));

    struct Entry
    {
        const char *name;
        std::uint8_t *out;
        int size;
    };
    std::uint8_t keyBytes[masterKeyLength];
    const Entry entries[] = {
        {"MasterKey", keyBytes, masterKeyLength},
        {"EnterBootGuard", enterBoot.data(), int(enterBoot.size())},
        {"IdentifyGuard", identify.data(), int(identify.size())},
        {"Command03Guard", command03.data(), int(command03.size())},
        {"EraseGuard", erase.data(), int(erase.size())},
    };
    for (const Entry &entry : entries) {
        const QVariant value = file.value(QLatin1String(entry.name));
        if (value.type() != QVariant::String || !parseHex(value.toString(), entry.out, entry.size)) {
            qCDebug(lcFirmware) << "Firmware configuration file" << path << "has no valid" << entry.name << "entry ("
                                << entry.size * 2 << "hexadecimal digits expected)!";
            sodium_memzero(keyBytes, sizeof keyBytes);
            clear();
            failure = QStringLiteral("%1 has no valid %2 entry").arg(shownPath(path), QLatin1String(entry.name));
            return false;
        }
    }
    std::copy(keyBytes, keyBytes + masterKeyLength, key.begin());
    sodium_memzero(keyBytes, sizeof keyBytes);
    valid = true;
    return true;
}

QString FirmwareConfig::defaultPath()
{
    return AppSetting::instance()->filePath(UserFolder, QStringLiteral("firmware.ini"));
}
