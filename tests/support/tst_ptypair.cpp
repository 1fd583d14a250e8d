#include "support/ChildProcessWatch.h"
#include "support/PeerPriority.h"
#include "support/PtyPair.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#ifdef Q_OS_LINUX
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
