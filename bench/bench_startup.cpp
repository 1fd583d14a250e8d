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
#include <QProcessEnvironment>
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
    const QProcessEnvironment environment = startEnvironment();
    std::printf("%d rounds, display %s, QT_XCB_GL_INTEGRATION=%s for both\n", rounds, qgetenv("DISPLAY").constData(),
                qPrintable(environment.value(QStringLiteral("QT_XCB_GL_INTEGRATION"))));

    QVector<double> started, plain;
    // One unmeasured start of each loads the files into the page cache.
    timeToFirstFrame(watch, program, work.path(), environment);
    timeToFirstFrame(watch, bare, work.path(), environment);
    for (int r = 0; r < rounds; ++r) {
        const double a = timeToFirstFrame(watch, program, work.path(), environment);
        const double b = timeToFirstFrame(watch, bare, work.path(), environment);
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
