// What a slow meter costs a page read over a serial line: reads a page of two blocks of
// two registers from the simulated meter over a socat pty pair at 19200 baud, through
// ModbusAdapter::readPage, in three cases, and prints the median time of each:
//   - every block answered at once;
//   - the first block's reply 1.5 time-outs late (the meter busy, the line quiet
//     meanwhile, the requests sent meanwhile unheard);
//   - the first block never answered;
//   - noise before the first block's reply, the true reply 10, 40, 150 or 600 ms behind
//     it (as a line turnaround gives), or 1.2 time-outs behind it, after the first
//     block's own time-out has run out.
// After each read it checks that every value stored is the meter's (a late reply taken
// for the second block's would store the first block's words there), and that the read
// after it succeeds in full.
//
//   bench_late_reply [time-out ms] [rounds] [simulator path]
//
// Needs socat.
// bench-libs: qv_comm qv_meter qv_family_maps
#include "bench/BenchStatistics.h"
#include "comm/ModbusAdapter.h"
#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "models/BuiltInFamilies.h"
#include "platform/ComPortMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

#ifndef QV_BENCH_SIM_PATH
#define QV_BENCH_SIM_PATH "quorvane2-sim"
#endif

namespace {

// One line to the simulator's command input, and its answer.
bool command(QProcess &sim, const QString &line)
{
    sim.write(line.toUtf8() + '\n');
    sim.waitForBytesWritten(2000);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        if (!sim.canReadLine() && !sim.waitForReadyRead(100))
            continue;
        const QByteArray answer = sim.readLine().trimmed();
        if (answer.startsWith("OK"))
            return true;
        if (answer.startsWith("ERROR"))
            return false;
    }
    return false;
}

bool waitForPath(const QString &path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (QFileInfo::exists(path))
            return true;
        QThread::msleep(20);
    }
    return false;
}

struct Case
{
    const char *name;
    QString fault; // the simulator command that sets the fault up, empty for none
    int expectedFailures;
    QVector<double> times;
    int wrongValues = 0;
    int failedAfter = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    registerBuiltInFamilyMaps();
    const int timeoutMs = argc > 1 ? qBound(100, atoi(argv[1]), 5000) : 1000;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    const QString simPath = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(QV_BENCH_SIM_PATH);
    QLoggingCategory::setFilterRules(QStringLiteral("qv.comm.debug=false"));

    QTemporaryDir dir;
    const QString ports = dir.filePath(QStringLiteral("Ports"));
    QDir().mkpath(ports);
    const int com = 7;
    const QString programEnd = ports + QStringLiteral("/COM%1").arg(com);
    const QString meterEnd = dir.filePath(QStringLiteral("meter"));
    QProcess socat;
    socat.start(
        QStringLiteral("socat"),
        {QStringLiteral("pty,raw,echo=0,link=") + programEnd, QStringLiteral("pty,raw,echo=0,link=") + meterEnd});
    if (!socat.waitForStarted(5000) || !waitForPath(programEnd, 5000) || !waitForPath(meterEnd, 5000)) {
        fprintf(stderr, "bench_late_reply: socat made no pty pair\n");
        return 1;
    }
    ComPortMap::setPortsFolder(ports);

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(simPath, {"--family", "ovridcev", "--rtu", meterEnd, "--baud", "19200", "--slave", "7"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(10000) || !sim.readLine().startsWith("READY")) {
        fprintf(stderr, "bench_late_reply: simulator %s did not start\n", qPrintable(simPath));
        return 1;
    }

    IniSetting setting;
    setting.commonSetting.meterModel = 2;
    setting.commonSetting.connectWay = 0;
    setting.modbusCommonSetting.timeout = timeoutMs;
    setting.modbusRTUSetting.comNum = com;
    setting.modbusRTUSetting.slaveAddress = 7;
    setting.modbusRTUSetting.baudRate = 19200;
    setting.modbusRTUSetting.parity = 0;
    Meter meter;
    ModbusAdapter adapter;
    if (adapter.connectMeter(&meter, setting) != 0) {
        fprintf(stderr, "bench_late_reply: cannot connect to the simulator over %s\n", qPrintable(programEnd));
        return 1;
    }

    // Two blocks of two registers: either block's reply fits the other's request.
    const QMetaEnum keys = FamilyRegistry::find(2)->keys;
    const int password = keys.keyToValue("PASSWORD"), baud = keys.keyToValue("RTU_BAUD");
    const int netIp = keys.keyToValue("NET_IP");
    const QVector<PageReadInfo> page{{0x1000, 2, 3}, {0x1004, 2, 3}};
    const QVector<int> ids{password, baud, netIp};
    const QMap<int, QVariant> onMeter{
        {password, QVariant(7)}, {baud, QVariant(3)}, {netIp, QVariant(QStringLiteral("010.000.000.001"))}};
    if (!command(sim, QStringLiteral("set 4096 00070003000000000A000001"))) {
        fprintf(stderr, "bench_late_reply: the simulator took no registers\n");
        return 1;
    }
    auto wrongValues = [&] {
        int wrong = 0;
        const QMap<int, QVariant> values = meter.values();
        for (auto it = onMeter.cbegin(); it != onMeter.cend(); ++it) {
            const QVariant cached = values.value(it.key());
            wrong += cached.isValid() && cached != it.value() ? 1 : 0;
        }
        return wrong;
    };

    Case cases[] = {
        {"every block answered", QString(), 0, {}},
        {"first reply 1.5 time-outs late", QStringLiteral("late %1 3 4096").arg(timeoutMs * 3 / 2), 1, {}},
        {"first block never answered", QStringLiteral("drop 3 4096"), 1, {}},
        {"noise, reply 10 ms behind", QStringLiteral("stray 5 3 4096 10"), 1, {}},
        {"noise, reply 40 ms behind", QStringLiteral("stray 5 3 4096 40"), 1, {}},
        {"noise, reply 150 ms behind", QStringLiteral("stray 5 3 4096 150"), 1, {}},
        {"noise, reply 600 ms behind", QStringLiteral("stray 5 3 4096 600"), 1, {}},
        {"noise, reply 1.2 time-outs behind", QStringLiteral("stray 5 3 4096 %1").arg(timeoutMs * 6 / 5), 1, {}},
    };
    int unexpected = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        for (Case &c : cases) {
            if (!c.fault.isEmpty() && !command(sim, c.fault)) {
                fprintf(stderr, "bench_late_reply: the simulator refused \"%s\"\n", qPrintable(c.fault));
                return 1;
            }
            timer.start();
            const int failures = adapter.readPage(&meter, page, ids);
            c.times << timer.nsecsElapsed() / 1e6;
            unexpected += failures != c.expectedFailures ? 1 : 0;
            c.wrongValues += wrongValues();
            command(sim, QStringLiteral("clear-faults"));
            // A reply still on its way by now would answer this read.
            c.failedAfter += adapter.readPage(&meter, page, ids);
            c.wrongValues += wrongValues();
        }
    }

    printf("page: 2 blocks of 2 registers over a pty at 19200 baud, response time-out %d ms, %d rounds\n", timeoutMs,
           rounds);
    for (const Case &c : cases) {
        printf("%-34s median %7.0f ms (%.2f time-outs); wrong values stored: %d; failed blocks in the read after: "
               "%d\n",
               c.name, median(c.times), median(c.times) / timeoutMs, c.wrongValues, c.failedAfter);
    }
    if (unexpected > 0)
        printf("reads with another failure count than expected: %d\n", unexpected);

    ModbusAdapter::closeMeterConnection(&meter);
    sim.write("quit\n");
    sim.waitForFinished(3000);
    socat.terminate();
    socat.waitForFinished(2000);
    int wrong = unexpected;
    for (const Case &c : cases)
        wrong += c.wrongValues + c.failedAfter;
    return wrong == 0 ? 0 : 1;
}
