#include "pages/ParseJsonLoader.h"

#include "config/AppSetting.h"
#include "meter/FamilyDescriptor.h"
#include "pages/PagesLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// A Parse file is some tens of kilobytes; a file past this size is no Parse file, and
// reading it whole would hold up the page.
constexpr qint64 maxParseFileSize = 16 * 1024 * 1024;

// The top-level object of a file; an empty object when its text is no JSON or its top
// level is no object. False when the file is missing or does not open, or is no regular
// file (a pipe, a device, a link to either or to nothing) or larger than any Parse file:
// such a file is not read at all, and each one that is there gets a debug line.
bool readTopObject(const QString &path, QJsonObject *object)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (!info.isFile() || info.size() > maxParseFileSize) {
        qCDebug(lcPages).noquote() << "Parse file skipped, not a regular file of at most" << maxParseFileSize
                                   << "bytes:" << QDir::cleanPath(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcPages).noquote() << "Parse file skipped, cannot be opened:" << QDir::cleanPath(path);
        return false;
    }
    // Read no further than the limit, should the file grow meanwhile.
    const QByteArray content = file.read(maxParseFileSize + 1);
    if (content.size() > maxParseFileSize) {
        qCDebug(lcPages).noquote() << "Parse file skipped, larger than" << maxParseFileSize
                                   << "bytes:" << QDir::cleanPath(path);
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(content);
    *object = document.isObject() ? document.object() : QJsonObject();
    return true;
}

void storeMembers(ItemPropertyMap &map, int model, const QJsonObject &members)
{
    const AppSetting *settings = AppSetting::instance();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        // A name that is no register key of the family lands under -1, which no item has.
        const int id = settings->registerId(model, it.key());
        map.insert(id, it.value().toObject());
    }
}

} // namespace

QString ParseJsonLoader::familyFolder(int model)
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    if (!family || family->parseFolder.isEmpty())
        return QString();
    return QLatin1Char('/') + family->parseFolder + QLatin1Char('/');
}

QString ParseJsonLoader::parseFileName(int model)
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    if (!family || family->parseFolder.isEmpty())
        return QString();
    return family->parseFolder + QStringLiteral("_Parse.json");
}

QString ParseJsonLoader::overlayVersion(const QString &fileName)
{
    const int underscore = fileName.indexOf(QLatin1Char('_'));
    return underscore < 0 ? fileName : fileName.left(underscore);
}

ItemPropertyMap ParseJsonLoader::load(int model, const QString &firmwareVersion)
{
    const AppSetting *settings = AppSetting::instance();
    const QString folder = familyFolder(model);
    if (settings == nullptr || folder.isEmpty())
        return {};

    // The Parse folder path ends in "/" and the family folder starts with one;
    // the doubled separator reads as one.
    const QString familyPath = settings->folderPath(ParseFolder) + folder;
    if (!QDir(familyPath).exists())
        return {};
    QJsonObject base;
    if (!readTopObject(familyPath + parseFileName(model), &base))
        return {};

    // Overlays by version; of two files with one version the later in name order wins.
    QMap<QString, QJsonObject> overlays;
    const QDir overlayDir(familyPath + QStringLiteral("Patch Json/"));
    if (overlayDir.exists()) {
        // Pipes, devices and dangling links are listed too (QDir::System), so that each
        // is named as skipped rather than passed over without a word.
        QStringList names = overlayDir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System, QDir::NoSort);
        // Name order without regard to case; names equal but for case keep a fixed order.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            const int byText = QString::compare(a, b, Qt::CaseInsensitive);
            return byText != 0 ? byText < 0 : a < b;
        });
        for (const QString &name : names) {
            QJsonObject overlay;
            if (!readTopObject(overlayDir.absoluteFilePath(name), &overlay))
                continue;
            overlays.insert(overlayVersion(name), overlay);
        }
    }

    ItemPropertyMap properties;
    storeMembers(properties, model, base);
    for (auto it = overlays.constBegin(); it != overlays.constEnd(); ++it) {
        if (firmwareVersion < it.key())
            continue;
        storeMembers(properties, model, it.value());
    }
    return properties;
}
