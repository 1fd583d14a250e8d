#pragma once

#include "sim/SimRegisterImage.h"

#include <QString>
#include <QVector>

#include <cstdio>
#include <sys/select.h>
#include <modbus.h>

// The simulated meter's Modbus server loop (libmodbus's own server side), over TCP on
// 127.0.0.1 or RTU on a serial device. Besides the wire it listens to command lines on
// standard input, unless that is /dev/null (register set-up, faults, request log, the record a log pointer selects;
// each answered "OK" or "ERROR ...")
// and writes one line per request to the request log: function code, address, count and,
// for writes, the data.
class SimServer
{
public:
    struct Options
    {
        QString host = QStringLiteral("127.0.0.1");
        int tcpPort = -1; // 0 picks a free port; -1 means RTU
        QString rtuDevice;
        int baudRate = 9600;
        char parity = 'N';
        int stopBits = 1;
        int slave = 1;
        QString logPath;
        // Line faults armed at start (see the commands of the same names): stray bytes
        // before one reply, one reply late, replies from another slave address.
        int strayBytes = 0;
        int lateReplyMs = 0;
        int faultAfter = 3; // requests answered normally before the one-time faults strike
        int replySlave = -1;
        // Commands come on standard input, whose end ends the simulator; false for an
        // input that is no console (/dev/null), which is never read.
        bool commandsOnInput = true;
        // It ends with the process that started it (false under nohup).
        bool endsWithStarter = true;
    };

    SimServer(SimRegisterImage &image, const Options &options);
    ~SimServer();

    // From here on SIGTERM, SIGINT and SIGHUP (those two unless ignored from the start) end
    // run() with their name instead of the process. The first thing to do, so that one
    // that comes while the simulator starts ends it with its reason too.
    static void catchStopSignals();

    // Whether hang-ups were ignored when it started: the mark of nohup, which asks a
    // program to outlive the terminal (and the shell) that started it.
    static bool startedUnderNohup();

    // Serves until "quit", the end of standard input, a signal caught (the one the system
    // sends when the process that started it ends among them) or the serial line's end;
    // says which on standard error and returns the process exit code.
    int run();

    // Whether standard input can bring commands: not when it is /dev/null (the input of a
    // script's background job, or of a program under nohup) or not open at all.
    static bool inputCanBringCommands();

private:
    struct Fault
    {
        // Stray and Late strike once, the others every matching request.
        enum Kind { Exception, Delay, Drop, Stray, Late } kind;
        int functionCode;      // 0: any
        int address;           // -1: any
        int value;             // exception code, delay in ms, stray byte count or lateness in ms
        int skip = 0;          // matching requests to let pass first
        int gapMs = 0;         // Stray: the true reply follows the stray bytes this much later
        int replyFunction = 0; // Exception: the function the reply names (0: the request's)
    };
    enum class Outcome { Reply, Answered, Drop };
    // Why the serving loop ends (a signal aside).
    enum class End { None, InputEnded, Quit, LineClosed, WaitFailed };

    bool openTcp();
    bool openRtu();
    bool waitForActivity(fd_set &readable);
    void serveTcp(const fd_set &readable);
    void serveRtu(const fd_set &readable);
    Outcome handle(const uint8_t *query, int length);
    const Fault *matchingFault(Fault::Kind kind, int functionCode, int address, int count) const;
    // Takes a one-time fault that strikes this request out of the list; a fault of value 0
    // when none does.
    Fault takeOneTimeFault(Fault::Kind kind, int functionCode, int address, int count);
    // Sends the reply to query (an exception reply when exceptionCode is 0 or more, naming
    // replyFunction when that is not 0), with the line faults that apply to it.
    void reply(const uint8_t *query, int length, int exceptionCode, const Fault &stray, int lateMs,
               int replyFunction = 0);
    // An exception reply libmodbus does not send: a code of 12 and above, or one that names
    // another function than the request's (as a late reply to an earlier request does).
    void replyRawException(const uint8_t *query, int exceptionCode, int replyFunction);
    // The meter busy for ms: requests sent meanwhile go unheard (RTU).
    void stayBusy(int fd, int ms);
    void writeNoise(int fd, int bytes, bool unasked = false);
    bool garbageActive() const;
    bool readCommands();
    void endServing(End end, const QString &reason = QString());
    // Says why the simulator ends; the exit code that goes with it.
    int sayWhyItEnds() const;
    QString runCommand(const QString &line);
    QString servedRecord(int pointerAddress, const QString &pointerHex, int windowAddress, int windowCount);
    QString heldRegisters(int address, int count);
    void logRequest(int functionCode, int address, int count, const QString &data);
    void reopenLog();

    SimRegisterImage &m_image;
    Options m_options;
    modbus_t *m_ctx = nullptr;
    int m_serverSocket = -1;
    QVector<int> m_clients;
    QVector<Fault> m_faults;
    int m_replySlave = -1;       // -1: replies carry the request's own address
    qint64 m_garbageUntilMs = 0; // monotonic ms; the line carries garbage until then
    qint64 m_lastGarbageMs = 0;
    quint32 m_noiseSeed = 0x2545F491;
    FILE *m_log = nullptr;
    QByteArray m_commandBuffer;
    End m_end = End::None;
    QString m_endReason; // what the end's own text leaves out
};
