/*
 * Checks the serial port layer: the mapping between COM numbers and device files, the claims that
 * give a device to one holder within the process, the lock that keeps other programs out, and the
 * way the process ends itself. The mapping tests aim ComPortMap at temporary folders, and
 * cleanup() resets these shared settings after each test. Claims are shared by the whole process
 * too, so the tests release what they took. For the check between programs, the executable starts
 * itself again with an environment variable set.
 */
#include "platform/ComPortClaims.h"
#include "platform/ComPortMap.h"
#include "platform/ProcessExit.h"
#include "platform/SerialPort.h"

#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The test program run again as a second program that opens one port: it exits 0 when the
// port opened, 3 when it did not. Decided before the test's own main runs.
constexpr char secondOpenerVariable[] = "QV_TEST_SECOND_OPENER";
// Runs while static objects are initialised. In a normal run the variable is unset and the tests
// follow; in the second program _exit ends the process here, so main and the tests never start
// there.
[[maybe_unused]] const int secondOpener = [] {
    const QByteArray device = qgetenv(secondOpenerVariable);
    if (device.isEmpty())
        return 0;
    SerialPort port;
    ::_exit(port.open(QString::fromLocal8Bit(device)) ? 0 : 3);
}();

// A pseudo terminal of the test's own: its far end is a real character device, which
// goes when the pseudo terminal is closed.
class Pty
{
public:
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test process. O_CLOEXEC
    // keeps the descriptor out of the second program, which must reach the terminal by its path
    // alone.
    Pty() : master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        char name[128];
        // The path is set only when every step succeeded, so isOpen() can go by the path and a
        // half-made terminal counts as not open.
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0
            && ::ptsname_r(master, name, sizeof name) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    // The object owns its descriptor; a copy would close the same number a second time.
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isOpen() const { return !path.isEmpty(); }

    const int master;
    QString path;
};

// What becomes of a claimed port's link before the claim is released.
enum class LinkChange { Removed, Dangling, SameDevice, OtherDevice, DeviceReplaced };

// QFile::link does not overwrite an existing name, so the old link has to go first. If that fails,
// no new one is tried.
bool relink(const QString &target, const QString &link) { return QFile::remove(link) && QFile::link(target, link); }

} // namespace

Q_DECLARE_METATYPE(LinkChange)

class TestComPorts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // the folders set by one test do not carry over to the next.
    void cleanup();
    void defaultDevicePath_data();
    void defaultDevicePath();
    void linkWins();
    void comNumberOfDevice_data();
    void comNumberOfDevice();
    void availablePortsFromSysfsAndLinks();
    void realSysfsListsWithoutFailing();
    void secondClaimFails();
    void releaseFreesTheClaimedDevice_data();
    void releaseFreesTheClaimedDevice();
    void swappedLinksNeverShareADevice();
    void concurrentClaimsHaveOneWinner();
    void processExitSeam();
    void processExitEndsWithoutDestructors();
    void portInUseRefusesAnotherProgram();
};

void TestComPorts::cleanup()
{
    ComPortMap::setPortsFolder(QString());
    // realSysfsListsWithoutFailing() sets no folder of its own and relies on this one.
    ComPortMap::setSysfsTtyFolder(QStringLiteral("/sys/class/tty"));
}

void TestComPorts::defaultDevicePath_data()
{
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("path");
    // Each kind of device has 32 numbers: ttyS from COM1, ttyUSB from COM33 and ttyACM from COM65.
    // COM64 is thus 64 - 33 = 31, ttyUSB31.
    QTest::newRow("COM1") << 1 << "/dev/ttyS0";
    QTest::newRow("COM32") << 32 << "/dev/ttyS31";
    QTest::newRow("COM33") << 33 << "/dev/ttyUSB0";
    QTest::newRow("COM64") << 64 << "/dev/ttyUSB31";
    QTest::newRow("COM65") << 65 << "/dev/ttyACM0";
    QTest::newRow("COM96") << 96 << "/dev/ttyACM31";
    // Numbers outside 1 to 96 have no default device and give an empty path.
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
    // An ordinary file is enough as a target, since the mapping only names a path and opens
    // nothing.
    QFile target(dir.filePath("pty"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(target.fileName(), ports + "/COM3"));
    QVERIFY(QFile::link(dir.filePath("gone"), ports + "/COM120"));
    QCOMPARE(ComPortMap::devicePath(3), ports + "/COM3");
    QCOMPARE(ComPortMap::devicePath(120), ports + "/COM120"); // a dangling link still names the port
    // COM4 has no link in the folder, so the default rule still holds for it: 4 - 1 = 3.
    QCOMPARE(ComPortMap::devicePath(4), QStringLiteral("/dev/ttyS3"));
}

void TestComPorts::comNumberOfDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("com");
    QTest::newRow("ttyS0") << "ttyS0" << 1;
    QTest::newRow("ttyUSB31") << "ttyUSB31" << 64;
    QTest::newRow("ttyACM2") << "ttyACM2" << 67;
    // The rule would give 33 + 32 = 65, which is the number of ttyACM0, so an index above 31 gets
    // 0, meaning no COM number.
    QTest::newRow("ttyUSB32") << "ttyUSB32" << 0;
    // A leading zero is refused; otherwise ttyS01 and ttyS1 would both be COM2.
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
    // Makes one entry of a fake sysfs folder. A null type means that no type file is written, as
    // opposed to one that is empty.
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
    // This entry has no type file and is listed all the same, as COM33; only a type of 0 marks a
    // port as absent.
    device("ttyUSB0");
    device("ttyACM3");
    device("tty0");
    // Index 40 is beyond the 32 numbers of its kind. Counted on, it would be 33 + 40 = 73, the
    // number of ttyACM8.
    device("ttyUSB40");
    ComPortMap::setSysfsTtyFolder(tty);

    const QString ports = dir.filePath("Ports");
    QDir().mkpath(ports);
    ComPortMap::setPortsFolder(ports);
    // COM33 is also in the fake sysfs and must appear once. COM100 lies above the default numbers
    // and exists only through its link. The other three names are not in the exact form and are
    // ignored.
    for (const char *name : {"COM33", "COM100", "COMx", "COM07", "com5"})
        QVERIFY(QFile::link("/dev/null", ports + "/" + name));

    // Both sources are merged in rising order: 1 from ttyS0, 33 from ttyUSB0 and the link, 68 = 65
    // + 3 from ttyACM3, 100 from the link.
    QCOMPARE(ComPortMap::availablePorts(), (QVector<int>{1, 33, 68, 100}));

    ComPortMap::setPortsFolder(dir.filePath("missing"));
    QCOMPARE(ComPortMap::availablePorts(), (QVector<int>{1, 33, 68}));
}

void TestComPorts::realSysfsListsWithoutFailing()
{
    // The ports depend on the machine, so only the form of the list is checked: strictly rising,
    // which also rules out duplicates. An empty list passes.
    const QVector<int> ports = ComPortMap::availablePorts();
    for (int i = 1; i < ports.size(); ++i)
        QVERIFY(ports.at(i - 1) < ports.at(i));
}

void TestComPorts::secondClaimFails()
{
    QTemporaryDir dir;
    QFile device(dir.filePath("pty"));
    QVERIFY(device.open(QIODevice::WriteOnly));
    QFile other(dir.filePath("other"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    const QString link = dir.filePath("COM7");
    QVERIFY(QFile::link(device.fileName(), link));
    const QString hardLink = dir.filePath("same-file");
    // A hard link is a second name of the same file and has no target to resolve, so comparing
    // resolved paths would miss it. QFile::link makes symbolic links, hence the system call.
    QCOMPARE(::link(qPrintable(device.fileName()), qPrintable(hardLink)), 0);

    QVERIFY(!ComPortClaims::isClaimed(link));
    const ComPortClaim first = ComPortClaims::claim(link);
    QVERIFY(first.isValid());
    // The claim records the device behind the link, not the link's own path.
    QCOMPARE(first.devicePath, device.fileName());
    QVERIFY(ComPortClaims::isClaimed(link));
    QVERIFY(!ComPortClaims::claim(link).isValid());
    QVERIFY(!ComPortClaims::claim(device.fileName()).isValid()); // the same device through its own name
    QVERIFY(!ComPortClaims::claim(hardLink).isValid());          // and through another name of the file
    const ComPortClaim second = ComPortClaims::claim(other.fileName());
    QVERIFY(second.isValid());
    ComPortClaims::release(first);
    // The new claim is on the same device as the first, yet it is a different claim, so the old
    // one can no longer release it.
    const ComPortClaim again = ComPortClaims::claim(link);
    QVERIFY(again.isValid());
    ComPortClaims::release(first); // a claim released twice does not free the one taken since
    QVERIFY(ComPortClaims::isClaimed(link));
    ComPortClaims::release(again);
    ComPortClaims::release(second);
    QVERIFY(!ComPortClaims::isClaimed(link));
    QVERIFY(!ComPortClaims::isClaimed(other.fileName()));
    QVERIFY(!ComPortClaims::claim(QString()).isValid());
    QVERIFY(!ComPortClaims::claim(dir.filePath("gone")).isValid()); // a path naming nothing
    ComPortClaims::release(ComPortClaim());                         // releasing nothing does nothing
}

void TestComPorts::releaseFreesTheClaimedDevice_data()
{
    QTest::addColumn<LinkChange>("change");
    QTest::newRow("link removed") << LinkChange::Removed;
    QTest::newRow("link dangling") << LinkChange::Dangling;
    QTest::newRow("relinked to the same device") << LinkChange::SameDevice;
    QTest::newRow("relinked to another device") << LinkChange::OtherDevice;
    QTest::newRow("device gone and back") << LinkChange::DeviceReplaced;
}

void TestComPorts::releaseFreesTheClaimedDevice()
{
    QFETCH(LinkChange, change);
    QTemporaryDir dir;
    // Held by pointer so that the terminal can be closed and replaced in the middle of the test.
    auto device = std::make_unique<Pty>();
    Pty other;
    QVERIFY(device->isOpen() && other.isOpen());
    const QString link = dir.filePath("COM7");
    QVERIFY(QFile::link(device->path, link));
    const ComPortClaim claim = ComPortClaims::claim(link);
    QVERIFY(claim.isValid());
    QCOMPARE(claim.devicePath, device->path);

    switch (change) {
    case LinkChange::Removed:
        QVERIFY(QFile::remove(link));
        break;
    case LinkChange::Dangling:
        QVERIFY(relink(dir.filePath("gone"), link));
        break;
    case LinkChange::SameDevice:
        QVERIFY(relink(device->path, link));
        break;
    case LinkChange::OtherDevice:
        QVERIFY(relink(other.path, link));
        // The question follows the link as it stands now. It leads to the other device, which
        // nobody has claimed, while the first device is still held.
        QVERIFY(!ComPortClaims::isClaimed(link));
        break;
    case LinkChange::DeviceReplaced:
        // An adapter unplugged and plugged back: the system may give it the same name.
        device.reset();
        // The first terminal was closed before this one is opened, so the system is free to give
        // out the same path again.
        device = std::make_unique<Pty>();
        QVERIFY(device->isOpen());
        QVERIFY(relink(device->path, link));
        break;
    }
    // By now the link may be gone or lead elsewhere, so the release has to work from what the
    // claim itself recorded.
    ComPortClaims::release(claim);

    QVERIFY(!ComPortClaims::isClaimed(device->path));
    QVERIFY(!ComPortClaims::isClaimed(other.path));
    // A new link name shows that the device can be claimed again whatever became of the old link.
    const QString fresh = dir.filePath("COM9");
    QVERIFY(QFile::link(device->path, fresh));
    const ComPortClaim again = ComPortClaims::claim(fresh);
    QVERIFY(again.isValid());
    ComPortClaims::release(again);
}

void TestComPorts::swappedLinksNeverShareADevice()
{
    QTemporaryDir dir;
    Pty a, b;
    QVERIFY(a.isOpen() && b.isOpen());
    const QString seven = dir.filePath("COM7");
    const QString eight = dir.filePath("COM8");
    QVERIFY(QFile::link(a.path, seven));
    QVERIFY(QFile::link(b.path, eight));
    const ComPortClaim onSeven = ComPortClaims::claim(seven);
    const ComPortClaim onEight = ComPortClaims::claim(eight);
    QVERIFY(onSeven.isValid() && onEight.isValid());

    // After the swap COM7 leads to b and COM8 to a. Both devices are still held through the old
    // claims, so neither link can be claimed.
    QVERIFY(relink(b.path, seven));
    QVERIFY(relink(a.path, eight));
    QVERIFY(!ComPortClaims::claim(seven).isValid());
    QVERIFY(!ComPortClaims::claim(eight).isValid());
    // The port opened as COM8 lets go of its device, b; a stays with the port opened as COM7.
    ComPortClaims::release(onEight);
    // COM8 now leads to a, which the claim made through COM7 still holds; only b has become free.
    QVERIFY(!ComPortClaims::claim(eight).isValid());
    const ComPortClaim reopened = ComPortClaims::claim(seven);
    QVERIFY(reopened.isValid());
    QCOMPARE(reopened.devicePath, b.path);

    // This claim was made through COM7 but holds a. The reopened one holds b, so the two releases
    // free different devices.
    ComPortClaims::release(onSeven);
    ComPortClaims::release(reopened);
    QVERIFY(!ComPortClaims::isClaimed(a.path));
    QVERIFY(!ComPortClaims::isClaimed(b.path));
}

void TestComPorts::concurrentClaimsHaveOneWinner()
{
    QTemporaryDir dir;
    QFile port(dir.filePath("port"));
    QVERIFY(port.open(QIODevice::WriteOnly));
    std::atomic<int> winners{0};
    // Sized beforehand, so each thread writes an element of its own and the vector never moves its
    // storage while they run.
    std::vector<ComPortClaim> won(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // The index is captured by value because the loop variable goes on changing while the
            // thread runs.
            won[std::size_t(i)] = ComPortClaims::claim(port.fileName());
            if (won[std::size_t(i)].isValid())
                ++winners;
        });
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(winners.load(), 1);
    // Seven of the eight claims are invalid, and releasing those does nothing, so the loop need
    // not pick out the winner.
    for (const ComPortClaim &claim : won)
        ComPortClaims::release(claim);
    QVERIFY(!ComPortClaims::isClaimed(port.fileName()));
}

void TestComPorts::processExitSeam()
{
    int calls = 0;
    ProcessExit::setHandler([&] { ++calls; });
    // With a handler in place the call returns, so the test process goes on and the second call
    // can be counted.
    ProcessExit::endOwnProcess();
    ProcessExit::endOwnProcess();
    QCOMPARE(calls, 2);
    // The handler refers to the local counter, so it has to go before this function returns. The
    // next test also needs the real ending of the process.
    ProcessExit::resetHandler();
}

namespace {

// A function registered with atexit takes no arguments, so the descriptor reaches it through this
// variable.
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
    // One pipe carries the child's standard output, the other would carry the marker if the exit
    // functions ran.
    QCOMPARE(::pipe(out), 0);
    QCOMPARE(::pipe(marker), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        markerFd = marker[1];
        std::atexit(writeMarker); // must not run
        // The line may still be in the stdio buffer when the process ends; the parent receives it
        // only if the buffer is flushed on the way out.
        std::printf("buffered line\n");
        ProcessExit::endOwnProcess();
        ::_exit(7); // not reached
    }
    ::close(out[1]);
    ::close(marker[1]);
    int status = 0;
    // Waiting before reading cannot block the child, because its one short line fits into the
    // pipe.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    char buffer[64] = {};
    const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
    QCOMPARE(QByteArray(buffer, n > 0 ? int(n) : 0), QByteArray("buffered line\n"));
    char c;
    // A result of 0 is the end of the pipe: the child ended without writing the marker. It arrives
    // only because the parent closed its own writing end above; otherwise this read would wait for
    // ever.
    QCOMPARE(::read(marker[0], &c, 1), ssize_t(0));
    ::close(out[0]);
    ::close(marker[0]);
}

// A port one program holds is never opened by another, whoever runs it: the terminal's
// exclusive mode does not bind a program with CAP_SYS_ADMIN (run as root), the lock does.
void TestComPorts::portInUseRefusesAnotherProgram()
{
    Pty pty;
    QVERIFY(pty.isOpen());
    // Gives the exit code of the second program, 0 for opened and 3 for refused, or -1 when it did
    // not start, crashed or took longer than 30 seconds. A failed start is thus not mistaken for a
    // refusal.
    const auto secondOpenerExit = [&pty] {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable turns the restarted executable into the second opener; without it the child
        // would run the whole test program again.
        environment.insert(QLatin1String(secondOpenerVariable), pty.path);
        second.setProcessEnvironment(environment);
        second.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!second.waitForFinished(30000) || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    };
    // Free, the port opens in the other program.
    QCOMPARE(secondOpenerExit(), 0);
    {
        // The port lives only in this block. Its destructor closes it at the end, which the last
        // check depends on.
        SerialPort port;
        QVERIFY(port.open(pty.path));
        QCOMPARE(secondOpenerExit(), 3);
    }
    // Closed, it is free again.
    QCOMPARE(secondOpenerExit(), 0);
}

QTEST_GUILESS_MAIN(TestComPorts)
#include "tst_comports.moc"
