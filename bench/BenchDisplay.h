#pragma once

// The benchmarks that time windows time them on an X server, as the engineer sees them.
// Where no display is set, they start an Xvfb of the size of the screen the figures were
// taken on and set DISPLAY for themselves and for the programs they start.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QtGlobal>

class BenchDisplay
{
public:
    // False when no display was set and no Xvfb could be started.
    bool ensure()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return true;
        // -displayfd 1: the server takes a free display and writes its number on stdout.
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1700x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        if (!number.contains('\n'))
            return false;
        qputenv("DISPLAY", ':' + number.trimmed());
        return true;
    }

    ~BenchDisplay()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(3000))
            server.kill();
        server.waitForFinished(1000);
    }

private:
    QProcess server;
};
