#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// How the worker makes and runs the CSV writer of each device key (the meter window's
// FileGenerator). Communication does not link the window library: the program installs
// the writer once at start-up, before the first connect request:
//
//     RequestWorker::setTableFileWriter(tableFileWriterFor<FileGenerator>());
//
// Without one, a CSV request is reported as not written (1).
struct TableFileWriter
{
    std::function<QObject *()> create;
    std::function<int(QObject *writer, const QString &fileName, const QStringList &headerList,
                      const QVector<QStringList> &dataVec)>
        generate;
};

template <class Writer>
TableFileWriter tableFileWriterFor()
{
    TableFileWriter w;
    w.create = [] { return static_cast<QObject *>(new Writer); };
    w.generate = [](QObject *writer, const QString &fileName, const QStringList &headerList,
                    const QVector<QStringList> &dataVec) {
        return static_cast<Writer *>(writer)->generate(fileName, headerList, dataVec);
    };
    return w;
}
