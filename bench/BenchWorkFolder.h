#pragma once

// The benchmarks that run the program's windows work in a copy of the sample working
// folder, so that a run never changes the source tree.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Copies the folder from, with its sub-folders and hidden files, into to.
inline bool copyTree(const QString &from, const QString &to)
{
    QDir target(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!target.mkpath(relative))
                return false;
        } else if (!target.mkpath(QFileInfo(relative).path()) || !QFile::copy(source, target.filePath(relative))) {
            return false;
        }
    }
    return true;
}
