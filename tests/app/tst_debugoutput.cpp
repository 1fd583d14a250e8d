#include "app/DebugOutput.h"
#include "comm/CommLogging.h"
#include "window/WindowLogging.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

// The debug output of the program: each line as the program writes it, no category in
// front, unless the user asks for one with QT_MESSAGE_PATTERN; QT_LOGGING_RULES filters
// by category. Run through a child process of this test, as the program runs.
class TestDebugOutput : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

namespace {

const char childVariable[] = "QV_DEBUG_OUTPUT_CHILD";

// What the child writes: one line of two subsystems each.
int runChild()
{
    installDebugOutputFormat();
    qCDebug(lcComm).noquote() << "Start Address : 4096 Error Message : Connection timed out";
    qCDebug(lcWindow) << "Update Page Failed!";
    return 0;
}

} // namespace

void TestDebugOutput::lines_data()
{
    QTest::addColumn<QString>("pattern"); // empty: not set
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("output");
    const QString both = QStringLiteral("Start Address : 4096 Error Message : Connection timed out\n"
                                        "Update Page Failed!\n");
    QTest::newRow("as written") << QString() << QString() << both;
    QTest::newRow("user pattern") << QStringLiteral("%{category}: %{message}") << QString()
                                  << QStringLiteral(
                                         "qv.comm: Start Address : 4096 Error Message : Connection timed out\n"
                                         "qv.window: Update Page Failed!\n");
    QTest::newRow("communication off") << QString() << QStringLiteral("qv.comm.debug=false")
                                       << QStringLiteral("Update Page Failed!\n");
    QTest::newRow("only communication") << QString() << QStringLiteral("qv.*.debug=false\nqv.comm.debug=true")
                                        << QStringLiteral(
                                               "Start Address : 4096 Error Message : Connection timed out\n");
}

void TestDebugOutput::lines()
{
    QFETCH(QString, pattern);
    QFETCH(QString, rules);
    QFETCH(QString, output);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!pattern.isEmpty())
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), pattern);
    if (!rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardError()), output);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild();
    QCoreApplication app(argc, argv);
    TestDebugOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_debugoutput.moc"
