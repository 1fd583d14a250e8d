// bench-libs: Qt5::Core PkgConfig::QV_XCB
//
// Start-up against a bare Qt window, as the engineer sees it: starts, round after round
// and side by side, the program itself (quorvane2, in a copy of the sample working
// folder) and bench_startup_bare (a Qt window with a label and a button), and times each
// from the start of the process to the moment the X server has drawn the first frame of
// its first window (the DAMAGE extension reports it), then ends it.
//
//   bench_startup [rounds]
//
// Without a display it starts an Xvfb of 1700 x 1000. Prints the medians and, last, the
// ratio. Target: at most 1.2.
#include "bench/BenchDisplay.h"
#include "bench/BenchStatistics.h"
#include "bench/BenchWorkFolder.h"
#include "bench/XFrameWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifndef QV_BENCH_PROGRAM_PATH
#define QV_BENCH_PROGRAM_PATH "quorvane2"
#endif

namespace {

// Milliseconds from the start of the program to its first frame; negative when none came.
double timeToFirstFrame(XFrameWatch &watch, const QString &program, const QString &folder)
{
    QProcess process;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    BenchDisplay display;
    XFrameWatch watch;
    if (!display.ensure() || !watch.open()) {
        std::fprintf(stderr, "bench_startup: no X server with the DAMAGE extension\n");
        return 1;
    }
    const QString program = QStringLiteral(QV_BENCH_PROGRAM_PATH);
    const QString bare = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
        + QStringLiteral("/bench_startup_bare");
    QTemporaryDir work;
    if (!work.isValid() || !copyTree(QStringLiteral(QV_BENCH_DATA_DIR), work.path())) {
        std::fprintf(stderr, "bench_startup: no working folder\n");
        return 1;
    }
    std::printf("%d rounds, display %s\n", rounds, qgetenv("DISPLAY").constData());

    QVector<double> started, plain;
    // One unmeasured start of each loads the files into the page cache.
    timeToFirstFrame(watch, program, work.path());
    timeToFirstFrame(watch, bare, work.path());
    for (int r = 0; r < rounds; ++r) {
        const double a = timeToFirstFrame(watch, program, work.path());
        const double b = timeToFirstFrame(watch, bare, work.path());
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "bench_startup: a window was not drawn\n");
            return 1;
        }
        started << a;
        plain << b;
    }
    const double p = median(started), b = median(plain);
    std::printf("start window drawn: median %.1f ms (min %.1f, p95 %.1f)\n", p,
                *std::min_element(started.begin(), started.end()), percentile(started, 0.95));
    std::printf("bare Qt window drawn: median %.1f ms (min %.1f, p95 %.1f)\n", b,
                *std::min_element(plain.begin(), plain.end()), percentile(plain, 0.95));
    std::printf("ratio: %.2f\n", p / std::max(b, 0.01));
    return 0;
}
