/*
 * Turns a header and rows into CSV text and puts it on disk. generate() hands writeWhole() a
 * callback that runs writeTable(), so the choice of target and the formatting stay apart. Failure
 * travels up as false and becomes a return code only in generate().
 */
#include "window/FileGenerator.h"
#include "window/WindowLogging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

FileGenerator::FileGenerator(QObject *parent) : QObject(parent) {}

FileGenerator::~FileGenerator() = default;

QString FileGenerator::csvCell(const QString &text)
{
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added; the other way round, the outer pair
    // would be doubled too.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString FileGenerator::csvLine(const QStringList &cells)
{
    // An empty list gives a bare line feed.
    QString line;
    for (const QString &cell : cells) {
        line += csvCell(cell);
        line += QLatin1Char(',');
    }
    line += QLatin1Char('\n');
    return line;
}

bool FileGenerator::writeTable(QIODevice *device, const QStringList &headerList, const QVector<QStringList> &dataVec,
                               bool emptyLineAfter)
{
    QTextStream stream(device);
    stream << csvLine(headerList);
    for (const QStringList &row : dataVec)
        stream << csvLine(row);
    if (emptyLineAfter)
        stream << QLatin1Char('\n');
    // The stream buffers its text, so without this flush the status could still read Ok before the
    // device has refused a write.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

bool FileGenerator::writeWhole(const QString &fileName, const std::function<bool(QIODevice *)> &write)
{
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        bool written = write(&file) && file.flush();
        file.close();
        // Closing can itself fail, so the error is read only afterwards.
        return written && file.error() == QFileDevice::NoError;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(&file) || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int FileGenerator::generate(const QString &fileName, const QStringList &headerList, const QVector<QStringList> &dataVec)
{
    // Capturing by reference holds because writeWhole() runs the callback before it returns.
    const bool written = writeWhole(fileName,
                                    [&](QIODevice *device) { return writeTable(device, headerList, dataVec, false); });
    if (!written) {
        qCDebug(lcWindow) << "Export file could not be written:" << fileName;
        return 1;
    }
    return 0;
}
