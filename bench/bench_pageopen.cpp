// bench-libs: qv_app qv_families Qt5::Widgets Qt5::Test PkgConfig::QV_XCB
//
// Page opening as the engineer sees it. For each family and firmware (VantrelX 6.06 and
// 6.15, VantrelM 6.13 and 6.15, OvriDC EV) a fresh process sets itself up as the
// program's main() does (its message handler and default logging rules, its style and
// fonts), starts the program's own main window on the X server (1600 x 900, the meter
// window in its tab), proceeds from the start window to the simulated meter over loopback
// TCP, and waits until the main window has read the initial pages. Then every page of
// both trees is opened by a mouse click on its tree entry, sent through the X server
// (XTEST) as a real mouse's is, round after round (each page
// in turn, so every click builds the page anew), each click after 300 ms of idle as the
// outside timer's. One opening is timed from the click until the page has been built,
// filled with the values of its first read and drawn, the event loop has nothing left to
// do, and the X server has drawn the frames it was handed (its DAMAGE reports on the
// window say when).
//
//   bench_pageopen [rounds] [family filter] [pages, comma-separated, opened in that order]
//
// Without a display it starts an Xvfb of 1700 x 1000. The program's debug output goes to
// a file (QV_BENCH_DEBUG_FILE, default /dev/null), as when it runs from a desktop entry.
// With QV_BENCH_GRAB_DIR set, the main window's grab() after the first and the last
// opening of each page is saved there as PNG, to compare the pixels of two builds.
// Under callgrind (collection toggled on PageOpening::open) each opening ends a dump of
// its own, named after its page, so that one page's instructions are told from another's.
// Per page it prints the median and the 95th percentile of the openings (the first
// opening included), the first opening and the GUI thread's median processor time (ms);
// the last line names the slowest page by its 95th percentile. Target: at most 100 ms.
#include "bench/BenchDisplay.h"
#include "bench/BenchStatistics.h"
#include "bench/BenchWorkFolder.h"
#include "bench/XDamageClock.h"
#include "bench/XPointer.h"
#include "app/AppResources.h"
#include "app/AppStyle.h"
#include "app/DebugOutput.h"
#include "app/InitialWindow.h"
#include "app/MainWindow.h"
#include "comm/RequestWorker.h"
#include "config/AppSetting.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "models/BuiltInFamilies.h"
#include "pages/CommonOrganizer.h"
#include "platform/EventDispatcherChoice.h"
#include "platform/GlIntegrationChoice.h"
#include "platform/LocalTimeZone.h"
#include "window/ViewWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <functional>
#include <time.h>

#ifndef QV_BENCH_SIM_PATH
#define QV_BENCH_SIM_PATH "quorvane2-sim"
#endif

namespace {

struct Subject
{
    const char *family;
    int code;
    const char *firmware; // empty: the simulator's default
};

const Subject subjects[] = {
    {"VantrelX", 0, "6.06"}, {"VantrelX", 0, "6.15"}, {"VantrelM", 1, "6.13"},
    {"VantrelM", 1, "6.15"}, {"OvriDC EV", 2, ""},
};

// The processor time of the calling thread (the GUI thread) in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Returns once the X server has carried out every request the program sent before, the
// frames it handed over included. Qt's X backing store sends a frame without waiting for
// the server; a pointer query is answered on the same connection, after them.
void waitForServer() { QCursor::pos(); }

// Runs the event loop until done() holds at a moment the loop is about to wait for new
// events: everything posted so far, the paint of the page included, has been handled,
// and the X server has put the frames on screen. The ms from timer's start to that
// moment; negative on a time-out.
double runUntilIdle(const std::function<bool()> &done, const QElapsedTimer &timer, int timeoutMs)
{
    QEventLoop loop;
    double at = -1;
    auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       &loop, [&] {
                                           if (at < 0 && done()) {
                                               waitForServer();
                                               at = timer.nsecsElapsed() / 1e6;
                                               loop.quit();
                                           }
                                       });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, [] {}); // one turn at least, also when nothing else comes
    loop.exec();
    QObject::disconnect(connection);
    return at;
}

bool settle(const std::function<bool()> &idle, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    return runUntilIdle(idle, timer, timeoutMs) >= 0;
}

// A page entry of one of the meter window's trees.
struct PageEntry
{
    QTreeView *tree;
    QPersistentModelIndex index;
    QString name;
    QVector<double> openMs, cpuMs;
};

// Every entry of the tree that opens a page, as a click decides it.
void collectPages(QTreeView *tree, const CommonOrganizer &organizer, const QStringList &only, QVector<PageEntry> &pages)
{
    QAbstractItemModel *model = tree->model();
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            const QString name = index.data(Qt::DisplayRole).toString();
            if (!organizer.getPageInfo(name).readBlocks.isEmpty() && (only.isEmpty() || only.contains(name)))
                pages.append({tree, index, name, {}, {}});
            walk(index);
        }
    };
    walk(QModelIndex());
}

// The simulated meter of a subject on a free loopback port; 0 when it did not start.
int startSimulator(QProcess &sim, const Subject &subject)
{
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--family"), QString::number(subject.code), QStringLiteral("--tcp"),
                     QStringLiteral("0")};
    if (*subject.firmware)
        args << QStringLiteral("--firmware") << QString::fromLatin1(subject.firmware);
    sim.start(QStringLiteral(QV_BENCH_SIM_PATH), args);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(10000))
        return 0;
    return sim.readLine().trimmed().split(' ').value(2).toInt();
}

// A working folder whose "setting.ini" names the simulated meter, made the current
// directory as the program finds it at start.
bool prepareWorkFolder(const QString &folder, const Subject &subject, int port)
{
    if (!copyTree(QStringLiteral(QV_BENCH_DATA_DIR), folder) || !QDir(folder).mkpath(QStringLiteral("User/Ports")))
        return false;
    AppSetting *settings = AppSetting::instance();
    if (settings->initializeAt(folder).code != 0)
        return false;
    IniSetting setting = settings->lastSetting();
    setting.commonSetting.meterModel = subject.code;
    setting.commonSetting.connectWay = 1;
    setting.modbusCommonSetting.timeout = 2000;
    // The longest scan rate the start window accepts: a page is opened again long before
    // it, so no periodic read is in flight when the next click comes.
    setting.modbusCommonSetting.scanRate = 30000;
    setting.modbusTCPSetting = {QStringLiteral("127.0.0.1"), 1, port};
    settings->setLastSetting(setting);
    return settings->saveSetting().code == 0 && QDir::setCurrent(folder);
}

// Presses the start window's "Proceed" once it is shown (it runs in a loop of its own).
void proceedWhenShown()
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [attempt] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *start = qobject_cast<InitialWindow *>(w);
            if (start && start->isVisible()) {
                QTest::mouseClick(start->findChild<QPushButton *>(QStringLiteral("proceed_button")), Qt::LeftButton);
                return;
            }
        }
        QTimer::singleShot(20, *attempt);
    };
    QTimer::singleShot(20, *attempt);
}

class PageOpening
{
public:
    PageOpening(MainWindow &main, ViewWindow &window) : main(main), window(window)
    {
        mouse.open();
        clock.start();
        drawn.open(uint32_t(main.winId()), clock);
        // After the main window's own handling of the result.
        QObject::connect(
            main.requestWorker(), &RequestWorker::viewOperationFinished, &window,
            [this](ViewOperation operation, SortString, int) { readHandled = readHandled || operation == ViewRead; });
    }

    // Opens the page with a click; false when it did not open.
    bool open(PageEntry &page);

private:
    bool idle() const { return window.isBusy() == 0 && !main.requestWorker()->isAnyTaskBusy(); }
    void bringIntoView(const PageEntry &page);
    void pauseAsTheUserDoes();

    static constexpr int pauseBeforeClickMs = 300;

    MainWindow &main;
    ViewWindow &window;
    XPointer mouse;
    QElapsedTimer clock;
    XDamageClock drawn;
    bool readHandled = false;
};

// As the user does before the click: the tree's tab chosen, its category open, the entry
// scrolled into view, the pointer moved onto it.
void PageOpening::bringIntoView(const PageEntry &page)
{
    if (auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("select_tab"))) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(page.tree))
                tabs->setCurrentIndex(i);
        }
    }
    page.tree->expand(page.index.parent());
    page.tree->scrollTo(page.index);
    QCoreApplication::sendPostedEvents();
    const QPoint at = page.tree->viewport()->mapToGlobal(page.tree->visualRect(page.index).center());
    mouse.moveTo(at);
}

// Nobody clicks the next page the moment the last one is drawn. An opening right after
// another finds the processor's caches warm with the work of the page before and takes
// about half as long as one after a pause (9 against 18 ms for Sequence Components):
// the program waits, idle, as long as the outside timer waits for the screen to stay
// still before its next click.
void PageOpening::pauseAsTheUserDoes()
{
    QEventLoop pause;
    QTimer::singleShot(pauseBeforeClickMs, &pause, &QEventLoop::quit);
    pause.exec();
}

bool PageOpening::open(PageEntry &page)
{
    window.stopPeriodicRead();
    bringIntoView(page);
    if (!settle([this] { return idle(); }))
        return false;
    pauseAsTheUserDoes();
    readHandled = false;
    const double cpuStart = threadCpuMs();
    const double clickAt = clock.nsecsElapsed() / 1e6;
    mouse.click();
    const double idleAt = runUntilIdle(
        [&] { return readHandled && window.isBusy() == 0 && window.currentPageName() == page.name; }, clock, 20000);
    if (idleAt < 0)
        return false;
    // The server has carried out the program's requests by idleAt; its last drawing
    // into the window ends the opening.
    page.openMs << std::max(idleAt, drawn.lastDrawnMs()) - clickAt;
    page.cpuMs << threadCpuMs() - cpuStart;
#ifdef CALLGRIND_DUMP_STATS_AT
    CALLGRIND_DUMP_STATS_AT(page.name.toUtf8().constData());
#endif
    return true;
}

// The main window as drawn after an opening, for comparing two builds pixel by pixel.
void saveGrab(MainWindow &main, const QString &subject, const PageEntry &page, int round)
{
    const QString folder = qEnvironmentVariable("QV_BENCH_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QString name = subject + QLatin1Char('-') + page.name + QLatin1Char('-') + QString::number(round + 1);
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    main.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Opens every page rounds times and prints the figures; false when a page did not open.
bool timePages(MainWindow &main, ViewWindow &window, const QString &subject, int rounds, const QStringList &only)
{
    QVector<PageEntry> pages, all;
    for (const char *tree : {"reading_tree", "setting_tree"}) {
        if (auto *view = window.findChild<QTreeView *>(QString::fromLatin1(tree))) {
            collectPages(view, *window.pageOrganizer(), only, pages);
            collectPages(view, *window.pageOrganizer(), QStringList(), all);
        }
    }
    // Named pages are opened in the order named.
    std::stable_sort(pages.begin(), pages.end(), [&](const PageEntry &a, const PageEntry &b) {
        return only.indexOf(a.name) < only.indexOf(b.name);
    });
    PageOpening opening(main, window);
    for (int r = 0; r < rounds; ++r) {
        for (PageEntry &page : pages) {
            // A click on the page shown opens nothing: another page is opened first.
            if (window.currentPageName() == page.name) {
                PageEntry &other = all[all.first().name == page.name ? 1 : 0];
                if (!opening.open(other))
                    return false;
            }
            if (!opening.open(page)) {
                std::fprintf(stderr, "bench_pageopen: %s: %s did not open\n", qPrintable(subject),
                             qPrintable(page.name));
                return false;
            }
            if (r == 0 || r == rounds - 1)
                saveGrab(main, subject, page, r);
        }
    }
    std::printf("%s\n%-34s %8s %8s %8s %8s\n", qPrintable(subject), "page", "median", "p95", "first", "cpu");
    for (const PageEntry &page : qAsConst(pages)) {
        const double p95 = percentile(page.openMs, 0.95);
        std::printf("%-34s %8.1f %8.1f %8.1f %8.1f\n", qPrintable(page.name), median(page.openMs), p95,
                    page.openMs.value(0), median(page.cpuMs));
        std::printf("result\t%s\t%s\t%.1f\t%.1f\n", qPrintable(subject), qPrintable(page.name), p95,
                    page.openMs.value(0));
    }
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

// One subject in this process, set up as the program's main() sets itself up.
int runSubject(int argc, char **argv, const Subject &subject, int rounds, const QString &only)
{
    LocalTimeZone::pinSystemZone();
    EventDispatcherChoice::apply();
    GlIntegrationChoice::apply();
    installDebugOutputFormat();
    QApplication app(argc, argv);
    registerBuiltInFamilies();
    applyApplicationStyle();
    initializeAppResources();

    QProcess sim;
    QTemporaryDir work;
    const int port = startSimulator(sim, subject);
    if (port == 0 || !work.isValid() || !prepareWorkFolder(work.path(), subject, port)) {
        std::fprintf(stderr, "bench_pageopen: no simulator or working folder for %s\n", subject.family);
        return 1;
    }
    bool ok = false;
    {
        MainWindow main;
        proceedWhenShown();
        if (main.startUp() == 0 && main.finishStartUp() == 0) {
            auto *window = main.findChild<ViewWindow *>();
            const Meter *meter = window ? MeterRegistry::instance()->meter(window->key()) : nullptr;
            if (meter && window->isConnected()) {
                const QString name = QString::fromLatin1(subject.family) + QLatin1Char(' ') + meter->firmwareVersion();
                ok = settle([&] { return window->isBusy() == 0 && !main.requestWorker()->isAnyTaskBusy(); })
                    && timePages(main, *window, name, rounds, only.split(QLatin1Char(','), Qt::SkipEmptyParts));
                window->stopPeriodicRead();
                settle([&] { return !main.requestWorker()->isAnyTaskBusy(); });
            }
        }
    }
    sim.write("quit\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(3000))
        sim.kill();
    return ok ? 0 : 1;
}

// Runs each subject in a process of its own, as the program runs with one meter family,
// and prints the slowest page of all.
int runAll(int argc, char **argv, int rounds, const QString &onlyFamily, const QString &onlyPage)
{
    QCoreApplication app(argc, argv);
    BenchDisplay display;
    if (!display.ensure()) {
        std::fprintf(stderr, "bench_pageopen: no display and no Xvfb\n");
        return 1;
    }
    std::printf("%d openings a page, %d CPUs, display %s\n\n", rounds, QThread::idealThreadCount(),
                qgetenv("DISPLAY").constData());
    std::fflush(stdout);
    const QString debugFile = qEnvironmentVariable("QV_BENCH_DEBUG_FILE", QProcess::nullDevice());
    struct Slowest
    {
        double ms = -1;
        QString page;
    } slowestP95, slowestFirst;
    bool ok = true;
    for (int i = 0; i < int(std::size(subjects)); ++i) {
        const QString name = QString::fromLatin1(subjects[i].family) + QLatin1Char(' ')
            + QString::fromLatin1(subjects[i].firmware);
        if (!onlyFamily.isEmpty() && !name.startsWith(onlyFamily))
            continue;
        QProcess child;
        child.setStandardErrorFile(debugFile, QIODevice::Append);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--subject"), QString::number(i), QString::number(rounds), onlyPage});
        child.waitForFinished(-1);
        ok = ok && child.exitCode() == 0;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 5 || f[0] != "result") {
                std::printf("%s\n", line.constData());
                continue;
            }
            const QString page = QString::fromUtf8(f[1] + ' ' + f[2]);
            if (f[3].toDouble() > slowestP95.ms)
                slowestP95 = {f[3].toDouble(), page};
            if (f[4].toDouble() > slowestFirst.ms)
                slowestFirst = {f[4].toDouble(), page};
        }
        std::fflush(stdout);
    }
    std::printf("slowest first opening: %s %.0f ms\n", qPrintable(slowestFirst.page), slowestFirst.ms);
    std::printf("slowest page: %s p95 %.0f ms\n", qPrintable(slowestP95.page), slowestP95.ms);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.value(0) == QLatin1String("--subject")) {
        const int index = qBound(0, args.value(1).toInt(), int(std::size(subjects)) - 1);
        return runSubject(argc, argv, subjects[index], qMax(1, args.value(2).toInt()), args.value(3));
    }
    const int rounds = args.isEmpty() ? 20 : qMax(1, args.at(0).toInt());
    return runAll(argc, argv, rounds, args.value(1), args.value(2));
}
