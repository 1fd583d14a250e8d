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

namespace {

const char *const holdOption = "--hold-pty-pair";

// Whether the process has ended: gone, or a zombie nobody has reaped yet.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) == "Z";
}

// Polls done() until it holds or timeoutMs have passed; its last value.
bool pollUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QThread::msleep(20);
    return done();
}

// The next line the process prints, within timeoutMs; empty when none comes.
QByteArray nextLine(QProcess &process, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine() && timer.elapsed() < timeoutMs && process.state() != QProcess::NotRunning)
        process.waitForReadyRead(100);
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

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

} // namespace

class TestPtyPair : public QObject
{
    Q_OBJECT

private slots:
    void socatEndsWithTheTest();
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

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], holdOption) == 0)
        return holdPtyPair(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestPtyPair test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ptypair.moc"
