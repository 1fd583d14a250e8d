// The program itself, started as a child process in a real window system (Xvfb), as a
// user starts it: the start window appears, and closing it ends the program with 0, also
// when nothing reads what it writes any more.
#include "support/TestWorkFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace {

// Top-level windows of the display that are mapped and carry the title.
QVector<Window> mappedWindowsTitled(Display *display, const QByteArray &title)
{
    QVector<Window> found;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char *name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name)
                found.append(children[i]);
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Asks a window to close, as a window manager's close button does.
void requestClose(Display *display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// A program whose standard output and error lead into a pipe nobody reads from: its reader
// has gone, as a terminal closed or a filter that ended leaves it.
class ProgramWithoutReader : public QProcess
{
protected:
    void setupChildProcess() override
    {
        int ends[2];
        if (::pipe(ends) != 0)
            ::_exit(127);
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
    }
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closingStartWindowEndsWithZero_data();
    void closingStartWindowEndsWithZero();
    void outputReaderGoneLeavesProgramRunning();

private:
    QProcess xvfb;
    QString displayName;
    Display *display = nullptr;
};

void TestProgram::initTestCase()
{
    const QString xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // Skipped, the test would pass without the program ever having run: it fails instead.
    QVERIFY2(!xvfbPath.isEmpty(), "Xvfb is not installed (scripts/install-deps.sh installs it)");
    QVERIFY2(!qEnvironmentVariableIsEmpty("QV_APP"), "QV_APP names the program");
    // Xvfb picks a free display and writes its number to the descriptor given.
    xvfb.start(xvfbPath,
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(xvfb.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    while (!xvfb.canReadLine() && timer.elapsed() < 10000)
        xvfb.waitForReadyRead(100);
    const QByteArray number = xvfb.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb reported no display");
    displayName = QStringLiteral(":") + QString::fromLatin1(number);
    display = XOpenDisplay(displayName.toLatin1().constData());
    QVERIFY(display);
}

void TestProgram::cleanupTestCase()
{
    if (display)
        XCloseDisplay(display);
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }
}

void TestProgram::closingStartWindowEndsWithZero_data()
{
    QTest::addColumn<bool>("sampleFolder");
    QTest::newRow("sample folder") << true;
    QTest::newRow("empty folder") << false;
}

void TestProgram::closingStartWindowEndsWithZero()
{
    QFETCH(bool, sampleFolder);
    TestWorkFolder sample;
    QTemporaryDir empty;
    const QString folder = sampleFolder ? sample.path() : empty.path();
    QVERIFY(!folder.isEmpty());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(qEnvironmentVariable("QV_APP"), QStringList());
    QVERIFY(program.waitForStarted(5000));

    QVector<Window> windows;
    QElapsedTimer timer;
    const auto waitForWindowTitled = [&](const QByteArray &title) {
        windows.clear();
        timer.restart();
        while (windows.isEmpty() && timer.elapsed() < 30000 && program.state() == QProcess::Running) {
            QTest::qWait(100);
            windows = mappedWindowsTitled(display, title);
        }
    };
    if (!sampleFolder) {
        // Outside a working folder a warning says why before the start window opens.
        waitForWindowTitled("Warning");
        QCOMPARE(windows.size(), 1);
        QVERIFY(mappedWindowsTitled(display, "Quorvane 2").isEmpty());
        requestClose(display, windows.first());
    }
    waitForWindowTitled("Quorvane 2");
    QCOMPARE(windows.size(), 1); // the start window, and no main window
    XWindowAttributes attributes;
    QVERIFY(XGetWindowAttributes(display, windows.first(), &attributes));
    QCOMPARE(QSize(attributes.width, attributes.height), QSize(592, 500));

    requestClose(display, windows.first());
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(mappedWindowsTitled(display, "Quorvane 2").isEmpty());

    // The start created the output folders in a working folder, and closing wrote nothing
    // else; a start outside one leaves its folder as it was.
    QCOMPARE(QDir(folder).exists(QStringLiteral("Export")), sampleFolder);
    QCOMPARE(QDir(folder).exists(QStringLiteral("Downloaded Configuration Files")), sampleFolder);
    if (!sampleFolder)
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Every line written goes to a pipe without a reader; the program writes many (all debug
// output on) and runs on: its start window stands until it is closed, and ends it with 0.
void TestProgram::outputReaderGoneLeavesProgramRunning()
{
    TestWorkFolder folder;
    ProgramWithoutReader program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(qEnvironmentVariable("QV_APP"), QStringList());
    QVERIFY(program.waitForStarted(5000));

    QVector<Window> windows;
    QElapsedTimer timer;
    timer.start();
    while (windows.isEmpty() && timer.elapsed() < 30000 && program.state() == QProcess::Running) {
        QTest::qWait(100);
        windows = mappedWindowsTitled(display, "Quorvane 2");
    }
    QVERIFY2(program.state() == QProcess::Running,
             qPrintable(QStringLiteral("ended, status %1 code %2").arg(program.exitStatus()).arg(program.exitCode())));
    QCOMPARE(windows.size(), 1);

    requestClose(display, windows.first());
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
