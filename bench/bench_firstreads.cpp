// bench-libs: qv_app qv_families Qt5::Widgets Qt5::Test
//
// Start-up with many meters, as the engineer with a whole substation meets it: N simulated
// VantrelX meters (firmware 6.15) over Modbus TCP, one a loopback address (127.0.0.1 to
// 127.0.0.N), each writing its request log; a working folder whose customize file names
// them all (timeout 1000 ms, scan rate 1000 ms); and the program's own main window started
// in a process of its own, set up as the program's main() sets itself up, whose start
// window's "Proceed" is pressed once it is shown. Watched from outside, through the
// meters' request logs, it times from Proceed until each meter's connect has identified
// it (its first three requests) and until its first page read comes in (its next request),
// and takes the program's processor time over that span from /proc.
//
//   bench_firstreads [meter counts ...]        (default: 16 64)
//
// Prints per count the span until the connects ended, the first page reads of the first
// meter, of the median one and of the last, the last one counted from the connects' end,
// and the processor time; then how the last first read grows from the smallest count to
// the largest against the count. The program draws on the display DISPLAY names, or
// offscreen without one. Its debug output goes to QV_BENCH_DEBUG_FILE (default /dev/null).
// Targets: 64 meters all read within 10 s of Proceed (5 s: the wire's time), 16 within 3 s,
// the time growing no faster than the count.
#include "bench/BenchWorkFolder.h"
#include "app/AppResources.h"
#include "app/AppStyle.h"
#include "app/DebugOutput.h"
#include "app/InitialWindow.h"
#include "app/MainWindow.h"
#include "config/AppSetting.h"
#include "models/BuiltInFamilies.h"
#include "platform/EventDispatcherChoice.h"
#include "platform/GlIntegrationChoice.h"
#include "platform/LocalTimeZone.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <time.h>
#include <unistd.h>
#include <vector>

#ifndef QV_BENCH_SIM_PATH
#define QV_BENCH_SIM_PATH "quorvane2-sim"
#endif

namespace {

const char *const customizeFile = "bench_firstreads.json";
// Requests a meter's connect makes to identify it (model code, firmware, serial number).
const int identifyingRequests = 3;
const int deadlineMs = 300000;

// Seconds on the clock every process of the machine shares.
double monotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// ---- the program's process ----

// Presses the start window's "Proceed" once it is shown (it runs in a loop of its own) and
// tells the watching process when.
void proceedWhenShown()
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [attempt] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *start = qobject_cast<InitialWindow *>(w);
            if (start && start->isVisible()) {
                std::printf("proceed %.6f\n", monotonicSeconds());
                std::fflush(stdout);
                QTest::mouseClick(start->findChild<QPushButton *>(QStringLiteral("proceed_button")), Qt::LeftButton);
                return;
            }
        }
        QTimer::singleShot(20, *attempt);
    };
    QTimer::singleShot(20, *attempt);
}

// The program in the working folder, as its main() runs it.
int runProgram(int argc, char **argv, const QString &folder)
{
    // The program takes its working folder from its current directory before main() runs:
    // it is started in it.
    if (QDir(folder).canonicalPath() != QDir::current().canonicalPath())
        return 1;
    LocalTimeZone::pinSystemZone();
    EventDispatcherChoice::apply();
    GlIntegrationChoice::apply();
    installDebugOutputFormat();
    QApplication app(argc, argv);
    registerBuiltInFamilies();
    applyApplicationStyle();
    initializeAppResources();
    MainWindow window(nullptr, MainWindow::FormBuild::AfterStartWindowShown);
    proceedWhenShown();
    if (window.startUp() != 0)
        return 1;
    window.finishStartUp();
    return app.exec();
}

// ---- the watching process ----

struct Simulator
{
    std::unique_ptr<QProcess> process;
    QString address;
    int port = 0;
    QString logPath;
    int requestsSeen = 0;
    double identifiedAt = -1; // seconds after Proceed
    double firstReadAt = -1;
};

bool startSimulator(Simulator &sim, const QString &address, const QString &logPath)
{
    sim.address = address;
    sim.logPath = logPath;
    sim.process.reset(new QProcess);
    sim.process->setStandardErrorFile(QProcess::nullDevice());
    sim.process->start(
        QStringLiteral(QV_BENCH_SIM_PATH),
        {"--family", "vantrelx", "--firmware", "6.15", "--tcp", "0", "--host", address, "--log", logPath});
    if (!sim.process->waitForStarted(5000) || !sim.process->waitForReadyRead(15000))
        return false;
    sim.port = sim.process->readLine().trimmed().split(' ').value(2).toInt();
    return sim.port > 0;
}

void stopSimulators(std::vector<Simulator> &sims)
{
    for (Simulator &sim : sims) {
        if (!sim.process)
            continue;
        sim.process->write("quit\n");
        sim.process->closeWriteChannel();
    }
    for (Simulator &sim : sims) {
        if (sim.process && !sim.process->waitForFinished(3000))
            sim.process->kill();
    }
}

QJsonObject deviceObject(const Simulator &sim)
{
    const auto group = [](std::initializer_list<QPair<QString, QJsonValue>> keys) {
        QJsonObject o;
        for (const auto &key : keys)
            o.insert(key.first, key.second);
        return o;
    };
    QJsonObject device;
    device.insert("CommonSetting", group({{"MeterModel", 0}, {"ConnectWay", 1}}));
    device.insert("ModbusCommonSetting", group({{"Timeout", 1000}, {"ScanRate", 1000}}));
    device.insert("ModbusRTUSetting", group({{"ComNum", 1}, {"SlaveAddress", 1}, {"BaudRate", 9600}, {"Parity", 0}}));
    device.insert("ModbusTCPSetting", group({{"IpAddress", sim.address}, {"UnitId", 1}, {"PortNum", sim.port}}));
    return device;
}

// A copy of the sample working folder whose "setting.ini" proceeds with the customize
// file naming every simulator.
bool prepareWorkFolder(const QString &folder, const std::vector<Simulator> &sims)
{
    if (!copyTree(QStringLiteral(QV_BENCH_DATA_DIR), folder) || !QDir(folder).mkpath(QStringLiteral("User/Customize")))
        return false;
    QJsonObject devices;
    for (size_t i = 0; i < sims.size(); ++i)
        devices.insert(QStringLiteral("Meter%1").arg(i + 1, 2, 10, QLatin1Char('0')), deviceObject(sims[i]));
    QFile file(folder + QStringLiteral("/User/Customize/") + QLatin1String(customizeFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(devices).toJson()) < 0)
        return false;
    file.close();
    AppSetting *settings = AppSetting::instance();
    if (settings->initializeAt(folder).code != 0)
        return false;
    IniSetting setting = settings->lastSetting();
    setting.commonSetting.meterModel = 0;
    setting.commonSetting.connectWay = 1;
    setting.customizeSetting.active = 1;
    setting.customizeSetting.settingFile = QString::fromLatin1(customizeFile);
    settings->setLastSetting(setting);
    return settings->saveSetting().code == 0;
}

// The processor time of a process, its threads together, in seconds; negative when gone.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Counts the requests each meter's log holds; the moments its identification and its first
// page read came in.
void lookAtLogs(std::vector<Simulator> &sims, double proceedAt)
{
    const double now = monotonicSeconds() - proceedAt;
    for (Simulator &sim : sims) {
        if (sim.firstReadAt >= 0)
            continue;
        QFile log(sim.logPath);
        if (!log.open(QIODevice::ReadOnly))
            continue;
        sim.requestsSeen = int(log.readAll().count('\n'));
        if (sim.identifiedAt < 0 && sim.requestsSeen >= identifyingRequests)
            sim.identifiedAt = now;
        if (sim.requestsSeen > identifyingRequests)
            sim.firstReadAt = now;
    }
}

struct StartFigures
{
    int meters = 0;
    double connectsEnded = -1;
    QVector<double> firstReads;
    double cpuSeconds = -1;
};

double medianOf(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

bool measureStart(int meters, StartFigures &figures)
{
    figures.meters = meters;
    QTemporaryDir logs;
    QTemporaryDir folder;
    std::vector<Simulator> sims(static_cast<size_t>(meters));
    for (int i = 0; i < meters; ++i) {
        const QString address = QStringLiteral("127.0.0.%1").arg(i + 1);
        if (!startSimulator(sims[size_t(i)], address, logs.filePath(QStringLiteral("meter%1.log").arg(i + 1)))) {
            std::fprintf(stderr, "bench_firstreads: simulator %s on %s did not start\n", QV_BENCH_SIM_PATH,
                         qPrintable(address));
            stopSimulators(sims);
            return false;
        }
    }
    if (!logs.isValid() || !folder.isValid() || !prepareWorkFolder(folder.path(), sims)) {
        std::fprintf(stderr, "bench_firstreads: cannot set up a working folder from %s\n", QV_BENCH_DATA_DIR);
        stopSimulators(sims);
        return false;
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.setStandardErrorFile(qEnvironmentVariable("QV_BENCH_DEBUG_FILE", QProcess::nullDevice()));
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), folder.path()});
    double proceedAt = -1;
    double cpuAtProceed = -1;
    while (proceedAt < 0 && program.waitForReadyRead(30000)) {
        while (program.canReadLine()) {
            const QList<QByteArray> words = program.readLine().trimmed().split(' ');
            if (words.value(0) == "proceed") {
                proceedAt = words.value(1).toDouble();
                cpuAtProceed = processCpuSeconds(program.processId());
            }
        }
    }
    bool ok = proceedAt >= 0;
    if (!ok)
        std::fprintf(stderr, "bench_firstreads: the start window never came up\n");
    const auto allRead = [&] {
        return std::all_of(sims.begin(), sims.end(), [](const Simulator &s) { return s.firstReadAt >= 0; });
    };
    while (ok && !allRead()) {
        lookAtLogs(sims, proceedAt);
        if (monotonicSeconds() - proceedAt > deadlineMs / 1000.0 || program.state() != QProcess::Running) {
            std::fprintf(stderr, "bench_firstreads: %d meters, not all read within %d s\n", meters, deadlineMs / 1000);
            ok = false;
        }
        QThread::msleep(5);
    }
    figures.cpuSeconds = processCpuSeconds(program.processId()) - cpuAtProceed;
    program.kill();
    program.waitForFinished(5000);
    stopSimulators(sims);
    for (const Simulator &sim : sims) {
        figures.connectsEnded = qMax(figures.connectsEnded, sim.identifiedAt);
        figures.firstReads << sim.firstReadAt;
    }
    return ok;
}

void printFigures(const StartFigures &f)
{
    const double last = *std::max_element(f.firstReads.begin(), f.firstReads.end());
    const double first = *std::min_element(f.firstReads.begin(), f.firstReads.end());
    std::printf("%d meters: connects ended %.2f s after Proceed; first page read: first meter %.2f s, median %.2f s, "
                "last %.2f s (%.2f s after the connects ended); processor time %.2f s (%.0f %% of one core)\n",
                f.meters, f.connectsEnded, first, medianOf(f.firstReads), last, last - f.connectsEnded, f.cpuSeconds,
                last > 0 ? 100.0 * f.cpuSeconds / last : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    QVector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << qBound(1, atoi(argv[i]), 250);
    if (counts.isEmpty())
        counts = {16, 64};
    std::printf("VantrelX 6.15 meters over Modbus TCP, %d CPUs, %s\n", QThread::idealThreadCount(),
                qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : qgetenv("DISPLAY").constData());
    std::fflush(stdout);
    QVector<StartFigures> all;
    for (int meters : qAsConst(counts)) {
        StartFigures figures;
        if (!measureStart(meters, figures))
            return 1;
        printFigures(figures);
        all << figures;
    }
    if (all.size() > 1) {
        const StartFigures &a = all.first();
        const StartFigures &b = all.last();
        const double lastA = *std::max_element(a.firstReads.begin(), a.firstReads.end());
        const double lastB = *std::max_element(b.firstReads.begin(), b.firstReads.end());
        std::printf("from %d to %d meters (x %.1f) the last first read grows x %.1f\n", a.meters, b.meters,
                    double(b.meters) / a.meters, lastA > 0 ? lastB / lastA : 0.0);
    }
    return 0;
}
