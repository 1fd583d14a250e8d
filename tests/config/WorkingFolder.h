/*
 * Builds a temporary folder filled up to a chosen stage, and load() points the shared AppSetting
 * instance at it. The folder is deleted with the object, so it must outlive the loads and saves
 * that use it.
 */
#pragma once

#include "config/AppSetting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary working folder the application settings point at while a test runs.
class WorkingFolder
{
public:
    // The order matters: the constructor compares with >=, so each stage also gets what the
    // earlier ones create.
    enum Content { Empty, ParseOnly, NoSettingFile, Complete };

    explicit WorkingFolder(Content content = Complete)
    {
        QDir base(m_dir.path());
        if (content >= ParseOnly)
            base.mkdir(QStringLiteral("Parse"));
        if (content >= NoSettingFile)
            base.mkpath(QStringLiteral("User/Customize"));
        if (content >= Complete)
            writeFile(QStringLiteral("User/setting.ini"), QByteArray());
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Creates no parent folders; on a failed open nothing is written and nothing is reported.
    void writeFile(const QString &relative, const QByteArray &content) const
    {
        QFile f(filePath(relative));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }

    // A missing file and an empty one both give an empty array.
    QByteArray readFile(const QString &relative) const
    {
        QFile f(filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ReturnMsg load() const { return AppSetting::instance()->initializeAt(path()); }

private:
    QTemporaryDir m_dir;
};
