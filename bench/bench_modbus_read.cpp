// Reads one page of five 123-register blocks from the simulated meter over loopback TCP,
// through ModbusAdapter::readPage (read, decode, store) and with plain libmodbus reads of
// the same blocks, alternately, and prints the cost ratios: with the program's default
// logging rules, and with the per-value lines switched on ("qv.comm.values.debug=true").
// The lines go where the program's go, to stderr: send it to a file, as a desktop session
// does, not to a terminal.
//
//   bench_modbus_read [rounds] [simulator path] 2>values.log
//
// Targets: with the default rules at most 1.10 times the raw reads (printed last), with the
// per-value lines on at most 1.5.
// bench-libs: qv_comm qv_meter qv_family_maps qv_app
#include "bench/BenchStatistics.h"
#include "app/DebugOutput.h"
#include "comm/ModbusAdapter.h"
#include "comm/Translator.h"
#include "comm/ValueLines.h"
#include "meter/RegisterKeys.h"
#include "meter/Meter.h"
#include "models/BuiltInFamilies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#ifndef QV_BENCH_SIM_PATH
#define QV_BENCH_SIM_PATH "quorvane2-sim"
#endif

namespace {

// Five blocks of 123 registers where the family's map is densest with holding registers,
// and the ids of every register that lies wholly inside one of them.
void choosePage(const RegisterMap &map, QVector<PageReadInfo> &blocks, QVector<int> &ids)
{
    QVector<QPair<int, int>> registers; // (address, id) of function-code-3 registers
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->readFunctionCode == 3 && it->count > 0 && it->count <= 123)
            registers << qMakePair(int(it->address), it.key());
    }
    std::sort(registers.begin(), registers.end());
    struct Candidate
    {
        int start;
        QVector<int> ids;
    };
    QVector<Candidate> candidates;
    int i = 0;
    while (i < registers.size()) {
        Candidate c{registers[i].first, {}};
        int j = i;
        while (j < registers.size() && registers[j].first < c.start + 123) {
            const RegisterDefinition d = map.value(registers[j].second);
            if (d.address + d.count <= c.start + 123 && d.address + d.count <= 0x10000)
                c.ids << registers[j].second;
            ++j;
        }
        candidates << c;
        i = j;
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.ids.size() > b.ids.size(); });
    for (int k = 0; k < 5 && k < candidates.size(); ++k) {
        if (candidates[k].start + 123 > 0x10000)
            candidates[k].start = 0x10000 - 123;
        blocks << PageReadInfo{candidates[k].start, 123, 3};
        ids << candidates[k].ids;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    installDebugOutputFormat(); // the program's output format, as the program sets it
    QCoreApplication app(argc, argv);
    registerBuiltInFamilyMaps();
    const int rounds = argc > 1 ? qMax(10, atoi(argv[1])) : 300;
    const QString simPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QV_BENCH_SIM_PATH);

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(simPath, {"--family", "vantrelx", "--firmware", "6.15", "--tcp", "0"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(10000)) {
        fprintf(stderr, "bench_modbus_read: simulator %s did not start\n", qPrintable(simPath));
        return 1;
    }
    const QList<QByteArray> ready = sim.readLine().trimmed().split(' ');
    const int port = ready.value(2).toInt();

    IniSetting setting;
    setting.commonSetting.meterModel = 0;
    setting.commonSetting.connectWay = 1;
    setting.modbusCommonSetting.timeout = 2000;
    setting.modbusTCPSetting.ipAddress = QStringLiteral("127.0.0.1");
    setting.modbusTCPSetting.unitId = 1;
    setting.modbusTCPSetting.portNum = port;
    Meter meter;
    ModbusAdapter adapter;
    if (adapter.connectMeter(&meter, setting) != 0) {
        fprintf(stderr, "bench_modbus_read: cannot connect to the simulator on port %d\n", port);
        return 1;
    }
    QVector<PageReadInfo> blocks;
    QVector<int> ids;
    choosePage(meter.registerMap(), blocks, ids);
    if (qEnvironmentVariableIsSet("QV_BENCH_TYPES")) {
        QMap<int, int> types;
        for (int id : qAsConst(ids))
            ++types[meter.registerDefinition(id).dataType];
        for (auto it = types.cbegin(); it != types.cend(); ++it)
            printf("data type %d: %d registers\n", it.key(), it.value());
    }

    modbus_t *raw = modbus_new_tcp("127.0.0.1", port);
    if (!raw || modbus_connect(raw) != 0) {
        fprintf(stderr, "bench_modbus_read: raw connection failed\n");
        return 1;
    }
    quint16 words[123];
    ModbusAdapter wireAdapter; // the same reads without ids, on the same connection

    // The rules the program starts with (whatever QT_LOGGING_RULES says), and the same with
    // the per-value lines switched on, as a user switches them on.
    const QString valuesOn = QStringLiteral("qv.comm.values.debug=true");
    QVector<double> ours, oursWithValues, plain, wireOnly;
    int failures = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds + 10; ++r) {
        timer.start();
        failures += adapter.readPage(&meter, blocks, ids);
        const double a = timer.nsecsElapsed() / 1000.0;
        timer.start();
        for (const PageReadInfo &b : qAsConst(blocks))
            failures += modbus_read_registers(raw, b.startAddress, b.count, words) == -1 ? 1 : 0;
        const double b = timer.nsecsElapsed() / 1000.0;
        timer.start();
        failures += wireAdapter.readPage(&meter, blocks, {});
        const double c = timer.nsecsElapsed() / 1000.0;
        QLoggingCategory::setFilterRules(valuesOn);
        timer.start();
        failures += adapter.readPage(&meter, blocks, ids);
        const double d = timer.nsecsElapsed() / 1000.0;
        QLoggingCategory::setFilterRules(QString());
        if (r >= 10) { // the first rounds warm caches and connections up
            ours << a;
            plain << b;
            wireOnly << c;
            oursWithValues << d;
        }
    }
    // Where the adapter's extra time goes: decoding the registers, storing them in the meter.
    QVector<double> decodeTimes, storeTimes;
    Translator translator;
    const RegisterMap map = meter.registerMap();
    QVector<quint16> block(256, 0x1234);
    QVector<ModbusValuePair> pairs;
    QVector<RegisterDefinition> definitions;
    for (int id : qAsConst(ids))
        definitions << map.value(id);
    QVector<QString> heads;
    for (int id : qAsConst(ids))
        heads << RegisterKeys::name(meter.model(), id) + QStringLiteral(" is ");
    QVector<double> lineTimes;
    ValueLines lines;
    for (int r = 0; r < rounds; ++r) {
        pairs.clear();
        timer.start();
        for (int i = 0; i < ids.size(); ++i) {
            const RegisterDefinition &d = definitions[i];
            pairs.append(ModbusValuePair(
                ids[i], translator.decodeRegisters(block.constData(), d.count, d.dataType, d.address % 4)));
        }
        decodeTimes << timer.nsecsElapsed() / 1000.0;
        timer.start();
        meter.updateValues(pairs);
        storeTimes << timer.nsecsElapsed() / 1000.0;
        QLoggingCategory::setFilterRules(valuesOn);
        timer.start();
        for (int i = 0; i < pairs.size(); ++i) {
            lines.add(heads[i], pairs[i].second);
            if (i % 140 == 139 || i == pairs.size() - 1)
                lines.write();
        }
        lineTimes << timer.nsecsElapsed() / 1000.0;
        QLoggingCategory::setFilterRules(QString());
    }

    const double ourMedian = median(ours), plainMedian = median(plain), withValuesMedian = median(oursWithValues);
    const auto ratio = [&](double x) { return plainMedian > 0 ? x / plainMedian : 0.0; };
    printf("page: %d blocks of 123 registers, %d registers decoded, %d rounds, %d failed reads\n", int(blocks.size()),
           int(ids.size()), rounds, failures);
    printf("ModbusAdapter::readPage: median %.1f us\n", ourMedian);
    printf("  with per-value lines:  median %.1f us\n", withValuesMedian);
    printf("plain libmodbus reads:   median %.1f us\n", plainMedian);
    printf("readPage without ids:    median %.1f us (the adapter's reads alone)\n", median(wireOnly));
    printf("of which decoding %.1f us, storing in the meter %.1f us, per-value lines %.1f us (medians, no wire)\n",
           median(decodeTimes), median(storeTimes), median(lineTimes));
    if (isatty(STDERR_FILENO))
        printf("note: stderr is a terminal, so the per-value ratio includes drawing the lines\n");
    printf("ratio with per-value lines on: %.3f (target at most 1.5)\n", ratio(withValuesMedian));
    printf("ratio: %.3f (target at most 1.10)\n", ratio(ourMedian));

    modbus_close(raw);
    modbus_free(raw);
    ModbusAdapter::closeMeterConnection(&meter);
    sim.write("quit\n");
    sim.waitForFinished(3000);
    return failures == 0 ? 0 : 1;
}
