#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary working folder for one test: a copy of the sample working folder
// (data/: "Parse", "User/setting.ini", "settings.json", customize files) with an empty
// "User/Ports" folder for COM links. AppSetting is pointed at it on request and the
// folder is removed when the object goes.
class TestWorkFolder
{
public:
    // dataFolder: the sample folder to copy; empty takes the source tree's data/.
    explicit TestWorkFolder(const QString &dataFolder = QString());

    bool isValid() const;
    QString path() const;
    // An absolute path inside the folder.
    QString filePath(const QString &relativePath) const;
    // "<folder>/User/Ports", where "COM<n>" links are looked up.
    QString portsFolder() const;
    // Points AppSetting at this folder (folders, "setting.ini", COM links); true on success.
    bool activate() const;
    // Writes a file below the folder, creating its parent folders.
    bool writeFile(const QString &relativePath, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
    bool m_copied = false;
};
