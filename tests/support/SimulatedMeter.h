#pragma once

#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <initializer_list>

// One request the simulated meter received, as its request log records it.
struct SimRequest
{
    int functionCode = 0;
    int address = 0;
    int count = 0;
    QString data; // written words as upper-case hex (fc 16), or the coil state 0/1 (fc 5)

    bool operator==(const SimRequest &o) const
    {
        return functionCode == o.functionCode && address == o.address && count == o.count;
    }
};

struct PageReadInfo;

// Register words as the request log records written data: upper-case hex, four digits
// a word, padded with zero words up to total words.
QString hexWords(std::initializer_list<int> words, int total = 0);
// The reads a page's read blocks send, in their order.
QVector<SimRequest> blockRequests(const QVector<PageReadInfo> &blocks);
// Holding-register reads (function 3), one for each {address, count}.
QVector<SimRequest> holdingReads(std::initializer_list<QPair<int, int>> blocks);
// The requests on one line, "fc3 0x1100/119; fc16 0x6B00/33", so that a comparison of
// two lists shows where they part.
QString describeRequests(const QVector<SimRequest> &requests);

// Launches the simulated meter program (quorvane2-sim) as a child process and talks
// to it: ready detection, register set-up, faults and the request log.
class SimulatedMeter
{
public:
    struct Options
    {
        int family = 2;   // 0 VantrelX, 1 VantrelM, 2 OvriDC EV
        QString firmware; // empty: the family's default
        QString serial = QStringLiteral("SIM0000001");
        QString modelCode; // empty: the family's first catalogue model
        int slave = 1;     // unit id (TCP) or slave address (RTU)
        QString rtuDevice; // empty: Modbus TCP on 127.0.0.1 and a free port
        int baudRate = 9600;
        QString parity = QStringLiteral("N");
        int stopBits = 1;
        QStringList extraArguments;
    };

    explicit SimulatedMeter(const Options &options);
    SimulatedMeter();
    ~SimulatedMeter();

    // Starts the program and waits for its ready line; false (see errorText) otherwise.
    bool start(int timeoutMs = 60000);
    void stop();
    bool isRunning() const;

    quint16 tcpPort() const { return m_tcpPort; }
    QString errorText() const { return m_error; }
    // The program's path: $QV_SIM, else the one built beside the tests.
    static QString programPath();

    // Holding registers / coils / discrete inputs set directly (not logged).
    bool setRegisters(int address, const QVector<quint16> &words);
    bool setCoils(int address, const QVector<bool> &bits);
    bool setInputs(int address, const QVector<bool> &bits);

    // What a log's record window holds once its pointer register has these words: the
    // pointer written as a write over the wire writes it, the window then read, through
    // the command channel (not logged), over TCP and RTU alike. The record the meter
    // serves, to compare a read with; empty when the simulator cannot answer.
    QVector<quint16> servedWindow(int pointerAddress, const QVector<quint16> &pointer, int windowAddress,
                                  int windowCount);
    // The holding registers the meter holds now, as a read over the wire would find them,
    // through the command channel (not logged), over TCP and RTU alike: what a test checks
    // a write's effect with. Empty when the simulator cannot answer.
    QVector<quint16> registers(int address, int count);
    // Faults: functionCode 0 matches every request; address -1 every address.
    // An exception reply; with replyFunction not 0 it names that function, not the request's.
    bool exceptionOn(int functionCode, int address, int exceptionCode = 2, int replyFunction = 0);
    bool delayOn(int delayMs, int functionCode = 0, int address = -1);
    bool dropOn(int functionCode = 0, int address = -1);
    // Line faults: stray bytes before the next such reply (with a gap: the true reply gapMs
    // after them, RTU requests sent meanwhile unheard), the next such reply late (RTU
    // requests sent meanwhile go unheard), every reply from another slave address or unit
    // id (-1: the request's own), garbage on the line instead of replies for a while.
    bool strayBytesOn(int count, int functionCode = 0, int address = -1, int gapMs = 0);
    bool lateReplyOn(int lateMs, int functionCode = 0, int address = -1);
    bool replySlaveOn(int address);
    bool garbageFor(int ms);
    bool clearFaults();

    // The meter stops, as a meter busy with itself does: it takes nothing from its line or
    // its connections until resume(), so a request sent meanwhile is answered only then,
    // however long the test's steps take on a busy machine. A test waits so on a state, not
    // on a reply delay it hopes is long enough. After atMostMs the meter resumes by itself,
    // also when the test has ended, and so ends with it; stop() resumes it first. While it
    // is paused, requests() still reads the log, but no command is answered.
    bool pause(int atMostMs = 60000);
    bool resume();
    bool isPaused() const { return m_resumer != 0; }

    // Every request since the start or the last clearRequests(), in arrival order.
    QVector<SimRequest> requests() const;
    bool clearRequests();
    // The requests that arrived after a mark taken as requests().size().
    QVector<SimRequest> requestsSince(int mark) const;
    // The register writes (function 16) among requestsSince(mark); with an address, only
    // those to that start address.
    QVector<SimRequest> writesSince(int mark, int address = -1) const;

    // Sends one command line and waits for its answer.
    bool command(const QString &line, int timeoutMs = 5000);

private:
    bool readLine(QString &line, int timeoutMs);
    // Sends one command line; its answer, "OK" and what follows it, goes to answer.
    bool query(const QString &line, QString &answer, int timeoutMs);

    Options m_options;
    QProcess m_process;
    QTemporaryDir m_dir;
    qint64 m_resumer = 0; // while paused: the process that resumes the meter at the latest
    quint16 m_tcpPort = 0;
    QString m_error;
};
