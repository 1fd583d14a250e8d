// bench-libs: Qt5::Core PkgConfig::QV_XCB
//
// Start-up against a bare Qt window, as the engineer sees it: starts, round after round
// and side by side, the program itself (quorvane2, in a copy of the sample working
// folder) and bench_startup_bare (a Qt window with a label and a button), and times each
// from the start of the process to the moment the X server has drawn the first frame of
// its first window (the DAMAGE extension reports it), then ends it.
//
// Both start with the same OpenGL integration of Qt's X11 platform: the program asks for
// none (QT_XCB_GL_INTEGRATION=none, platform/GlIntegrationChoice) unless the variable is
// set, so the benchmark sets it to none in both processes' environment unless it is set
// already, and then both inherit it. The bare window thus shows what Qt itself needs with
// that choice, and the ratio what the program adds.
//
//   bench_startup [rounds] [--with-form]
//
// With --with-form it also times, in the same rounds, bench_startup_form: the start
// window's own form drawn by a program that does nothing else, whose first frame is the
// program's to the pixel. The program against it is what the program adds beyond drawing
// that window; it against the bare window is what the window itself costs.
//
// Without a display it starts an Xvfb of 1700 x 1000. Prints the medians and, last, the
// ratio of the program to the bare window. Target: at most 1.2.
#include "bench/BenchDisplay.h"
#include "bench/BenchStatistics.h"
#include "bench/BenchWorkFolder.h"
#include "bench/XFrameWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifndef QV_BENCH_PROGRAM_PATH
#define QV_BENCH_PROGRAM_PATH "quorvane2"
#endif

namespace {

// Milliseconds from the start of the program to its first frame; negative when none came.
double timeToFirstFrame(XFrameWatch &watch, const QString &program, const QString &folder,
                        const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    const double ms = watch.waitFirstFrame(timer, 20000);
    process.kill();
    process.waitForFinished(5000);
    return ms;
}

// The environment both are started with: this one, with the program's OpenGL choice
// unless the user made one.
QProcessEnvironment startEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_XCB_GL_INTEGRATION")))
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    return environment;
}

// The medians line of one window's starts.
void printStarts(const char *what, const QVector<double> &ms)
{
    std::printf("%s drawn: median %.1f ms (min %.1f, p95 %.1f)\n", what, median(ms),
                *std::min_element(ms.begin(), ms.end()), percentile(ms, 0.95));
}

double ratio(const QVector<double> &a, const QVector<double> &b) { return median(a) / std::max(median(b), 0.01); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool withForm = arguments.contains(QStringLiteral("--with-form"));
    int rounds = 20;
    for (const QString &argument : arguments)
        if (!argument.startsWith(QLatin1Char('-')))
            rounds = std::max(1, argument.toInt());
    BenchDisplay display;
    XFrameWatch watch;
    if (!display.ensure() || !watch.open()) {
        std::fprintf(stderr, "bench_startup: no X server with the DAMAGE extension\n");
        return 1;
    }
    const QString program = QStringLiteral(QV_BENCH_PROGRAM_PATH);
    const QString benchFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    const QString bare = benchFolder + QStringLiteral("/bench_startup_bare");
    const QString form = benchFolder + QStringLiteral("/bench_startup_form");
    QTemporaryDir work;
    if (!work.isValid() || !copyTree(QStringLiteral(QV_BENCH_DATA_DIR), work.path())) {
        std::fprintf(stderr, "bench_startup: no working folder\n");
        return 1;
    }
    const QProcessEnvironment environment = startEnvironment();
    std::printf("%d rounds, display %s, QT_XCB_GL_INTEGRATION=%s for all\n", rounds, qgetenv("DISPLAY").constData(),
                qPrintable(environment.value(QStringLiteral("QT_XCB_GL_INTEGRATION"))));

    QStringList windows{program, bare};
    if (withForm)
        windows << form;
    QVector<QVector<double>> starts(windows.size());
    // One unmeasured start of each loads the files into the page cache.
    for (const QString &window : qAsConst(windows))
        timeToFirstFrame(watch, window, work.path(), environment);
    for (int r = 0; r < rounds; ++r) {
        for (int w = 0; w < windows.size(); ++w) {
            const double ms = timeToFirstFrame(watch, windows.at(w), work.path(), environment);
            if (ms < 0) {
                std::fprintf(stderr, "bench_startup: a window was not drawn\n");
                return 1;
            }
            starts[w] << ms;
        }
    }
    printStarts("start window", starts.at(0));
    if (withForm)
        printStarts("start window's form alone", starts.at(2));
    printStarts("bare Qt window", starts.at(1));
    if (withForm) {
        std::printf("program against its form alone: %.2f\n", ratio(starts.at(0), starts.at(2)));
        std::printf("form alone against the bare window: %.2f\n", ratio(starts.at(2), starts.at(1)));
    }
    std::printf("ratio: %.2f\n", ratio(starts.at(0), starts.at(1)));
    return 0;
}
