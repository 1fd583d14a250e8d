#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QIODevice;

// Writes one table of a page as CSV: a header line, then one line per row; every cell
// is followed by "," and every line ends with a single line feed, through a text stream
// in the locale's 8-bit encoding. A cell is written as it is, unless it holds a comma,
// a double quote or a line break: such a cell is quoted, its quotes doubled, so that a
// spreadsheet reads it as one cell under its header (an event reason such as "Voltage
// Sag, Swell and Interruption").
//
// One save writes its file whole: a file of that name is replaced (the save dialog has
// asked the user to confirm that), through a temporary file in the same folder that takes
// the name only once every line is written, so a failed save leaves the old file as it was
// and never a half-written one. A device named as the file (no regular file) is written in
// place: a rename would replace the device itself.
class FileGenerator : public QObject
{
    Q_OBJECT

public:
    explicit FileGenerator(QObject *parent = nullptr);
    ~FileGenerator() override;

    // Runs as a pool task. 0 when the table was written and the file took its name; 1 when
    // the file did not open, a write failed or it could not be renamed (a full disk never
    // counts as saved).
    int generate(const QString &fileName, const QStringList &headerList, const QVector<QStringList> &dataVec);

    // One cell as the file holds it: "a" as a, "a,b" as "\"a,b\"", "2\" pipe" as "\"2\"\" pipe\"".
    static QString csvCell(const QString &text);
    // The CSV line of one list of cells: "a,b,\n".
    static QString csvLine(const QStringList &cells);
    // Writes the lines to an open device; false when a write fails.
    static bool writeTable(QIODevice *device, const QStringList &headerList, const QVector<QStringList> &dataVec,
                           bool emptyLineAfter);
    // Gives the file the content write() puts on the device it is handed, whole or not at
    // all: a new or regular file through a temporary that takes its name at the end. A name
    // that is no regular file (a device) is written in place, never renamed over.
    static bool writeWhole(const QString &fileName, const std::function<bool(QIODevice *)> &write);
};
