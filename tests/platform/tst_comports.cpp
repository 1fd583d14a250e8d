#include "platform/ComPortClaims.h"
#include "platform/ComPortMap.h"
#include "platform/ProcessExit.h"

#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class TestComPorts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaultDevicePath_data();
    void defaultDevicePath();
    void linkWins();
    void comNumberOfDevice_data();
    void comNumberOfDevice();
    void availablePortsFromSysfsAndLinks();
    void realSysfsListsWithoutFailing();
    void secondClaimFails();
    void concurrentClaimsHaveOneWinner();
    void processExitSeam();
    void processExitEndsWithoutDestructors();
};

void TestComPorts::cleanup()
{
    ComPortMap::setPortsFolder(QString());
    ComPortMap::setSysfsTtyFolder(QStringLiteral("/sys/class/tty"));
}

void TestComPorts::defaultDevicePath_data()
{
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1") << 1 << "/dev/ttyS0";
    QTest::newRow("COM32") << 32 << "/dev/ttyS31";
    QTest::newRow("COM33") << 33 << "/dev/ttyUSB0";
    QTest::newRow("COM64") << 64 << "/dev/ttyUSB31";
    QTest::newRow("COM65") << 65 << "/dev/ttyACM0";
    QTest::newRow("COM96") << 96 << "/dev/ttyACM31";
    QTest::newRow("COM0") << 0 << "";
    QTest::newRow("COM97") << 97 << "";
    QTest::newRow("COM-1") << -1 << "";
}

void TestComPorts::defaultDevicePath()
{
    QFETCH(int, com);
    QFETCH(QString, path);
    QTemporaryDir ports;
    ComPortMap::setPortsFolder(ports.path()); // an empty ports folder changes nothing
    QCOMPARE(ComPortMap::devicePath(com), path);
}

void TestComPorts::linkWins()
{
    QTemporaryDir dir;
    const QString ports = dir.filePath("User/Ports");
    QVERIFY(QDir().mkpath(ports));
    ComPortMap::setPortsFolder(ports);
    QFile target(dir.filePath("pty"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(target.fileName(), ports + "/COM3"));
    QVERIFY(QFile::link(dir.filePath("gone"), ports + "/COM120"));
    QCOMPARE(ComPortMap::devicePath(3), ports + "/COM3");
    QCOMPARE(ComPortMap::devicePath(120), ports + "/COM120"); // a dangling link still names the port
    QCOMPARE(ComPortMap::devicePath(4), QStringLiteral("/dev/ttyS3"));
}

void TestComPorts::comNumberOfDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("com");
    QTest::newRow("ttyS0") << "ttyS0" << 1;
    QTest::newRow("ttyUSB31") << "ttyUSB31" << 64;
    QTest::newRow("ttyACM2") << "ttyACM2" << 67;
    QTest::newRow("ttyUSB32") << "ttyUSB32" << 0;
    QTest::newRow("ttyS01") << "ttyS01" << 0;
    QTest::newRow("tty0") << "tty0" << 0;
    QTest::newRow("ttyS") << "ttyS" << 0;
    QTest::newRow("ttyS-1") << "ttyS-1" << 0;
}

void TestComPorts::comNumberOfDevice()
{
    QFETCH(QString, name);
    QFETCH(int, com);
    QCOMPARE(ComPortMap::comNumberOfDevice(name), com);
}

void TestComPorts::availablePortsFromSysfsAndLinks()
{
    QTemporaryDir dir;
    const QString tty = dir.filePath("tty");
    const auto device = [&](const QString &name, const QByteArray &type = QByteArray()) {
        QDir().mkpath(tty + "/" + name + "/device");
        if (!type.isNull()) {
            QFile f(tty + "/" + name + "/type");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(type);
        }
    };
    device("ttyS0", "4\n");
    device("ttyS1", "0\n");        // listed by the kernel, no hardware
    QDir().mkpath(tty + "/ttyS2"); // no device behind it
    device("ttyUSB0");
    device("ttyACM3");
    device("tty0");
    device("ttyUSB40");
    ComPortMap::setSysfsTtyFolder(tty);

    const QString ports = dir.filePath("Ports");
    QDir().mkpath(ports);
    ComPortMap::setPortsFolder(ports);
    for (const char *name : {"COM33", "COM100", "COMx", "COM07", "com5"})
        QVERIFY(QFile::link("/dev/null", ports + "/" + name));

    QCOMPARE(ComPortMap::availablePorts(), (QVector<int>{1, 33, 68, 100}));

    ComPortMap::setPortsFolder(dir.filePath("missing"));
    QCOMPARE(ComPortMap::availablePorts(), (QVector<int>{1, 33, 68}));
}

void TestComPorts::realSysfsListsWithoutFailing()
{
    const QVector<int> ports = ComPortMap::availablePorts();
    for (int i = 1; i < ports.size(); ++i)
        QVERIFY(ports.at(i - 1) < ports.at(i));
}

void TestComPorts::secondClaimFails()
{
    QTemporaryDir dir;
    QFile device(dir.filePath("pty"));
    QVERIFY(device.open(QIODevice::WriteOnly));
    const QString link = dir.filePath("COM7");
    QVERIFY(QFile::link(device.fileName(), link));

    QVERIFY(!ComPortClaims::isClaimed(link));
    QVERIFY(ComPortClaims::claim(link));
    QVERIFY(ComPortClaims::isClaimed(link));
    QVERIFY(!ComPortClaims::claim(link));
    QVERIFY(!ComPortClaims::claim(device.fileName())); // the same device through its own name
    QVERIFY(ComPortClaims::claim(dir.filePath("other")));
    ComPortClaims::release(device.fileName());
    QVERIFY(ComPortClaims::claim(link));
    ComPortClaims::release(link);
    ComPortClaims::release(link); // a second release does nothing
    ComPortClaims::release(dir.filePath("other"));
    QVERIFY(!ComPortClaims::claim(QString()));
}

void TestComPorts::concurrentClaimsHaveOneWinner()
{
    const QString port = QStringLiteral("/dev/ttyS29");
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (ComPortClaims::claim(port))
                ++winners;
        });
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(winners.load(), 1);
    ComPortClaims::release(port);
}

void TestComPorts::processExitSeam()
{
    int calls = 0;
    ProcessExit::setHandler([&] { ++calls; });
    ProcessExit::endOwnProcess();
    ProcessExit::endOwnProcess();
    QCOMPARE(calls, 2);
    ProcessExit::resetHandler();
}

namespace {

int markerFd = -1;

void writeMarker()
{
    const char c = 'x';
    (void)!::write(markerFd, &c, 1);
}

} // namespace

void TestComPorts::processExitEndsWithoutDestructors()
{
    int out[2];
    int marker[2];
    QCOMPARE(::pipe(out), 0);
    QCOMPARE(::pipe(marker), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        markerFd = marker[1];
        std::atexit(writeMarker); // must not run
        std::printf("buffered line\n");
        ProcessExit::endOwnProcess();
        ::_exit(7); // not reached
    }
    ::close(out[1]);
    ::close(marker[1]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    char buffer[64] = {};
    const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
    QCOMPARE(QByteArray(buffer, n > 0 ? int(n) : 0), QByteArray("buffered line\n"));
    char c;
    QCOMPARE(::read(marker[0], &c, 1), ssize_t(0));
    ::close(out[0]);
    ::close(marker[0]);
}

QTEST_GUILESS_MAIN(TestComPorts)
#include "tst_comports.moc"
