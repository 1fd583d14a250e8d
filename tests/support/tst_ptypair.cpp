#include "support/ChildProcessWatch.h"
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
