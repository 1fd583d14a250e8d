#pragma once

#include "sim/SimRegisterImage.h"

#include <QString>
#include <QVector>

#include <cstdio>
#include <modbus.h>

// The simulated meter's Modbus server loop (libmodbus's own server side), over TCP on
// 127.0.0.1 or RTU on a serial device. Besides the wire it listens to command lines on
// standard input (register set-up, faults, request log; each answered "OK" or "ERROR ...")
// and writes one line per request to the request log: function code, address, count and,
// for writes, the data.
class SimServer
{
public:
    struct Options
    {
        QString host = QStringLiteral("127.0.0.1");
        int tcpPort = -1;   // 0 picks a free port; -1 means RTU
        QString rtuDevice;
        int baudRate = 9600;
        char parity = 'N';
        int stopBits = 1;
        int slave = 1;
        QString logPath;
    };

    SimServer(SimRegisterImage &image, const Options &options);
    ~SimServer();

    // Serves until "quit" or a signal; returns the process exit code.
    int run();

private:
    struct Fault
    {
        enum Kind { Exception, Delay, Drop } kind;
        int functionCode; // 0: any
        int address;      // -1: any
        int value;        // exception code or delay in ms
    };
    enum class Outcome { Reply, Answered, Drop };

    bool openTcp();
    bool openRtu();
    Outcome handle(const uint8_t *query, int length);
    const Fault *matchingFault(Fault::Kind kind, int functionCode, int address, int count) const;
    bool readCommands();
    QString runCommand(const QString &line);
    void logRequest(int functionCode, int address, int count, const QString &data);
    void reopenLog();

    SimRegisterImage &m_image;
    Options m_options;
    modbus_t *m_ctx = nullptr;
    int m_serverSocket = -1;
    QVector<int> m_clients;
    QVector<Fault> m_faults;
    FILE *m_log = nullptr;
    QByteArray m_commandBuffer;
    bool m_stdinOpen = true;
    bool m_quit = false;
};
