// bench-libs: qv_app qv_platform qv_families Qt5::Widgets
//
// Start-up against a bare Qt window: starts, round after round and side by side, the
// program's start path (this benchmark with "program": main()'s steps up to the start
// window) and bench_startup_bare (a window with a label and a button), each in a copy of
// the sample working folder, and times each from its start to its first drawn window.
// Each prints "drawn" once its window's first paint has gone out, and ends.
//
//   bench_startup [rounds]        (run it on the display to measure, e.g. under xvfb-run)
//
// Prints the medians and the ratio. Target: at most 1.2.
#include "bench/BenchStatistics.h"
#include "bench/BenchWorkFolder.h"
#include "app/AppResources.h"
#include "app/AppStyle.h"
#include "app/DebugOutput.h"
#include "app/MainWindow.h"
#include "models/BuiltInFamilies.h"
#include "platform/EventDispatcherChoice.h"
#include "platform/LocalTimeZone.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Ends the program once the first paint of the start window has gone out.
class StartWindowDrawn : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::Paint && watched->inherits("InitialWindow")) {
            seen = true;
            QTimer::singleShot(0, [] {
                std::printf("drawn\n");
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool seen = false;
};

// main()'s steps, up to the drawn start window.
int runProgram(int argc, char **argv)
{
    LocalTimeZone::pinSystemZone();
    EventDispatcherChoice::apply();
    installDebugOutputFormat();
    QApplication app(argc, argv);
    StartWindowDrawn watcher;
    app.installEventFilter(&watcher);
    registerBuiltInFamilies();
    applyApplicationStyle();
    initializeAppResources();
    MainWindow window;
    window.startUp();
    return 1; // the start window closed before it was drawn
}

// Milliseconds from the start of the program to its "drawn"; negative when it failed.
double timeToDrawn(const QString &program, const QStringList &args, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    while (process.waitForReadyRead(10000)) {
        if (process.readAll().contains("drawn")) {
            const double ms = timer.nsecsElapsed() / 1e6;
            process.waitForFinished(5000);
            return ms;
        }
    }
    process.kill();
    process.waitForFinished(2000);
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "program") == 0)
        return runProgram(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QFileInfo(self).absolutePath() + QStringLiteral("/bench_startup_bare");
    QTemporaryDir work;
    const QString data = QStringLiteral(QV_BENCH_DATA_DIR);
    if (!work.isValid() || !copyTree(data, work.path())) {
        std::fprintf(stderr, "bench_startup: no working folder from %s\n", qPrintable(data));
        return 1;
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"));
    std::printf("%d rounds, platform %s, display %s\n", rounds, qPrintable(platform),
                qPrintable(qEnvironmentVariable("DISPLAY", QStringLiteral("(none)"))));

    QVector<double> program, plain;
    // One unmeasured start of each loads the files into the page cache.
    timeToDrawn(self, {QStringLiteral("program")}, work.path());
    timeToDrawn(bare, {}, work.path());
    for (int r = 0; r < rounds; ++r) {
        const double a = timeToDrawn(self, {QStringLiteral("program")}, work.path());
        const double b = timeToDrawn(bare, {}, work.path());
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "bench_startup: a window was not drawn\n");
            return 1;
        }
        program << a;
        plain << b;
    }
    const double p = median(program), b = median(plain);
    std::printf("start window drawn: median %.1f ms (min %.1f)\n", p,
                *std::min_element(program.begin(), program.end()));
    std::printf("bare Qt window drawn: median %.1f ms (min %.1f)\n", b, *std::min_element(plain.begin(), plain.end()));
    std::printf("ratio: %.2f (target at most 1.2)\n", p / std::max(b, 0.01));
    return 0;
}
