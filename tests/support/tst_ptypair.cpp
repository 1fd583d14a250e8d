#include "support/ChildProcessWatch.h"
#include "support/PeerPriority.h"
#include "support/PtyPair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

const char *const holdOption = "--hold-pty-pair";

using ChildProcessWatch::nextLine;
using ChildProcessWatch::pollUntil;
using ChildProcessWatch::processEnded;

// The test program started again as a test that holds a pty pair: it prints socat's
// process id and then waits to be killed.
int holdPtyPair(const QString &portsFolder)
{
    PtyPair pty(portsFolder, 3);
    if (!pty.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(pty.errorText()));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(pty.processId()));
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

#ifdef Q_OS_LINUX
// The calling thread gives up the right to a real-time priority that root holds (each
// thread has capabilities of its own); whether it could.
bool dropRealTimeRight()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    return syscall(SYS_capset, &header, data) == 0;
}
#endif

// The messages of the test output that note the peers' priority.
QStringList priorityNotes;
QtMessageHandler previousHandler = nullptr;

void takePriorityNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("peers run at normal priority: ")))
        priorityNotes << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestPtyPair : public QObject
{
    Q_OBJECT

private slots:
    void socatEndsWithTheTest();
    void staleLinksAreNotTaken();
    void onlyItsOwnLinesAreOwn();
    void failedStartLeavesNoStaleLink();
    void normalPriorityNotedOnce();
};

// A test killed while it holds a pty pair leaves no socat behind.
void TestPtyPair::socatEndsWithTheTest()
{
#ifndef Q_OS_LINUX
    QSKIP("the parent's end is told only on Linux");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess test;
    test.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test.start(QCoreApplication::applicationFilePath(),
               {QString::fromLatin1(holdOption), dir.filePath(QStringLiteral("User/Ports"))});
    QVERIFY(test.waitForStarted(10000));
    const qint64 socat = nextLine(test, 15000).toLongLong();
    QVERIFY(socat > 0);
    QVERIFY(!processEnded(socat));
    test.kill();
    QVERIFY(test.waitForFinished(10000));
    const bool ended = pollUntil([socat] { return processEnded(socat); }, 15000);
    if (!ended)
        ::kill(pid_t(socat), SIGTERM);
    QVERIFY(ended);
#endif
}

// A pair whose socat was killed leaves its links; the ptys they name are freed and may be
// another program's by the time the pair is plugged back. A pair started there is started
// on its own ptys only: a line that is not the test's own is never handed to it.
void TestPtyPair::staleLinksAreNotTaken()
{
#ifndef Q_OS_LINUX
    QSKIP("pseudo-terminals as Linux names them");
#else
    // Another program's pty, here one of this test's own.
    const int other = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(other >= 0);
    const std::shared_ptr<void> closeOther(nullptr, [other](void *) { ::close(other); });
    QVERIFY(::grantpt(other) == 0 && ::unlockpt(other) == 0);
    const QString otherLine = QString::fromLocal8Bit(::ptsname(other));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PtyPair pair(dir.filePath(QStringLiteral("User/Ports")), 3);
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("User/Ports"))));
    QVERIFY(QFile::link(otherLine, pair.programDevice()));
    QVERIFY(QFile::link(otherLine, QDir::cleanPath(pair.meterDevice())));

    QVERIFY2(pair.start(), qPrintable(pair.errorText()));
    for (const QString &end : {pair.programDevice(), pair.meterDevice()}) {
        const QString line = QFileInfo(end).canonicalFilePath();
        QVERIFY2(!line.isEmpty() && line != otherLine, qPrintable(end + QStringLiteral(" names ") + line));
    }
    // The pair carries its bytes from end to end; the other line gets none of them.
    const auto openEnd = [](const QString &path) {
        return ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    };
    const int program = openEnd(pair.programDevice());
    const int meter = openEnd(pair.meterDevice());
    const std::shared_ptr<void> closeEnds(nullptr, [program, meter](void *) {
        ::close(program);
        ::close(meter);
    });
    QVERIFY(program >= 0 && meter >= 0);
    QCOMPARE(::write(program, "cable", 5), ssize_t(5));
    QByteArray got;
    QVERIFY(pollUntil(
        [&] {
            char chunk[16];
            const ssize_t n = ::read(meter, chunk, sizeof chunk);
            if (n > 0)
                got.append(chunk, int(n));
            return got.size() >= 5;
        },
        10000));
    QCOMPARE(got, QByteArray("cable"));
    char stray = 0;
    QCOMPARE(::read(other, &stray, 1), ssize_t(-1));
#endif
}

#ifdef Q_OS_LINUX
// Another program's pty (here one of the test's own): its terminal's path, its master
// closed with the returned handle.
std::shared_ptr<void> otherProgramsPty(QString &line)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        return nullptr;
    std::shared_ptr<void> closeIt(reinterpret_cast<void *>(1), [master](void *) { ::close(master); });
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return nullptr;
    line = QString::fromLocal8Bit(::ptsname(master));
    return closeIt;
}
#endif

// A running pair owns the two lines its socat made and no other: a link to another
// program's pty, which the system may hand out the moment a socat ends, is not its line.
void TestPtyPair::onlyItsOwnLinesAreOwn()
{
#ifndef Q_OS_LINUX
    QSKIP("pseudo-terminals as Linux names them");
#else
    QString otherLine;
    const std::shared_ptr<void> other = otherProgramsPty(otherLine);
    QVERIFY(other);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PtyPair pair(dir.filePath(QStringLiteral("User/Ports")), 3);
    QVERIFY2(pair.start(), qPrintable(pair.errorText()));
    QVERIFY(pair.linkIsOwn(pair.programDevice()));
    QVERIFY(pair.linkIsOwn(pair.meterDevice()));
    const QString otherLink = dir.filePath(QStringLiteral("User/Ports/COM4"));
    QVERIFY(QFile::link(otherLine, otherLink));
    QVERIFY(!pair.linkIsOwn(otherLink));
    QVERIFY(!pair.linkIsOwn(dir.filePath(QStringLiteral("User/Ports/COM5")))); // no link at all
#endif
}

// A start that fails (socat cannot make its first link: a folder stands in its place)
// leaves no link behind that names another program's pty: the link an earlier socat left
// at the meter's end is gone, not kept for a later start or a program that opens it.
void TestPtyPair::failedStartLeavesNoStaleLink()
{
#ifndef Q_OS_LINUX
    QSKIP("pseudo-terminals as Linux names them");
#else
    QString otherLine;
    const std::shared_ptr<void> other = otherProgramsPty(otherLine);
    QVERIFY(other);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PtyPair pair(dir.filePath(QStringLiteral("User/Ports")), 3);
    QVERIFY(QDir().mkpath(pair.programDevice()));
    QVERIFY(QFile::link(otherLine, QDir::cleanPath(pair.meterDevice())));
    QVERIFY(!pair.start());
    const QString named = QFileInfo(pair.meterDevice()).canonicalFilePath();
    QVERIFY2(named != otherLine, qPrintable(pair.meterDevice() + QStringLiteral(" names ") + named));
#endif
}

// Peers the system keeps at normal priority say so in the test output, once for the test
// program, with the reason.
void TestPtyPair::normalPriorityNotedOnce()
{
#ifndef Q_OS_LINUX
    QSKIP("the right to a real-time priority is given up only on Linux");
#else
    // Without that right a thread may still take one up to the process's limit: none here.
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_RTPRIO, &limit), 0);
    const rlimit kept = limit;
    limit.rlim_cur = 0;
    QCOMPARE(setrlimit(RLIMIT_RTPRIO, &limit), 0);
    bool dropped = false;
    bool raised = true;
    previousHandler = qInstallMessageHandler(takePriorityNotes);
    std::thread peers([&] {
        dropped = dropRealTimeRight();
        if (dropped) // two peer threads and a peer process, refused alike
            raised = PeerPriority::raiseThisThread() || PeerPriority::raiseThisThread()
                || PeerPriority::raiseProcess(getpid());
    });
    peers.join();
    qInstallMessageHandler(previousHandler);
    setrlimit(RLIMIT_RTPRIO, &kept);
    if (!dropped)
        QSKIP("this system does not let a thread give up its capabilities");
    QVERIFY(!raised);
    QCOMPARE(priorityNotes.size(), 1);
    QCOMPARE(
        priorityNotes.first(),
        QStringLiteral("peers run at normal priority: real-time priority refused (%1)").arg(qt_error_string(EPERM)));
#endif
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], holdOption) == 0)
        return holdPtyPair(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestPtyPair test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ptypair.moc"
