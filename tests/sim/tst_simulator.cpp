#include "support/ChildProcessWatch.h"
#include "support/PtyPair.h"
#include "support/SimulatedMeter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <modbus.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ChildProcessWatch::cpuTimeMs;
using ChildProcessWatch::nextLine;
using ChildProcessWatch::pollUntil;
using ChildProcessWatch::processEnded;

// The line in which a simulator said why it ended; empty when it wrote none.
QByteArray endLine(const QByteArray &errors)
{
    for (const QByteArray &line : errors.split('\n')) {
        if (line.startsWith("quorvane2-sim: ends: "))
            return line;
    }
    return QByteArray();
}

// Whether a simulator of the default family answers on the TCP port with its firmware
// version, as a plain libmodbus client reads it.
bool servesOvriDcIdentity(int port)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx)
        return false;
    modbus_set_response_timeout(ctx, 2, 0);
    quint16 words[2] = {0, 0};
    const bool read = modbus_connect(ctx) == 0 && modbus_read_registers(ctx, 0xF000, 2, words) == 2;
    modbus_close(ctx);
    modbus_free(ctx);
    return read && words[0] == 1 && words[1] == 5; // OvriDC EV firmware 1.05
}

// The serial number the registers at 0xF040 hold (16 registers of text, two characters
// each, the first in the high byte), read by a plain libmodbus client.
QString servedSerial(int port)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx)
        return QString();
    modbus_set_response_timeout(ctx, 2, 0);
    quint16 words[16] = {};
    const bool read = modbus_connect(ctx) == 0 && modbus_read_registers(ctx, 0xF040, 16, words) == 16;
    modbus_close(ctx);
    modbus_free(ctx);
    QByteArray text;
    for (int i = 0; read && i < 16; ++i) {
        for (const char c : {char(words[i] >> 8), char(words[i] & 0xFF)}) {
            if (c != 0)
                text += c;
        }
    }
    return QString::fromLatin1(text);
}

// A child that takes interrupts and hang-ups as a program started from a terminal does,
// also when the test runs with them ignored (from a script's background job, under nohup).
class ProcessWithDefaultSignals : public QProcess
{
protected:
    void setupChildProcess() override
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
};

} // namespace

// The simulated meter seen from a plain libmodbus client: the register image of each
// family, log windows filled on pointer writes, faults and its command channel.
class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void servesEachFamily_data();
    void servesEachFamily();
    void holdsATransformerSetUp_data();
    void holdsATransformerSetUp();
    void dataLogWindowFollowsPointer();
    void faultsAndCommands();
    void lineFaultOptions();
    void startLineNamesTheServedSerial_data();
    void startLineNamesTheServedSerial();
    void refusesOptionsItCannotUse_data();
    void refusesOptionsItCannotUse();
    void namesAModelOutsideTheCatalogue();
    void saysWhyItEnds_data();
    void saysWhyItEnds();
    void keepsServingWithoutAConsole_data();
    void keepsServingWithoutAConsole();
    void endsWithItsParent_data();
    void endsWithItsParent();
    void outlivesItsStarterUnderNohup();
    void endsWhenItsSerialLineCloses();

private:
    modbus_t *open(const SimulatedMeter &sim)
    {
        modbus_t *ctx = modbus_new_tcp("127.0.0.1", sim.tcpPort());
        if (ctx && modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            return nullptr;
        }
        modbus_set_response_timeout(ctx, 0, 500000);
        return ctx;
    }
    void close(modbus_t *ctx)
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};

void TestSimulator::servesEachFamily_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("modelAddress");
    QTest::addColumn<QVector<quint16>>("model");
    QTest::addColumn<int>("firmwareAddress");
    QTest::addColumn<QVector<quint16>>("firmware");
    QTest::newRow("VantrelX") << 0 << 0xF000 << QVector<quint16>{0x4130, 0x3131} << 0xF004
                              << QVector<quint16>{0x362E, 0x3135};
    QTest::newRow("VantrelM") << 1 << 0xF000 << QVector<quint16>{0x4D38, 0x3131} << 0xF004
                              << QVector<quint16>{0x362E, 0x3135};
    // OvriDC EV: the model code leads the serial number; the version is two numbers.
    QTest::newRow("OvriDC EV") << 2 << 0xF040 << QVector<quint16>{0x4530, 0x3135} << 0xF000 << QVector<quint16>{1, 5};
}

void TestSimulator::servesEachFamily()
{
    QFETCH(int, family);
    QFETCH(int, modelAddress);
    QFETCH(QVector<quint16>, model);
    QFETCH(int, firmwareAddress);
    QFETCH(QVector<quint16>, firmware);
    SimulatedMeter::Options o;
    o.family = family;
    o.serial = family == 2 ? QStringLiteral("E015-1") : QStringLiteral("X-1");
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    modbus_t *ctx = open(sim);
    QVERIFY(ctx);
    QVector<quint16> words(2);
    QCOMPARE(modbus_read_registers(ctx, modelAddress, 2, words.data()), 2);
    QCOMPARE(words, model);
    QCOMPARE(modbus_read_registers(ctx, firmwareAddress, 2, words.data()), 2);
    QCOMPARE(words, firmware);
    close(ctx);
    QCOMPARE(sim.requests().size(), 2);
    QCOMPARE(sim.requests().at(0), (SimRequest{3, modelAddress, 2, {}}));
}

// A VantrelX or VantrelM meter reports a CT2 specification the edit rules know (5 A
// inputs) and its transformer ratios (PT1 400.0, PT2 100.0 in tenths; CT1 100, CT2 5;
// CT41 50, CT42 5), so that the primary ratios of its readings are not 0.
void TestSimulator::holdsATransformerSetUp_data()
{
    QTest::addColumn<int>("family");
    QTest::newRow("VantrelX") << 0;
    QTest::newRow("VantrelM") << 1;
}

void TestSimulator::holdsATransformerSetUp()
{
    QFETCH(int, family);
    SimulatedMeter::Options o;
    o.family = family;
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    modbus_t *ctx = open(sim);
    QVERIFY(ctx);
    QVector<quint16> words(5);
    QCOMPARE(modbus_read_registers(ctx, 0xF1F0, 1, words.data()), 1); // CT2_SPEC
    QCOMPARE(words.first(), quint16(5));
    QCOMPARE(modbus_read_registers(ctx, 0x1005, 5, words.data()), 5); // PT1 (two words), PT2, CT1, CT2
    QCOMPARE(words, (QVector<quint16>{0, 4000, 1000, 100, 5}));
    words.resize(2);
    QCOMPARE(modbus_read_registers(ctx, 0x1022, 2, words.data()), 2); // CT41, CT42
    QCOMPARE(words, (QVector<quint16>{50, 5}));
    close(ctx);
}

void TestSimulator::dataLogWindowFollowsPointer()
{
    SimulatedMeter sim; // OvriDC EV
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    modbus_t *ctx = open(sim);
    QVERIFY(ctx);
    const quint16 pointer[4] = {0x0001, 0x0001, 0x0000, 0x001A}; // record offset 26
    QCOMPARE(modbus_write_registers(ctx, 0x6000, 4, pointer), 4);
    QVector<quint16> window(123);
    QCOMPARE(modbus_read_registers(ctx, 0x6004, 123, window.data()), 123);
    QCOMPARE(window.mid(0, 5), (QVector<quint16>{0, 26, 0x1707, 0x1200, 0x1A00}));
    // Its first field the bus voltage the log records first, as a float: that night's,
    // sagging under the full charge (about 392.5 V at 00:26), below the afternoon's 398.6 V.
    const quint32 bits = quint32(window[5]) << 16 | window[6];
    float volts;
    std::memcpy(&volts, &bits, sizeof volts);
    QVERIFY2(volts > 390.0f && volts < 395.0f, qPrintable(QString::number(volts)));
    // The next record a minute later.
    const quint16 next[4] = {0x0001, 0x0001, 0x0000, 0x001B};
    QCOMPARE(modbus_write_registers(ctx, 0x6000, 4, next), 4);
    QCOMPARE(modbus_read_registers(ctx, 0x6004, 123, window.data()), 123);
    QCOMPARE(window.mid(0, 5), (QVector<quint16>{0, 27, 0x1707, 0x1200, 0x1B00}));
    QCOMPARE(sim.requests().at(0).data, QStringLiteral("000100010000001A"));
    // The record the command channel tells is the one the wire serves, and goes unlogged.
    const int logged = sim.requests().size();
    QCOMPARE(sim.servedWindow(0x6000, {0x0001, 0x0001, 0x0000, 0x001B}, 0x6004, 123), window);
    QCOMPARE(sim.requests().size(), logged);
    // A record past the end of the log reads as zeros.
    const quint16 far[4] = {0x0001, 0x0001, 0x0000, 0x0FFF};
    QCOMPARE(modbus_write_registers(ctx, 0x6000, 4, far), 4);
    QCOMPARE(modbus_read_registers(ctx, 0x6004, 123, window.data()), 123);
    QCOMPARE(window, QVector<quint16>(123, 0));
    close(ctx);
}

void TestSimulator::faultsAndCommands()
{
    SimulatedMeter sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    QVERIFY(!sim.command(QStringLiteral("frobnicate")));
    QVERIFY(sim.setRegisters(0x1000, {0xBEEF}));
    QVERIFY(sim.exceptionOn(3, 0x1001));
    modbus_t *ctx = open(sim);
    QVERIFY(ctx);
    quint16 w[2] = {0, 0};
    QCOMPARE(modbus_read_registers(ctx, 0x1000, 1, w), 1);
    QCOMPARE(w[0], quint16(0xBEEF));
    // What a write over the wire left, told through the command channel and not logged.
    const int logged = sim.requests().size();
    QCOMPARE(sim.registers(0x1000, 1), QVector<quint16>{0xBEEF});
    const quint16 written = 0x1234;
    QCOMPARE(modbus_write_registers(ctx, 0x1000, 1, &written), 1);
    QCOMPARE(sim.registers(0x1000, 1), QVector<quint16>{0x1234});
    QCOMPARE(sim.requests().size(), logged + 1);
    QVERIFY(sim.registers(0xFFFF, 2).isEmpty());
    QCOMPARE(modbus_read_registers(ctx, 0x1000, 2, w), -1); // covers the refused address
    QCOMPARE(errno, int(EMBXILADD));
    QVERIFY(sim.clearFaults());
    QVERIFY(sim.dropOn(3));
    QCOMPARE(modbus_read_registers(ctx, 0x1000, 1, w), -1);
    close(ctx);
    QVERIFY(sim.clearRequests());
    QVERIFY(sim.requests().isEmpty());
}

// The line faults armed from the command line strike once, after the given number of
// requests; another slave address shows in every reply.
void TestSimulator::lineFaultOptions()
{
    SimulatedMeter::Options o;
    o.extraArguments = QStringList{"--stray-bytes", "3", "--late-reply",  "700",
                                   "--fault-after", "1", "--reply-slave", "9"};
    SimulatedMeter sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    QVERIFY(sim.setRegisters(0x1000, {0xBEEF}));
    modbus_t *ctx = open(sim);
    QVERIFY(ctx);
    modbus_set_slave(ctx, 1);
    const quint8 request[] = {1, 3, 0x10, 0x00, 0x00, 0x01};
    quint8 reply[MODBUS_MAX_ADU_LENGTH];
    // Request 1: as usual, but from unit 9.
    QVERIFY(modbus_send_raw_request(ctx, request, int(sizeof request)) > 0);
    QCOMPARE(modbus_receive_confirmation(ctx, reply), 11);
    QCOMPARE(int(reply[6]), 9);
    QCOMPARE(int(reply[9] << 8 | reply[10]), 0xBEEF);
    // Request 2: nothing within 500 ms, then three stray bytes before the reply.
    QVERIFY(modbus_send_raw_request(ctx, request, int(sizeof request)) > 0);
    QCOMPARE(modbus_receive_confirmation(ctx, reply), -1);
    QTest::qSleep(400);
    QCOMPARE(modbus_flush(ctx), 3 + 11);
    // Request 3: on time again.
    QVERIFY(modbus_send_raw_request(ctx, request, int(sizeof request)) > 0);
    QCOMPARE(modbus_receive_confirmation(ctx, reply), 11);
    close(ctx);
    QVERIFY(sim.clearFaults());
}

// The simulator says why it ends on its standard error, in a line of its own.
void TestSimulator::saysWhyItEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("reason");
    // The end of its standard input ends it as "quit" does: a test that started it and
    // then crashed or was killed leaves no meter behind.
    QTest::newRow("end of its input") << "close" << 0 << QByteArray("quorvane2-sim: ends: the end of its input");
    QTest::newRow("quit") << "quit" << 0 << QByteArray("quorvane2-sim: ends: \"quit\" on its input");
    QTest::newRow("SIGTERM") << "signal" << int(SIGTERM) << QByteArray("quorvane2-sim: ends: signal SIGTERM");
    QTest::newRow("SIGINT (Ctrl-C)") << "signal" << int(SIGINT) << QByteArray("quorvane2-sim: ends: signal SIGINT");
    QTest::newRow("SIGHUP (its terminal closed)")
        << "signal" << int(SIGHUP) << QByteArray("quorvane2-sim: ends: signal SIGHUP");
}

void TestSimulator::startLineNamesTheServedSerial_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("serial"); // as served and as the start line names it
    QTest::newRow("VantrelX, default serial") << QStringList{"--family", "vantrelx"} << "SIM0000001";
    // An OvriDC EV meter's serial number begins with its model code.
    QTest::newRow("OvriDC EV, default serial") << QStringList{"--family", "ovridcev"} << "E015000001";
    QTest::newRow("OvriDC EV, serial given")
        << QStringList{"--family", "ovridcev", "--serial", "X1234567"} << "E0154567";
}

// The start line names the serial number the meter serves.
void TestSimulator::startLineNamesTheServedSerial()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, serial);
    QProcess sim;
    sim.start(SimulatedMeter::programPath(), arguments << QStringLiteral("--tcp") << QStringLiteral("0"));
    QVERIFY(sim.waitForStarted(10000));
    const QByteArray ready = nextLine(sim, 15000);
    QVERIFY2(ready.startsWith("READY tcp"), ready.constData());
    QCOMPARE(servedSerial(ready.split(' ').value(2).toInt()), serial);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(15000));
    const QList<QByteArray> lines = sim.readAllStandardError().split('\n');
    QVERIFY2(lines.first().contains(", serial " + serial.toLatin1() + ","), lines.first().constData());
}

void TestSimulator::refusesOptionsItCannotUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reason");
    const struct
    {
        const char *option, *value, *reason;
    } rows[] = {
        {"--tcp", "164x1", "--tcp 164x1 is not a number"},
        {"--tcp", "70000", "--tcp 70000 is out of its range 0 to 65535"},
        {"--tcp", "-1", "--tcp -1 is out of its range 0 to 65535"},
        {"--slave", "300", "--slave 300 is out of its range 1 to 247"},
        {"--slave", "", "--slave  is not a number"},
        {"--baud", "96OO", "--baud 96OO is not a number"},
        {"--stop-bits", "3", "--stop-bits 3 is out of its range 1 to 2"},
        {"--log-records", "1e3", "--log-records 1e3 is not a number"},
        {"--stray-bytes", "1000", "--stray-bytes 1000 is out of its range 0 to 256"},
        {"--reply-slave", "256", "--reply-slave 256 is out of its range 0 to 255"},
        {"--parity", "X", "--parity X is none of N, E, O"},
        {"--model", "Z9", "--model Z9 is not four characters"},
        {"--family", "vantrelz", "unknown family vantrelz"},
    };
    for (const auto &row : rows) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(row.option), QLatin1String(row.value))))
            << QStringList{QLatin1String(row.option), QLatin1String(row.value)}
            << QByteArray("quorvane2-sim: ") + row.reason;
    }
}

// An option it cannot use is refused with its reason and exit status 2 before anything
// is served: a port that is not a number would otherwise serve on a random port, one out
// of range on another port than the one asked for.
void TestSimulator::refusesOptionsItCannotUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reason);
    QProcess sim;
    sim.start(SimulatedMeter::programPath(), arguments);
    QVERIFY(sim.waitForStarted(10000));
    const bool ended = sim.waitForFinished(30000);
    if (!ended) {
        sim.kill();
        sim.waitForFinished(10000);
    }
    QVERIFY2(ended, "it served what it could not use");
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(!sim.readAllStandardOutput().contains("READY"));
    const QByteArray errors = sim.readAllStandardError();
    QVERIFY2(errors.split('\n').contains(reason), errors.constData());
}

// A model code the catalogue does not hold is served (the program's refusal of it is
// tried that way), and its start says so.
void TestSimulator::namesAModelOutsideTheCatalogue()
{
    QProcess sim;
    sim.start(SimulatedMeter::programPath(), {"--family", "vantrelx", "--model", "Z999", "--tcp", "0"});
    QVERIFY(sim.waitForStarted(10000));
    const QByteArray ready = nextLine(sim, 15000);
    QVERIFY2(ready.startsWith("READY tcp"), ready.constData());
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(15000));
    const QByteArray errors = sim.readAllStandardError();
    QVERIFY2(errors.contains("quorvane2-sim: model Z999 is not in the catalogue of family vantrelx"),
             errors.constData());
}

void TestSimulator::saysWhyItEnds()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(QByteArray, reason);
    ProcessWithDefaultSignals sim;
    sim.start(SimulatedMeter::programPath(), {QStringLiteral("--tcp"), QStringLiteral("0")});
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(nextLine(sim, 15000).startsWith("READY tcp"));
    if (how == QLatin1String("close")) {
        sim.closeWriteChannel();
    } else if (how == QLatin1String("quit")) {
        sim.write("quit\n");
    } else {
        ::kill(pid_t(sim.processId()), signal);
    }
    const bool ended = sim.waitForFinished(15000);
    if (!ended)
        sim.kill();
    QVERIFY(ended);
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QCOMPARE(endLine(sim.readAllStandardError()), reason);
}

// An input that is /dev/null is no console: the simulator in the background of a script
// (whose input the shell sets to /dev/null) or under nohup from a terminal (which leaves
// /dev/null open for writing only, and hang-ups ignored) serves until it is stopped.
void TestSimulator::keepsServingWithoutAConsole_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("hangUp");
    QTest::newRow("input /dev/null, as a script's background job has")
        << QStringLiteral("exec \"$0\" --tcp 0 </dev/null") << false;
    QTest::newRow("nohup from a terminal: /dev/null for writing only, a hang-up")
        << QStringLiteral("exec nohup \"$0\" --tcp 0 0>/dev/null") << true;
}

void TestSimulator::keepsServingWithoutAConsole()
{
    QFETCH(QString, script);
    QFETCH(bool, hangUp);
    ProcessWithDefaultSignals sim;
    sim.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, SimulatedMeter::programPath()});
    QVERIFY(sim.waitForStarted(10000));
    const QByteArray ready = nextLine(sim, 15000);
    QVERIFY2(ready.startsWith("READY tcp"), sim.readAllStandardError().constData());
    const int port = ready.mid(10).toInt();
    const auto readsIdentity = [port]() { return servesOvriDcIdentity(port); };
    QVERIFY(readsIdentity());
    if (hangUp)
        ::kill(pid_t(sim.processId()), SIGHUP);
    // Its input at its end from the start, it ended within a tick when it took that for
    // "quit".
    const bool ended = sim.waitForFinished(3000);
    QVERIFY2(!ended, sim.readAllStandardError().constData());
    QVERIFY(readsIdentity());
    sim.terminate();
    QVERIFY(sim.waitForFinished(15000));
}

// The simulator ends with the process that started it, even while its standard input
// stays open: here a shell starts it with its input from a FIFO the test holds open, and
// is then killed, or has already ended when the simulator starts (which it can no longer
// ask to be told of).
void TestSimulator::endsWithItsParent_data()
{
    QTest::addColumn<bool>("starterEndsFirst");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("killed while it serves")
        << false << QByteArray("quorvane2-sim: ends: the process that started it ended");
    QTest::newRow("ended before it starts")
        << true << QByteArray("quorvane2-sim: ends: the process that started it has already ended");
}

void TestSimulator::endsWithItsParent()
{
#ifndef Q_OS_LINUX
    QSKIP("the parent's end is told only on Linux");
#else
    QFETCH(bool, starterEndsFirst);
    QFETCH(QByteArray, reason);
    // An orphan goes to process 1; one in the test's own session would pass for a parent.
    if (starterEndsFirst && ::getsid(1) == ::getsid(0))
        QSKIP("process 1 is in the test's session");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("input")));
    const QString errors = dir.filePath(QStringLiteral("errors"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int input = ::open(fifo.constData(), O_RDWR); // never at its end while open
    QVERIFY(input >= 0);
    ProcessWithDefaultSignals parent; // not taken for nohup when the test runs under it
    parent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A starter that ends first has its child wait for that end before it runs the simulator.
    const QString simulator = QStringLiteral("\"$0\" --tcp 0 <\"$1\" 2>\"$2\"");
    const QString script = starterEndsFirst
        ? QStringLiteral("(while kill -0 $$ 2>/dev/null; do sleep 0.02; done; exec %1) & echo \"$!\"").arg(simulator)
        : simulator + QStringLiteral(" & echo \"$!\"; exec sleep 600");
    parent.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), script, SimulatedMeter::programPath(), QFile::decodeName(fifo), errors});
    QVERIFY(parent.waitForStarted(10000));
    const qint64 pid = nextLine(parent, 15000).toLongLong();
    QVERIFY(pid > 0);
    if (starterEndsFirst) {
        QVERIFY(parent.waitForFinished(10000));
    } else {
        QVERIFY(nextLine(parent, 15000).startsWith("READY"));
        QVERIFY(!processEnded(pid));
        parent.kill();
        QVERIFY(parent.waitForFinished(10000));
    }
    const bool ended = pollUntil([pid]() { return processEnded(pid); }, 15000);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL);
    ::close(input);
    QVERIFY(ended);
    QFile log(errors);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(endLine(log.readAll()), reason);
#endif
}

// nohup asks a program to outlive the terminal and shell that started it: a simulator
// started under it from a script that then ends serves on until it is stopped, and a
// stop then is told as the signal it is.
void TestSimulator::outlivesItsStarterUnderNohup()
{
#ifndef Q_OS_LINUX
    QSKIP("the parent's end is told only on Linux");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("output"));
    const QString errors = dir.filePath(QStringLiteral("errors"));
    ProcessWithDefaultSignals starter;
    starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    starter.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("nohup \"$0\" --tcp 0 </dev/null >\"$1\" 2>\"$2\" & echo \"$!\""),
                   SimulatedMeter::programPath(), output, errors});
    QVERIFY(starter.waitForStarted(10000));
    const qint64 pid = nextLine(starter, 15000).toLongLong();
    QVERIFY(pid > 0);
    const auto stopSimulator = qScopeGuard([pid]() {
        if (!processEnded(pid))
            ::kill(pid_t(pid), SIGKILL);
    });
    QVERIFY(starter.waitForFinished(10000));
    int port = 0;
    const auto readyPort = [&output, &port]() {
        QFile file(output);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = file.readLine();
        if (!line.startsWith("READY tcp "))
            return false;
        port = line.mid(10).trimmed().toInt();
        return port > 0;
    };
    const auto errorText = [&errors]() {
        QFile file(errors);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY2(pollUntil(readyPort, 15000), errorText().constData());
    // Its starter has ended: the simulator keeps serving after that.
    const auto readsIdentity = [&port]() { return servesOvriDcIdentity(port); };
    QVERIFY2(readsIdentity(), errorText().constData());
    QVERIFY2(!pollUntil([pid]() { return processEnded(pid); }, 2000), errorText().constData());
    QVERIFY(readsIdentity());
    ::kill(pid_t(pid), SIGTERM);
    QVERIFY(pollUntil([pid]() { return processEnded(pid); }, 15000));
    QCOMPARE(endLine(errorText()), QByteArray("quorvane2-sim: ends: signal SIGTERM"));
#endif
}

// When the other end of its serial line goes away (the socat of its pty pair ends), the
// simulator says so and ends with a failure, without spinning on the dead line first.
void TestSimulator::endsWhenItsSerialLineCloses()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PtyPair pty(dir.filePath(QStringLiteral("User/Ports")), 7);
    QVERIFY2(pty.start(), qPrintable(pty.errorText()));
    const QString device = QDir::cleanPath(pty.meterDevice());
    QProcess sim;
    sim.start(SimulatedMeter::programPath(),
              {QStringLiteral("--family"), QStringLiteral("vantrelx"), QStringLiteral("--rtu"), device});
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY2(nextLine(sim, 15000).startsWith("READY rtu"), sim.readAllStandardError().constData());
    const qint64 pid = sim.processId();
    const qint64 cpuAtStart = cpuTimeMs(pid);
    QVERIFY(cpuAtStart >= 0);
    QElapsedTimer wall;
    wall.start();
    pty.stop();
    qint64 cpu = cpuAtStart;
    while (wall.elapsed() < 5000) {
        const qint64 now = cpuTimeMs(pid);
        if (now >= 0)
            cpu = now;
        if (sim.waitForFinished(100))
            break;
    }
    const bool ended = sim.state() == QProcess::NotRunning;
    if (!ended) {
        sim.kill();
        sim.waitForFinished(5000);
    }
    const qint64 used = cpu - cpuAtStart;
    QVERIFY2(used <= wall.elapsed() / 2 + 200,
             qPrintable(QStringLiteral("%1 ms of processor time in %2 ms").arg(used).arg(wall.elapsed())));
    QVERIFY(ended);
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QVERIFY(sim.exitCode() != 0);
    QCOMPARE(endLine(sim.readAllStandardError()),
             "quorvane2-sim: ends: its serial line " + QFile::encodeName(device) + " closed: the other end went away");
}

QTEST_APPLESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
