// bench-libs: qv_app qv_window qv_comm qv_config qv_families Qt5::Widgets
//
// Many meters at once, as the program runs them: N simulated VantrelX meters (firmware
// 6.15) on 127.0.0.1 to 127.0.0.N over Modbus TCP, connected by one request worker, a
// meter window per meter in the tabs of one window (offscreen), each on "Amplitude/Angle"
// (or the page --page names) with a 1 s scan rate; the first meter's tab is the one shown.
// After a warm-up it measures, over the given time, the CPU time of this process
// (getrusage, all threads) as a share of one core, the resident memory at the start, its
// highest and its last value, the page reads done, and the debug output written when
// stderr is a file. The logging rules are the program's defaults unless QT_LOGGING_RULES
// says otherwise.
//
//   bench_manymeters [meters] [seconds] [simulator path] [--page NAME] 2>output.log
//
// Targets: 16 meters under 10 % of one core, memory flat over 5 minutes (300 s); 64 meters
// on a table page ("Amplitude/Angle", "Max/Min") at most 7 % of one core.
#include "bench/BenchWorkFolder.h"
#include "app/AppResources.h"
#include "app/AppStyle.h"
#include "app/DebugOutput.h"
#include "comm/RequestWorker.h"
#include "config/AppSetting.h"
#include "models/BuiltInFamilies.h"
#include "window/ViewWindow.h"
#include "window/WorkerWiring.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QV_BENCH_SIM_PATH
#define QV_BENCH_SIM_PATH "quorvane2-sim"
#endif
#ifndef QV_BENCH_DATA_DIR
#define QV_BENCH_DATA_DIR "data"
#endif

namespace {

const char *const defaultPage = "Amplitude/Angle";

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// Runs the event loop for ms milliseconds, idle between events as the program's loop is.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory in MB, from /proc/self/statm.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bytes written to stderr so far when it is a regular file, else -1.
long long stderrBytes()
{
    struct stat s
    {
    };
    if (fstat(STDERR_FILENO, &s) != 0 || !S_ISREG(s.st_mode))
        return -1;
    return (long long)(s.st_size);
}

struct Simulator
{
    std::unique_ptr<QProcess> process;
    QString address;
    int port = 0;
};

bool startSimulator(Simulator &sim, const QString &program, const QString &address)
{
    sim.address = address;
    sim.process.reset(new QProcess);
    sim.process->setStandardErrorFile(QProcess::nullDevice());
    sim.process->start(program, {"--family", "vantrelx", "--firmware", "6.15", "--tcp", "0", "--host", address});
    if (!sim.process->waitForStarted(5000) || !sim.process->waitForReadyRead(15000))
        return false;
    const QList<QByteArray> ready = sim.process->readLine().trimmed().split(' ');
    sim.port = ready.value(2).toInt();
    return sim.port > 0;
}

IniSetting tcpSetting(const Simulator &sim)
{
    IniSetting setting;
    setting.commonSetting.meterModel = 0;
    setting.commonSetting.connectWay = 1;
    setting.modbusCommonSetting.timeout = 1000;
    setting.modbusCommonSetting.scanRate = 1000;
    setting.modbusTCPSetting.ipAddress = sim.address;
    setting.modbusTCPSetting.unitId = 1;
    setting.modbusTCPSetting.portNum = sim.port;
    return setting;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    installDebugOutputFormat();
    QApplication app(argc, argv);
    QString pageName = QString::fromLatin1(defaultPage);
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--page") == 0 && i + 1 < argc)
            pageName = QString::fromLocal8Bit(argv[++i]);
        else
            positional << QString::fromLocal8Bit(argv[i]);
    }
    const int meters = positional.size() > 0 ? qBound(1, positional.at(0).toInt(), 64) : 16;
    const int seconds = positional.size() > 1 ? qMax(5, positional.at(1).toInt()) : 60;
    const QString simPath = positional.size() > 2 ? positional.at(2) : QStringLiteral(QV_BENCH_SIM_PATH);
    registerBuiltInFamilies();
    applyApplicationStyle();
    initializeAppResources();

    // A working folder of the program's own: the sample data, copied.
    QTemporaryDir folder;
    if (!folder.isValid() || !copyTree(QStringLiteral(QV_BENCH_DATA_DIR), folder.path())
        || AppSetting::instance()->initializeAt(folder.path()).code != 0) {
        fprintf(stderr, "bench_manymeters: cannot set up a working folder from %s\n", QV_BENCH_DATA_DIR);
        return 1;
    }

    // One simulated meter per loopback address: the worker keys a TCP meter by its address.
    std::vector<Simulator> sims(meters);
    QVector<QPair<QString, IniSetting>> devices;
    for (int i = 0; i < meters; ++i) {
        const QString address = QStringLiteral("127.0.0.%1").arg(i + 1);
        if (!startSimulator(sims[size_t(i)], simPath, address)) {
            fprintf(stderr, "bench_manymeters: simulator %s on %s did not start\n", qPrintable(simPath),
                    qPrintable(address));
            return 1;
        }
        devices.append(qMakePair(QStringLiteral("Meter%1").arg(i + 1), tcpSetting(sims[size_t(i)])));
    }

    // As the main window does it: one worker, a window per meter in a tab, the worker's
    // results handed to the window of their key.
    RequestWorker worker;
    worker.connectMultipleMeterStart(devices);
    const QVector<SortString> keys = worker.meterKeys();
    if (keys.size() != meters
        || !waitUntil([&] { return !worker.isAnyTaskBusy() && !worker.isTaskRunning(keys.last()); }, 60000)) {
        fprintf(stderr, "bench_manymeters: %d of %d meters connecting, not all done\n", int(keys.size()), meters);
        return 1;
    }
    QTabWidget tabs;
    tabs.resize(1280, 720);
    QMap<SortString, ViewWindow *> windows;
    int pageReads = 0;
    QObject::connect(&worker, &RequestWorker::viewOperationFinished, &tabs,
                     [&](ViewOperation operation, SortString key, int ret) {
                         if (operation == ViewRead && ret == 0)
                             ++pageReads;
                         if (ViewWindow *window = windows.value(key))
                             showWorkerResult(window, operation, ret);
                     });
    for (const SortString &key : keys) {
        if (!waitUntil([&] { return !worker.isTaskRunning(key); }, 30000) || worker.connectResult(key).result != 0) {
            fprintf(stderr, "bench_manymeters: %s did not connect\n", qPrintable(key));
            return 1;
        }
        auto *window = new ViewWindow;
        window->prepare();
        window->setObjectName(key + QStringLiteral("_window"));
        connectViewWindowToWorker(window, &worker);
        windows.insert(key, window);
        tabs.addTab(window, key);
    }
    tabs.show();
    for (const SortString &key : keys) {
        ViewWindow *window = windows.value(key);
        if (window->initialize(worker.connectResult(key)) != 0
            || !waitUntil([&] { return window->isBusy() == 0 && !worker.isAnyTaskBusy(); }, 60000)) {
            fprintf(stderr, "bench_manymeters: the window of %s did not come up\n", qPrintable(key));
            return 1;
        }
        // The window opens on "Real-Time Metering"; another page is opened as a click opens it.
        if (window->currentPageName() != pageName) {
            window->stopPeriodicRead();
            waitUntil([&] { return !worker.isTaskRunning(key) && window->isBusy() == 0; }, 10000);
            window->generatePage(pageName, false);
        }
        if (!waitUntil([&] { return window->isPeriodicReadRunning() && window->currentPageName() == pageName; },
                       20000)) {
            fprintf(stderr, "bench_manymeters: no periodic read of %s on %s\n", qPrintable(pageName), qPrintable(key));
            return 1;
        }
    }

    printf("%d VantrelX meters on %s, 1 s scan rate, %d s measured\n", meters, qPrintable(pageName), seconds);
    fflush(stdout);
    runFor(10000); // warm-up: every window on its page, caches and heaps at their working size

    const double rssStart = residentMb();
    double rssHighest = rssStart;
    const long long logStart = stderrBytes();
    const int readsStart = pageReads;
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const int sampleMs = 10000;
    const qint64 measuredMs = qint64(seconds) * 1000;
    while (measuredMs - wall.elapsed() > 50) {
        runFor(int(qMin<qint64>(sampleMs, measuredMs - wall.elapsed())));
        const double rss = residentMb();
        rssHighest = qMax(rssHighest, rss);
        printf("  %5.0f s: resident %.1f MB\n", wall.elapsed() / 1000.0, rss);
        fflush(stdout);
    }
    const double cpu = cpuSeconds() - cpuStart;
    const double elapsed = wall.elapsed() / 1000.0;
    const int reads = pageReads - readsStart;
    const long long logEnd = stderrBytes();

    printf("page reads: %d (%.2f a second per meter)\n", reads, reads / elapsed / meters);
    printf("resident memory: %.1f MB at the start, %.1f MB highest, %.1f MB at the end\n", rssStart, rssHighest,
           residentMb());
    if (logStart >= 0 && logEnd >= 0)
        printf("debug output: %.1f KB a minute\n", double(logEnd - logStart) / 1024.0 / (elapsed / 60.0));
    printf("CPU: %.1f %% of one core, %.2f %% per meter (target for 16 meters: under 10 %%)\n", 100.0 * cpu / elapsed,
           100.0 * cpu / elapsed / meters);
    fflush(stdout);

    for (ViewWindow *window : qAsConst(windows))
        window->stopPeriodicRead();
    waitUntil([&] { return !worker.isAnyTaskBusy(); }, 20000);
    tabs.clear();
    qDeleteAll(windows);
    for (Simulator &sim : sims) {
        sim.process->write("quit\n");
        sim.process->waitForFinished(3000);
    }
    return 0;
}
