// A serial port whose line goes away (a USB adapter pulled): its reads fail at once. The
// line is a pseudo terminal of the test's own, hung up as the kernel hangs up the terminal
// of an unplugged adapter: every open file of it then reads 0 bytes and polls ready for ever.
#include "platform/SerialPort.h"

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A pseudo terminal: the master the test writes as the far end, the port opened on the
// terminal side, and a second file of that side that hangs it up.
struct Line
{
    int master = -1;
    int hangUpHandle = -1;
    QString terminal;

    ~Line()
    {
        if (hangUpHandle >= 0)
            ::close(hangUpHandle);
        if (master >= 0)
            ::close(master);
    }
    bool open()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return false;
        terminal = QString::fromLocal8Bit(::ptsname(master));
        hangUpHandle = ::open(terminal.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        return hangUpHandle >= 0;
    }
    // 0, or the error of the hang-up.
    int hangUp() const { return ::ioctl(hangUpHandle, TIOCVHANGUP) == 0 ? 0 : errno; }
};

// One read of the port on a thread of its own, so that a read that never ends fails the
// test at a deadline instead of hanging it. A read still running at the end is left
// running with what it uses (the process ends it).
struct ReadOnThread
{
    struct Shared
    {
        SerialPort port;
        std::uint8_t buffer[16] = {};
        std::atomic<bool> done{false};
        std::atomic<int> result{-2};
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    void start(int count, int intervalMs)
    {
        std::thread([s = shared, count, intervalMs] {
            s->result = s->port.read(s->buffer, count, intervalMs);
            s->done = true;
        }).detach();
    }
    // Until the read ended, at most timeoutMs; whether it did.
    bool waitEnded(int timeoutMs) const
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!shared->done && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return shared->done;
    }
};

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void readOfAPulledLineFails_data();
    void readOfAPulledLineFails();
};

void TestSerialPort::readOfAPulledLineFails_data()
{
    QTest::addColumn<bool>("duringTheRead");
    QTest::newRow("pulled before the read") << false;
    QTest::newRow("pulled while the read waits") << true;
}

void TestSerialPort::readOfAPulledLineFails()
{
    // The read fails (-1) at once, long before its interval without a byte would end it,
    // and never spins on a line that reads nothing and polls ready; bytes read before the
    // line went are no whole reply.
    QFETCH(bool, duringTheRead);
    const int intervalMs = 10000;
    Line line;
    QVERIFY2(line.open(), strerror(errno));
    ReadOnThread read;
    QVERIFY(read.shared->port.open(line.terminal));
    QVERIFY(read.shared->port.loadLineSettings());
    QVERIFY(read.shared->port.applyLineSettings(9600, 0, 8, 0));
    const std::uint8_t bytes[] = {0x01, 0x03, 0x04};
    QCOMPARE(::write(line.master, bytes, sizeof bytes), ssize_t(sizeof bytes));
    if (!duringTheRead) {
        if (const int error = line.hangUp())
            QSKIP(qPrintable(QStringLiteral("the test cannot hang up a terminal here (%1): run it as root")
                                 .arg(QString::fromLocal8Bit(strerror(error)))));
    }
    read.start(8, intervalMs);
    if (duringTheRead) {
        // The read has taken the bytes that came and waits for more.
        QTRY_COMPARE_WITH_TIMEOUT(read.shared->port.bytesAvailable(), 0, 10000);
        if (const int error = line.hangUp())
            QSKIP(qPrintable(QStringLiteral("the test cannot hang up a terminal here (%1): run it as root")
                                 .arg(QString::fromLocal8Bit(strerror(error)))));
    }
    QVERIFY2(read.waitEnded(intervalMs / 2), "the read of a pulled line went on (spinning or waiting its interval)");
    QCOMPARE(read.shared->result.load(), -1);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
