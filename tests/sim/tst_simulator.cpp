#include "support/ChildProcessWatch.h"
#include "support/SimulatedMeter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

using ChildProcessWatch::nextLine;
using ChildProcessWatch::pollUntil;
using ChildProcessWatch::processEnded;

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
    void endsWithItsInput();
    void endsWithItsParent();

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
    // Its first field the bus voltage the log records first, as a float, near 398.6 V.
    const quint32 bits = quint32(window[5]) << 16 | window[6];
    float volts;
    std::memcpy(&volts, &bits, sizeof volts);
    QVERIFY2(std::fabs(volts - 398.6f) < 4.0f, qPrintable(QString::number(volts)));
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

// The end of its standard input ends the simulator as "quit" does: a test that started it
// and then crashed or was killed leaves no meter behind.
void TestSimulator::endsWithItsInput()
{
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(SimulatedMeter::programPath(), {QStringLiteral("--tcp"), QStringLiteral("0")});
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(nextLine(sim, 15000).startsWith("READY tcp"));
    sim.closeWriteChannel();
    const bool ended = sim.waitForFinished(15000);
    if (!ended)
        sim.kill();
    QVERIFY(ended);
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
}

// The simulator ends with the process that started it, even while its standard input
// stays open: here a shell starts it with its input from a FIFO the test holds open, and
// is then killed.
void TestSimulator::endsWithItsParent()
{
#ifndef Q_OS_LINUX
    QSKIP("the parent's end is told only on Linux");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("input")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int input = ::open(fifo.constData(), O_RDWR); // never at its end while open
    QVERIFY(input >= 0);
    QProcess parent;
    parent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    parent.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("\"$0\" --tcp 0 <\"$1\" & echo \"$!\"; exec sleep 600"),
                  SimulatedMeter::programPath(), QFile::decodeName(fifo)});
    QVERIFY(parent.waitForStarted(10000));
    qint64 pid = 0;
    bool ready = false;
    for (int i = 0; i < 2; ++i) {
        const QByteArray line = nextLine(parent, 15000);
        if (line.startsWith("READY"))
            ready = true;
        else
            pid = line.toLongLong();
    }
    QVERIFY(pid > 0 && ready);
    QVERIFY(!processEnded(pid));
    parent.kill();
    QVERIFY(parent.waitForFinished(10000));
    const bool ended = pollUntil([pid]() { return processEnded(pid); }, 15000);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL);
    ::close(input);
    QVERIFY(ended);
#endif
}

QTEST_APPLESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
