#include "support/TestWorkFolder.h"

#include "config/AppSetting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

bool copyTree(const QString &from, const QString &to)
{
    QDir target(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!target.mkpath(relative))
                return false;
        } else {
            target.mkpath(QFileInfo(relative).path());
            if (!QFile::copy(source, target.filePath(relative)))
                return false;
        }
    }
    return true;
}

} // namespace

TestWorkFolder::TestWorkFolder(const QString &dataFolder)
{
    if (!m_dir.isValid())
        return;
    const QString source = dataFolder.isEmpty() ? QStringLiteral(QV_TESTSUPPORT_DATA_DIR) : dataFolder;
    m_copied = copyTree(source, m_dir.path()) && QDir(m_dir.path()).mkpath(QStringLiteral("User/Ports"));
}

bool TestWorkFolder::isValid() const { return m_dir.isValid() && m_copied; }

QString TestWorkFolder::path() const { return m_dir.path(); }

QString TestWorkFolder::filePath(const QString &relativePath) const
{
    return QDir(m_dir.path()).filePath(relativePath);
}

QString TestWorkFolder::portsFolder() const { return filePath(QStringLiteral("User/Ports")); }

bool TestWorkFolder::activate() const
{
    return isValid() && AppSetting::instance()->initializeAt(m_dir.path()).code == 0;
}

bool TestWorkFolder::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString path = filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}
