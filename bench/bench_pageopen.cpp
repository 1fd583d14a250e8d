// bench-libs: qv_window qv_platform qv_comm qv_view qv_templates qv_widgets qv_pages qv_config qv_meter qv_families Qt5::Widgets
//
// Page opening as the engineer sees it: for each family and firmware (VantrelX 6.06 and
// 6.15, VantrelM 6.13 and 6.15, OvriDC EV) the simulated meter is connected over loopback
// TCP through the request worker and a meter window opens its initial pages as the program
// does. Then every page of both trees is opened by a click on its tree entry, round after
// round (each page 20 times, pages in turn, so every click builds the page anew). One
// opening is timed from the click to the page drawn: the build, the read request answered
// by the worker and the page filled with what the meter answered, the layouts and the
// first paint of the page area. Beside each opening, as many plain captioned labels as the
// page has items are built in a window of the page area's size, laid out and painted.
//
//   bench_pageopen [rounds] [family filter] [page filter]
//
// The process is set up as the program's main() sets it up (the local time zone, the event
// dispatcher); with QV_BENCH_PLAIN=1 in the environment it runs as Qt starts by default,
// for a comparison.
//
// Per page it prints the median and the 95th percentile of the openings (the first opening
// included), the first opening, the median processor time of the GUI thread, and the
// plain labels' median and 95th percentile (all in ms); the last line names the slowest
// page by its 95th percentile.
// Target: at most 100 ms.
#include "bench/BenchWorkFolder.h"
#include "comm/RequestWorker.h"
#include "comm/ViewOperation.h"
#include "config/AppSetting.h"
#include "models/BuiltInFamilies.h"
#include "pages/CommonOrganizer.h"
#include "platform/EventDispatcherChoice.h"
#include "platform/LocalTimeZone.h"
#include "window/ViewWindow.h"
#include "window/WorkerWiring.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <time.h>

#ifndef QV_BENCH_SIM_PATH
#define QV_BENCH_SIM_PATH "quorvane2-sim"
#endif

namespace {

struct Subject
{
    const char *name;
    int family;
    const char *firmware; // empty: the simulator's default
};

const Subject subjects[] = {
    {"VantrelX 6.06", 0, "6.06"}, {"VantrelX 6.15", 0, "6.15"}, {"VantrelM 6.13", 1, "6.13"},
    {"VantrelM 6.15", 1, "6.15"}, {"OvriDC EV", 2, ""},
};

// Runs the event loop until done() holds or timeoutMs have passed. The loop sleeps while
// nothing happens (a short timer wakes it to check), so the GUI thread's processor time
// is the pages' and not the waiting's.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(2);
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// The sample folder and the folder its serial ports are named in.
bool makeWorkFolder(const QString &from, const QString &to)
{
    return copyTree(from, to) && QDir(to).mkpath(QStringLiteral("User/Ports"));
}

// The processor time of the calling thread (the GUI thread) in ms: on a loaded machine it
// shows what the page costs apart from the time spent waiting for a processor.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double percentile(QVector<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const int rank = qBound(0, int(std::ceil(p * v.size())) - 1, v.size() - 1);
    return v[rank];
}

// A page entry of one of the window's trees.
struct PageEntry
{
    QTreeView *tree;
    QPersistentModelIndex index;
    QString name;
    int items;
    QVector<double> openMs, cpuMs, labelsMs;
};

// Every entry of the tree that opens a page, as itemSelected() decides it.
void collectPages(QTreeView *tree, const CommonOrganizer &organizer, const QString &only, QVector<PageEntry> &pages)
{
    QAbstractItemModel *model = tree->model();
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            const QString name = index.data(Qt::DisplayRole).toString();
            if (!organizer.getPageInfo(name).readBlocks.isEmpty() && (only.isEmpty() || name == only))
                pages.append({tree, index, name, int(organizer.getPageEnumVec(name).size()), {}, {}, {}});
            walk(index);
        }
    };
    walk(QModelIndex());
}

// The plain counterpart of a page: as many captions with values as it has items, built in
// host, laid out and painted; the time in ms.
double openPlainLabels(QWidget *host, int items)
{
    QElapsedTimer timer;
    timer.start();
    auto *page = new QWidget(host);
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < items; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Caption"), page), i % 40, 2 * (i / 40));
        auto *value = new QLabel(page);
        value->setText(QString::number(i));
        grid->addWidget(value, i % 40, 2 * (i / 40) + 1);
    }
    page->resize(host->size());
    page->show();
    QCoreApplication::sendPostedEvents();
    host->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

class Bench
{
public:
    Bench(int rounds, const QString &onlyPage) : rounds(rounds), onlyPage(onlyPage) {}

    // Connects the subject's simulated meter and times its pages; false when it cannot run.
    bool run(const Subject &subject);
    void printSlowest() const
    {
        std::printf("slowest first opening: %s %s %.0f ms\n", qPrintable(slowestFirstFamily),
                    qPrintable(slowestFirstPage), slowestFirst);
        std::printf("slowest page: %s %s p95 %.0f ms\n", qPrintable(slowestFamily), qPrintable(slowestPage),
                    slowestP95);
    }

private:
    bool timePages(const Subject &subject, ViewWindow &window, RequestWorker &worker, bool &readHandled);

    int rounds;
    QString onlyPage;
    double slowestP95 = -1, slowestFirst = -1;
    QString slowestFamily, slowestPage, slowestFirstFamily, slowestFirstPage;
};

bool Bench::run(const Subject &subject)
{
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--family"), QString::number(subject.family), QStringLiteral("--tcp"),
                     QStringLiteral("0")};
    if (*subject.firmware)
        args << QStringLiteral("--firmware") << QString::fromLatin1(subject.firmware);
    sim.start(QStringLiteral(QV_BENCH_SIM_PATH), args);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_pageopen: the simulator did not start for %s\n", subject.name);
        return false;
    }
    const int port = sim.readLine().trimmed().split(' ').value(2).toInt();

    IniSetting setting;
    setting.commonSetting.meterModel = subject.family;
    setting.commonSetting.connectWay = 1;
    setting.modbusCommonSetting.timeout = 2000;
    // No periodic read falls between two clicks: a read in flight would make the next
    // click wait for it, which is not the page's cost.
    setting.modbusCommonSetting.scanRate = 600000;
    setting.modbusTCPSetting = {QStringLiteral("127.0.0.1"), 1, port};
    AppSetting::instance()->setLastSetting(setting);

    bool ok = false;
    {
        RequestWorker worker;
        worker.connectMeterStart();
        const SortString key = worker.meterKeys().value(0);
        if (waitUntil([&]() { return !worker.isTaskRunning(key); }, 20000) && worker.connectResult(key).result == 0) {
            auto *window = new ViewWindow;
            window->prepare();
            window->setObjectName(QString(key) + QStringLiteral("_window"));
            connectViewWindowToWorker(window, &worker);
            bool readHandled = false;
            QObject::connect(&worker, &RequestWorker::viewOperationFinished, window,
                             [&](ViewOperation operation, SortString, int ret) {
                                 showWorkerResult(window, operation, ret);
                                 readHandled = readHandled || operation == ViewRead;
                             });
            window->resize(1280, 720);
            window->show();
            window->initialize(worker.connectResult(key));
            ok = timePages(subject, *window, worker, readHandled);
            window->stopPeriodicRead();
            waitUntil([&]() { return !worker.isAnyTaskBusy(); }, 10000);
            delete window;
        } else {
            std::fprintf(stderr, "bench_pageopen: %s did not connect\n", subject.name);
        }
    }
    sim.write("quit\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(3000))
        sim.kill();
    return ok;
}

bool Bench::timePages(const Subject &subject, ViewWindow &window, RequestWorker &worker, bool &readHandled)
{
    auto idle = [&]() { return window.isBusy() == 0 && !worker.isAnyTaskBusy(); };
    if (!waitUntil(idle, 30000)) {
        std::fprintf(stderr, "bench_pageopen: %s did not read its initial pages\n", subject.name);
        return false;
    }
    QVector<PageEntry> pages;
    for (const char *tree : {"reading_tree", "setting_tree"}) {
        if (auto *view = window.findChild<QTreeView *>(QString::fromLatin1(tree)))
            collectPages(view, *window.pageOrganizer(), onlyPage, pages);
    }
    // The plain labels stand in a window of the page area's size.
    QWidget plainHost;
    plainHost.resize(window.pageWidget()->parentWidget()->size());
    plainHost.show();
    QCoreApplication::processEvents();

    // Clicking the page shown opens nothing: then another page is opened first, untimed.
    QVector<PageEntry> all;
    for (const char *tree : {"reading_tree", "setting_tree"}) {
        if (auto *view = window.findChild<QTreeView *>(QString::fromLatin1(tree)))
            collectPages(view, *window.pageOrganizer(), QString(), all);
    }
    auto openOther = [&](const QString &shown) {
        for (const PageEntry &other : qAsConst(all)) {
            if (other.name != shown) {
                emit other.tree->clicked(other.index);
                return waitUntil(idle, 10000);
            }
        }
        return false;
    };

    for (int r = 0; r < rounds; ++r) {
        for (int p = 0; p < pages.size(); ++p) {
            PageEntry &page = pages[p];
            if (window.currentPageName() == page.name) {
                window.stopPeriodicRead();
                if (!waitUntil(idle, 10000) || !openOther(page.name))
                    return false;
            }
            window.stopPeriodicRead();
            if (!waitUntil(idle, 10000)) {
                std::fprintf(stderr, "bench_pageopen: the window did not come to rest before %s\n",
                             qPrintable(page.name));
                return false;
            }
            readHandled = false;
            const double cpuStart = threadCpuMs();
            QElapsedTimer timer;
            timer.start();
            emit page.tree->clicked(page.index);
            if (!waitUntil([&]() { return readHandled && window.isBusy() == 0; }, 10000)) {
                std::fprintf(stderr, "bench_pageopen: %s: no read result for %s\n", subject.name,
                             qPrintable(page.name));
                return false;
            }
            QCoreApplication::sendPostedEvents();
            window.pageWidget()->repaint();
            page.openMs << timer.nsecsElapsed() / 1e6;
            page.cpuMs << threadCpuMs() - cpuStart;
            if (window.currentPageName() != page.name) {
                std::fprintf(stderr, "bench_pageopen: %s: %s did not open\n", subject.name, qPrintable(page.name));
                return false;
            }
            page.labelsMs << openPlainLabels(&plainHost, qMax(page.items, 1));
        }
    }

    std::printf("%s\n%-34s %5s %8s %8s %8s %8s %9s %9s %6s\n", subject.name, "page", "items", "median", "p95", "first",
                "cpu", "labels", "lab p95", "ratio");
    for (const PageEntry &page : qAsConst(pages)) {
        const double median = percentile(page.openMs, 0.5), p95 = percentile(page.openMs, 0.95);
        const double labels = percentile(page.labelsMs, 0.5);
        std::printf("%-34s %5d %8.1f %8.1f %8.1f %8.1f %9.1f %9.1f %6.1f\n", qPrintable(page.name), page.items, median,
                    p95, page.openMs.value(0), percentile(page.cpuMs, 0.5), labels, percentile(page.labelsMs, 0.95),
                    median / qMax(labels, 0.01));
        if (p95 > slowestP95) {
            slowestP95 = p95;
            slowestFamily = QString::fromLatin1(subject.name);
            slowestPage = page.name;
        }
        if (page.openMs.value(0) > slowestFirst) {
            slowestFirst = page.openMs.value(0);
            slowestFirstFamily = QString::fromLatin1(subject.name);
            slowestFirstPage = page.name;
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The process set up as the program sets itself up (QV_BENCH_PLAIN=1: as Qt leaves it).
    if (!qEnvironmentVariableIsSet("QV_BENCH_PLAIN")) {
        LocalTimeZone::pinSystemZone();
        EventDispatcherChoice::apply();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    registerBuiltInFamilies();

    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 20;
    const QString onlyFamily = args.value(2);
    const QString onlyPage = args.value(3);

    // A working folder of its own, a copy of the source tree's sample folder.
    QTemporaryDir work;
    const QString data = QStringLiteral(QV_BENCH_DATA_DIR);
    if (!work.isValid() || !makeWorkFolder(data, work.path())
        || AppSetting::instance()->initializeAt(work.path()).code != 0) {
        std::fprintf(stderr, "bench_pageopen: no working folder from %s\n", qPrintable(data));
        return 1;
    }
    std::printf("%d openings a page, %d CPUs\n\n", rounds, QThread::idealThreadCount());

    Bench bench(rounds, onlyPage);
    bool ok = true;
    for (const Subject &subject : subjects) {
        if (onlyFamily.isEmpty() || QString::fromLatin1(subject.name).startsWith(onlyFamily))
            ok = bench.run(subject) && ok;
    }
    bench.printSlowest();
    return ok ? 0 : 1;
}
