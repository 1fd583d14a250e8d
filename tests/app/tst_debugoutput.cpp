#include "app/DebugOutput.h"
#include "comm/CommLogging.h"
#include "comm/ModbusAdapter.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "support/SimulatedMeter.h"
#include "view/ViewLogging.h"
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
    void perValueLines_data();
    void perValueLines();
};

namespace {

const char childVariable[] = "QV_DEBUG_OUTPUT_CHILD";

// What the child writes: one line of two subsystems each, and a per-value line of the
// communication and of the value presentation, which are off unless a rule asks for them.
int runChild()
{
    installDebugOutputFormat();
    qCDebug(lcComm).noquote() << "Start Address : 4096 Error Message : Connection timed out";
    qCDebug(lcCommValues).noquote() << "RTU_BAUD is 2";
    qCDebug(lcViewValues) << "voltage :" << 120 << ";" << 230.5;
    qCDebug(lcWindow) << "Update Page Failed!";
    return 0;
}

const char meterVariable[] = "QV_DEBUG_OUTPUT_METER_PORT";

int ovriId(const char *key) { return RegisterKeys::id(2, QString::fromLatin1(key)); }

// What the child does with the simulated meter on the port: a page read of a block that
// is read and a block the meter refuses, an update of a value the meter takes and of one
// it cannot read back, and one data-log record.
int runMeterChild(quint16 port)
{
    installDebugOutputFormat();
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    IniSetting setting;
    setting.commonSetting.meterModel = 2;
    setting.commonSetting.connectWay = 1;
    setting.modbusCommonSetting.timeout = 1000;
    setting.modbusTCPSetting.ipAddress = QStringLiteral("127.0.0.1");
    setting.modbusTCPSetting.unitId = 1;
    setting.modbusTCPSetting.portNum = port;
    Meter meter;
    ModbusAdapter adapter;
    if (adapter.connectMeter(&meter, setting) != 0)
        return 2;
    // The ids out of address order: the lines follow the list.
    adapter.readPage(
        &meter, {{0x1000, 4, 3}, {0x100E, 1, 3}},
        {ovriId("RTU_PARITY"), ovriId("RTU_BAUD"), ovriId("PASSWORD"), ovriId("DHCP_FLAG"), ovriId("MODBUS_ADDRESS")});
    adapter.updatePage(&meter, {{ovriId("RTU_BAUD"), 3}, {ovriId("MODBUS_ADDRESS"), 7}});
    adapter.readDataLog(&meter, {{ovriId("LOG123_READ_ALL"), "0001000100000000"}, {ovriId("LOG123_READ_WINDOW"), ""}},
                        {ovriId("LOG1_INTERVAL")}, 26, 1);
    ModbusAdapter::closeMeterConnection(&meter);
    return 0;
}

// Runs this test program again as the child named by variable (set to value), with no
// message pattern or logging rules but the given ones; what it wrote to standard error
// goes to *output. False when it did not end within 30 s or ended with another code than 0.
bool runChild(const char *variable, const QString &value, const QString &pattern, const QString &rules, QString *output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!pattern.isEmpty())
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), pattern);
    if (!rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    const bool ended = child.waitForFinished(30000) && child.exitCode() == 0;
    *output = QString::fromLocal8Bit(child.readAllStandardError());
    return ended;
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
    QTest::newRow("per-value lines on") << QString()
                                        << QStringLiteral("qv.comm.values.debug=true\nqv.view.values.debug=true")
                                        << QStringLiteral("Start Address : 4096 Error Message : Connection timed out\n"
                                                          "RTU_BAUD is 2\n"
                                                          "voltage : 120 ; 230.5\n"
                                                          "Update Page Failed!\n");
    QTest::newRow("all per-value lines on")
        << QString() << QStringLiteral("*.values.debug=true")
        << QStringLiteral("Start Address : 4096 Error Message : Connection timed out\n"
                          "RTU_BAUD is 2\n"
                          "voltage : 120 ; 230.5\n"
                          "Update Page Failed!\n");
}

void TestDebugOutput::lines()
{
    QFETCH(QString, pattern);
    QFETCH(QString, rules);
    QFETCH(QString, output);
    QString written;
    QVERIFY2(runChild(childVariable, QStringLiteral("1"), pattern, rules, &written), qPrintable(written));
    QCOMPARE(written, output);
}

void TestDebugOutput::perValueLines_data()
{
    QTest::addColumn<QString>("pattern"); // empty: not set
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("output");
    // Failures stay on: the refused block and the value that could not be read back.
    const QString refused = QStringLiteral("Start Address : 4110 Read Failed : Illegal data address!");
    const QStringList notReadBack = {QStringLiteral("readValue is "), QStringLiteral("writeValue is 7")};
    const QStringList page = {QStringLiteral("RTU_PARITY is 0"), QStringLiteral("RTU_BAUD is 2"),
                              QStringLiteral("PASSWORD is ****"), QStringLiteral("DHCP_FLAG is 1")};
    const QStringList update = {QStringLiteral("readValue is 3"), QStringLiteral("writeValue is 3")};
    const QString firstTime = QStringLiteral("2023-07-18 00:26:00"); // the simulator's record 26
    const QStringList log = {
        QStringLiteral("000100010000001a"), QStringLiteral("LOG1_FIRST_TIME is ") + firstTime,
        QStringLiteral("LOG1_INTERVAL is %1"), // the record's first field word, as the meter serves it
        QStringLiteral("%1:%2 %3:").arg(ovriId("LOG1_FIRST_TIME")).arg(firstTime).arg(ovriId("LOG1_INTERVAL"))
            + QStringLiteral("%1")};
    QTest::newRow("default rules") << QString() << QString() << (QStringList() << refused << notReadBack);
    QTest::newRow("values on") << QString() << QStringLiteral("qv.comm.values.debug=true")
                               << page + QStringList(refused) + update + notReadBack + log;
    QTest::newRow("values alone") << QString() << QStringLiteral("qv.comm.debug=false\nqv.comm.values.debug=true")
                                  << page + update + log;
    // A pattern of the user's decorates every line.
    QStringList decorated;
    for (const QString &line : page + update + log)
        decorated << QStringLiteral("qv.comm.values: ") + line;
    QTest::newRow("user pattern") << QStringLiteral("%{category}: %{message}")
                                  << QStringLiteral("qv.comm.debug=false\nqv.comm.values.debug=true") << decorated;
}

void TestDebugOutput::perValueLines()
{
    QFETCH(QString, pattern);
    QFETCH(QString, rules);
    QFETCH(QStringList, output);
    SimulatedMeter::Options options;
    options.family = 2;
    SimulatedMeter sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    QVERIFY(sim.setRegisters(0x1000, {0x1234, 0x0002, 0x0000, 0x0001}));
    QVERIFY(sim.exceptionOn(3, 0x100E));
    // The word the child's one field decodes: the first field word of record 26.
    const QVector<quint16> record = sim.servedWindow(0x6000, {0x0001, 0x0001, 0, 26}, 0x6004, 123);
    QCOMPARE(record.size(), 123);
    for (QString &line : output) {
        if (line.endsWith(QLatin1String("%1")))
            line = line.arg(record.at(5));
    }
    QString written;
    QVERIFY2(runChild(meterVariable, QString::number(sim.tcpPort()), pattern, rules, &written), qPrintable(written));
    QCOMPARE(written, output.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild();
    if (qEnvironmentVariableIsSet(meterVariable))
        return runMeterChild(quint16(qEnvironmentVariableIntValue(meterVariable)));
    QCoreApplication app(argc, argv);
    TestDebugOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_debugoutput.moc"
