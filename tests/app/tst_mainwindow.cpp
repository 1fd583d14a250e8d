#include "app/AppStyle.h"
#include "app/InitialWindow.h"
#include "app/MainWindow.h"
#include "comm/ModbusAdapter.h"
#include "comm/RequestWorker.h"
#include "comm/TaskResult.h"
#include "config/AppSetting.h"
#include "firmware/BootTiming.h"
#include "firmware/MeterUpdateWindow.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "platform/ProcessExit.h"
#include "support/FakeBootLoader.h"
#include "support/FirmwareTestKit.h"
#include "support/MessageBoxAnswers.h"
#include "support/PtyPair.h"
#include "support/SelectionPageActions.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "widgets/SelectCheckBox.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTreeView>
#include <QDialogButtonBox>
#include <QTableWidget>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>

namespace {

const char *const green = "QStatusBar{color:rgb(60,179,113)}";
const char *const red = "QStatusBar{color:rgb(220,20,60)}";

// Fake boot loaders on COM ports of the working folder, with the shared quick update
// profile in force while they live: the exit question's firmware tests start from here.
class BootLoadersOnPorts
{
public:
    BootLoadersOnPorts(const QString &portsFolder, const QVector<int> &comNums)
    {
        for (int comNum : comNums)
            ptys.push_back(std::make_unique<PtyPair>(portsFolder, comNum));
    }

    // Starts every pair, then a boot loader on each; false with errorText() when one fails.
    bool start()
    {
        for (const auto &pty : ptys) {
            if (!pty->start()) {
                error = pty->errorText();
                return false;
            }
            loaders.push_back(std::make_unique<FakeBootLoader>(pty->meterDevice(), FakeBootLoader::Behaviour()));
            if (!loaders.back()->start()) {
                error = QStringLiteral("the fake boot loader on %1 did not start").arg(pty->meterDevice());
                return false;
            }
        }
        return true;
    }
    QString errorText() const { return error; }
    FakeBootLoader &at(int index) { return *loaders.at(std::size_t(index)); }

private:
    // The profile is set before the boot loaders start and restored once they have stopped.
    struct QuickTiming
    {
        QuickTiming() { setBootTiming(quickBootTiming()); }
        ~QuickTiming() { setBootTiming(BootTiming()); }
    } timing;
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::unique_ptr<FakeBootLoader>> loaders;
    QString error;
};

struct SimSpec
{
    int family;
    const char *host;
    const char *serial;
    const char *modelText; // as "settings.json" names the model
    const char *tabTitle;  // the tab's expected title
    int icon;              // expected tab icon: 0 VantrelX, 1 VantrelM, -1 none
};

// The simulated meters, one of each family, listed out of key order on purpose: the
// tabs must follow the device keys. OvriDC EV meters show their serial as model code
// and number.
QVector<SimSpec> simSpecs()
{
    return {
        {2, "127.0.0.3", "EV00000042", "OVRIDCEV", "127.0.0.3:E015000042(OvriDC-EV)", -1},
        {0, "127.0.0.1", "VX00000007", "VANTRELXV3", "127.0.0.1:VX00000007(VantrelX-A011)", 0},
        {1, "127.0.0.2", "VM00000019", "VANTRELMV4", "127.0.0.2:VM00000019(VantrelM-M811)", 1},
    };
}

QByteArray deviceJson(const QString &name, const char *model, const QString &ip, int port, int timeout = 1000)
{
    return QStringLiteral(R"({"connectWay": "MODBUS_TCP", "model": "%1", "name": "%2",
      "modbusCommonSetting": {"scanRate": 2000, "timeout": %5},
      "modbusRTUSetting": {"baudRate": 9600, "comNum": 1, "parity": "NONE1", "slaveAddress": 1},
      "modbusTCPSetting": {"ipAddress": "%3", "portNum": %4, "unitId": 1}})")
        .arg(QString::fromLatin1(model), name, ip)
        .arg(port)
        .arg(timeout)
        .toUtf8();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

InitialWindow *findStartWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *start = qobject_cast<InitialWindow *>(w); start && start->isVisible())
            return start;
    }
    return nullptr;
}

// Raised as each test function ends: the steps it left waiting (it failed before the
// window they wait for opened) are dropped, never run on the windows of a later one.
int stepRound = 0;

// How long a step may wait for the window or state it acts on; a loaded machine reaches
// each well within it.
constexpr int stepDeadlineMs = 60000;

// Tries a step every 20 ms until it reports that it could act, within the test function
// that made it. Each timer holds its own copy of the step, so nothing is left behind once
// it has acted. A step that still could not act at its deadline fails the test with what
// it waited for, and the modal loops open then are ended: the function the step was to
// let go on (a dialog's exec, the start window's) returns and fails on its own checks.
struct RetryUntilDone
{
    std::function<bool()> step;
    QString awaited;
    QDeadlineTimer deadline;
    int round = stepRound;
    void operator()() const
    {
        if (round != stepRound || step())
            return;
        if (!deadline.hasExpired()) {
            QTimer::singleShot(20, *this);
            return;
        }
        const QString open = closeOpenModals();
        if (InitialWindow *start = findStartWindow())
            start->close();
        QTest::qFail(qPrintable(QStringLiteral("waited %1 s for %2; the modal windows open then: %3")
                                    .arg(stepDeadlineMs / 1000)
                                    .arg(awaited, open)),
                     __FILE__, __LINE__);
    }
};

void retryUntilDone(const QString &awaited, const std::function<bool()> &step)
{
    QTimer::singleShot(20, RetryUntilDone{step, awaited, QDeadlineTimer(stepDeadlineMs)});
}

// Acts on the next modal dialog of the given class, once it is open.
template <typename Dialog>
void whenModalShows(const std::function<void(Dialog *)> &act)
{
    const QString awaited = QStringLiteral("a modal %1").arg(QString::fromLatin1(Dialog::staticMetaObject.className()));
    retryUntilDone(awaited, [=] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        act(dialog);
        return true;
    });
}

void whenMessageBoxShows(const std::function<void(QMessageBox *)> &act) { whenModalShows<QMessageBox>(act); }

// Answers the next modal message box with the given button, once it is open.
void answerMessageBox(QMessageBox::StandardButton button, QString *seenText = nullptr, QString *seenTitle = nullptr)
{
    whenMessageBoxShows([=](QMessageBox *box) {
        if (seenText)
            *seenText = box->text();
        if (seenTitle)
            *seenTitle = box->windowTitle();
        box->button(button)->click();
    });
}

// Presses a key in the open message box as the user does: on the widget that has the focus.
void pressKey(QMessageBox *box, Qt::Key key)
{
    QWidget *target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, key);
}

// Acts on the start window as a user does, once it is shown (it runs in its own loop).
void whenStartWindowShows(const std::function<void(InitialWindow *)> &act)
{
    retryUntilDone(QStringLiteral("the start window"), [=] {
        InitialWindow *start = findStartWindow();
        if (!start)
            return false;
        act(start);
        return true;
    });
}

// Ticks the given rows of the start window's device table and presses Connect.
void connectRowsWhenShown(QVector<int> rows)
{
    whenStartWindowShows([rows](InitialWindow *start) {
        auto *table = start->findChild<QTableWidget *>(QStringLiteral("meter_table"));
        for (int row : rows)
            qobject_cast<QCheckBox *>(table->cellWidget(row, 0))->setChecked(true);
        start->findChild<QPushButton *>(QStringLiteral("multi_connection"))->click();
    });
}

// Set when a shutdown has ended the process, cleared once the event loops run again.
bool eventLoopsEnded = false;

// The shutdown ends with QCoreApplication::exit, after which every event loop returns at
// once, as the program ends then. Entering the application's loop once lets them run again.
// A test function that fails before it does so leaves the loops to the cleanup: a local
// loop that returns at once never waits (a page opening waits in one for its read), and
// the next function would spin in it until the run limit.
void restartEventLoops()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    eventLoopsEnded = false;
}

// The lines the shell writes to the debug output ("qv.app") while one of these lives. The
// handler is installed once, before any pool task logs, and stays: the pool threads log
// through it, and a handler swapped while one of them logs would race with it.
class AppDebugLines
{
public:
    static void install()
    {
        static const bool installed = [] {
            previous() = qInstallMessageHandler(&AppDebugLines::take);
            return true;
        }();
        Q_UNUSED(installed)
    }
    AppDebugLines()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
        collecting() = true;
    }
    ~AppDebugLines()
    {
        QMutexLocker lock(&mutex());
        collecting() = false;
    }
    QStringList taken() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }

private:
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static bool &collecting()
    {
        static bool on = false;
        return on;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "qv.app") == 0) {
            QMutexLocker lock(&mutex());
            if (collecting())
                lines() << message;
        }
        if (previous())
            previous()(type, context, message);
    }
};

// How a confirmed close went: the time from the click on Yes to the process end (-1 when
// the process was not ended once, or not after the shutdown's last line), the shell's debug
// lines meanwhile, and what the program's own answer was.
struct CloseOutcome
{
    qint64 elapsedMs = -1;
    QStringList lines;
};

// A firmware file of pageCount pages of 240 bytes, encrypted with the keys the working
// folder's "firmware.ini" holds.
bool writeFirmwareFile(const TestWorkFolder &folder, int pageCount, QString &path)
{
    const FirmwareSecrets secrets = FirmwareSecrets::random();
    if (!secrets.writeIni(folder.filePath(QStringLiteral("User/firmware.ini"))))
        return false;
    const QString name = QStringLiteral("VX01_Main_315_R1.mfw");
    path = folder.filePath(name);
    return writeBytes(path, makeFirmwareFile(makeImage(240 * pageCount, "VX01", "315"), name, secrets.masterKey));
}

// The wait the shutdown reports: "Task Running, wait: <ms>ms" gives ms; -1 without the line.
int reportedWaitMs(const QStringList &lines)
{
    const QRegularExpression waited(QStringLiteral("^Task Running, wait: (\\d+)ms$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = waited.match(line);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return -1;
}

// The main window's form as the user meets it: every object it holds, in order, with the
// properties the form gives it (texts, states, icons as drawn, sizes). Reads the window only;
// builds nothing.
QStringList formDescription(const QMainWindow &window)
{
    const auto iconText = [](const QIcon &icon) {
        if (icon.isNull())
            return QStringLiteral("no icon");
        const QImage image = icon.pixmap(16, 16).toImage();
        return QStringLiteral("icon %1x%2 #%3")
            .arg(image.width())
            .arg(image.height())
            .arg(qHashBits(image.constBits(), size_t(image.sizeInBytes())));
    };
    QStringList lines;
    lines << window.objectName() << window.windowTitle() << iconText(window.windowIcon())
          << QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    for (const QObject *object : window.findChildren<QObject *>()) {
        QString line = QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName();
        if (const auto *action = qobject_cast<const QAction *>(object)) {
            line += QStringLiteral(" \"%1\" %2 %3 %4")
                        .arg(action->text(),
                             action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                             action->shortcut().toString(), iconText(action->icon()));
        }
        if (const auto *widget = qobject_cast<const QWidget *>(object)) {
            const QRect r = widget->geometry();
            line += QStringLiteral(" %1,%2 %3x%4 %5 %6")
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(widget->isVisibleTo(&window) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                             widget->font().toString());
            for (const QAction *action : widget->actions())
                line += QLatin1Char(' ') + (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        lines << line;
    }
    return lines;
}
} // namespace

Q_DECLARE_METATYPE(QVector<FirmwareUpdateState>)

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formAsDesigned();
    void formBuiltOnceStartWindowIsShown();
    void connectWithoutDevicesOpensNoTab();
    void proceedConnectsOneMeter();
    void timeoutOfZeroOrLessTakesTheDefault_data();
    void timeoutOfZeroOrLessTakesTheDefault();
    void timeoutAboveTheCeilingIsKeptButNotUsed_data();
    void timeoutAboveTheCeilingIsKeptButNotUsed();
    void sharedAddressDeviceIsNamed();
    void connectingBoxOpensWhereTheTabsBoxesDo();
    void connectFailureShownWhateverBecameOfTheBox_data();
    void connectFailureShownWhateverBecameOfTheBox();
    void connectsMetersInKeyOrder();
    void updateActionOpensFirmwareWindow();
    void readResultInStatusBar();
    void resultTexts_data();
    void resultTexts();
    void textStandsBeforeTheReread_data();
    void textStandsBeforeTheReread();
    void silentMeterKeepsItsFailureShown();
    void leftReadsOfSilentMeterChangeNothingShown();
    void otherMetersTextsNameItAndWritesStand();
    void independentWiringLabel_data();
    void independentWiringLabel();
    void meterWindowWarning();
    void questionHoldsTheWholeProgram_data();
    void questionHoldsTheWholeProgram();
    void screenshot();
    void exitQuestionNo();
    void exitQuestionTexts_data();
    void exitQuestionTexts();
    void exitQuestionDuringFirmwareWrite();
    void exitQuestionFollowsTheWrite();
    void exitQuestionNamesMetersLeftInBootLoader();
    void firmwareConnectLeavesTcpMetersReading();
    void exitDuringLongLogReadWaitsItsBound();
    void exitDuringPeriodicReadEndsAfterIt();
    void exitDuringSlowReadSendsNothingNew();
    void exitWithSilentMeterKeepsItsBound();
    void exitWhenIdleEndsAtOnce();

private:
    // Makes the main window the later test functions share, with every listed device
    // connected; the test fails when the start-up does not end as a connect does.
    void connectAllMeters();
    // Asks the main window to close, answers the exit question Yes and waits for the end.
    // whileAsked, when given, runs while the question is open, and Yes follows 100 ms later.
    CloseOutcome closeConfirmed(const std::function<void()> &whileAsked = {});
    // Opens the firmware update window as the user does, ticks the port's row (row: -1
    // when it has none) and chooses the firmware file; nullptr, the test failed with why,
    // when the window did not take the file.
    MeterUpdateWindow *openFirmwareUpdate(int comNum, const QString &firmware, int &row);
    // Shows the main window with only the first tab's meter (127.0.0.1, VantrelX) read
    // periodically, on "Real-Time Metering", and waits until its read runs between requests.
    ViewWindow *readOnlyFirstMeter();
    // What the user does while a meter window's question or its wait stands (input: a row
    // of questionHoldsTheWholeProgram); says whether a menu opened or the close was taken.
    void sendHeldInput(const QString &input, int otherTab, MeterUpdateWindow *update, bool *popupOpened,
                       bool *closeTaken);
    // What a press of a held window's button came to: whether the input was sent while the
    // program held, what it opened or took, and which tab and page the question stood over.
    struct HeldRound
    {
        bool sent = false, popupOpened = false, exitAsked = false, closeTaken = false;
        int tabWhenAsked = -1;
        QString pageWhenAsked;
    };
    // Presses the button, sends input once the notice or the wait stands, answers the
    // question Yes (Return) and any exit question No.
    HeldRound pressWhileHeld(QPushButton *pressed, ViewWindow *meterWindow, const QString &question,
                             const QString &input, int otherTab, MeterUpdateWindow *update, bool slowRead);
    // The index in simSpecs() of the simulated meter behind a tab, by its key; -1 for none.
    int simIndexOfTab(int index);
    // Opens the firmware update window as the menu does and returns it.
    MeterUpdateWindow *shownUpdateWindow();
    // Stops every periodic read, then has the meter windows of keys read their page
    // periodically, each on its page; waits until their reads run between requests.
    bool readOnly(const QVector<QPair<SortString, QString>> &pages);
    // The meter window of a key.
    ViewWindow *meterWindow(const SortString &key) { return window->findChild<ViewWindow *>(key + "_window"); }

    QTabWidget *tabs() { return window->findChild<QTabWidget *>(QStringLiteral("view_tab")); }
    QStatusBar *status() { return window->statusBar(); }

    std::unique_ptr<TestWorkFolder> folder;
    std::vector<std::unique_ptr<SimulatedMeter>> meters;
    std::unique_ptr<MainWindow> window;
    int processEnds = 0;
    QElapsedTimer sinceYes;      // started when a test clicks Yes in the exit question
    qint64 endedAfterYesMs = -1; // when the last process end came, by that clock
    // A modal window that nothing answers (a step missed it, or it refused the answer)
    // fails the function it holds instead of the whole run; the longest a test keeps one
    // open on purpose is the exit question that follows a write, a minute at most.
    ModalWatchdog modalWatch{90000};
};

void TestMainWindow::initTestCase()
{
    AppDebugLines::install();
    applyApplicationStyle();
    modalWatch.start();
    ProcessExit::setHandler([this] {
        ++processEnds;
        eventLoopsEnded = true;
        endedAfterYesMs = sinceYes.isValid() ? sinceYes.elapsed() : -1;
    });
    folder = std::make_unique<TestWorkFolder>();
    QVERIFY(folder->activate());
    QVERIFY(folder->writeFile(QStringLiteral("User/Ports/COM5"), QByteArray()));

    QByteArray list = "[\n";
    int index = 0;
    for (const SimSpec &spec : simSpecs()) {
        SimulatedMeter::Options options;
        options.family = spec.family;
        options.serial = QString::fromLatin1(spec.serial);
        options.extraArguments = QStringList{QStringLiteral("--host"), QString::fromLatin1(spec.host)};
        auto meter = std::make_unique<SimulatedMeter>(options);
        QVERIFY2(meter->start(), qPrintable(meter->errorText()));
        list += deviceJson(QStringLiteral("Meter %1").arg(index++), spec.modelText, QString::fromLatin1(spec.host),
                           meter->tcpPort());
        list += ",\n";
        meters.push_back(std::move(meter));
    }
    // A device nobody answers for: its tab shows the failed connect.
    list += deviceJson(QStringLiteral("Nobody"), "VANTRELMV4", QStringLiteral("127.0.0.4"), 9) + ",\n";
    // A second meter behind the VantrelX's address, on another port: the same device key.
    list += deviceJson(QStringLiteral("Behind Gateway"), "VANTRELMV4", QStringLiteral("127.0.0.1"), 9) + "\n]\n";
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), list));
}

void TestMainWindow::cleanupTestCase()
{
    window.reset();
    for (auto &meter : meters)
        meter->stop();
    ProcessExit::resetHandler();
}

// The test functions from the connect of every meter on share its main window. One of
// them run on its own (or after the connect failed) makes that window first.
void TestMainWindow::init()
{
    static const QSet<QByteArray> ownWindows{
        "formAsDesigned",
        "formBuiltOnceStartWindowIsShown",
        "connectWithoutDevicesOpensNoTab",
        "proceedConnectsOneMeter",
        "timeoutOfZeroOrLessTakesTheDefault",
        "timeoutAboveTheCeilingIsKeptButNotUsed",
        "sharedAddressDeviceIsNamed",
        "connectsMetersInKeyOrder",
        "connectingBoxOpensWhereTheTabsBoxesDo",
        "connectFailureShownWhateverBecameOfTheBox",
        "exitQuestionTexts",
    };
    if (window || ownWindows.contains(QTest::currentTestFunction()))
        return;
    connectAllMeters();
}

// Whatever became of a test function (a failure ends it at any line), the next one finds
// the event loops running, no step of it still waiting for a window, and the meters
// answering without faults.
void TestMainWindow::cleanup()
{
    ++stepRound;
    if (eventLoopsEnded)
        restartEventLoops();
    for (const auto &meter : meters)
        meter->clearFaults();
}

void TestMainWindow::formAsDesigned()
{
    MainWindow w;
    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane 2"));
    QCOMPARE(w.size(), QSize(1600, 900));
    QVERIFY(!w.windowIcon().isNull());
    const QList<QAction *> actions = w.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    int named = 0;
    for (QAction *a : actions) {
        if (a->objectName().endsWith(QLatin1String("_action"))) {
            ++named;
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
    }
    QCOMPARE(named, 16);
    QCOMPARE(w.findChild<QAction *>(QStringLiteral("update_action"))->text(), QStringLiteral("Firmware Update..."));
    QVERIFY(!w.findChild<QAction *>(QStringLiteral("update_action"))->icon().isNull());
    QVERIFY(w.findChild<QAction *>(QStringLiteral("start_log_action"))->icon().isNull());

    QStringList menus;
    for (QAction *a : w.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"Connection", "Setting", "Operation", "Window", "Help"}));
    QStringList connection;
    for (QAction *a : w.findChild<QMenu *>(QStringLiteral("connect_menu"))->actions())
        connection << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(connection,
             (QStringList{"connect_action", "disconnect_action", "-", "add_connect_action", "remove_connect_action"}));
    QVERIFY(w.findChild<QMenu *>(QStringLiteral("setting_menu"))->actions().isEmpty());
    QCOMPARE(w.findChild<QMenu *>(QStringLiteral("operation_menu"))->actions().size(), 5);
    QCOMPARE(w.findChild<QMenuBar *>(QStringLiteral("menu_bar"))->geometry().height(), 22);
    auto *bar = w.findChild<QToolBar *>(QStringLiteral("toolBar"));
    QVERIFY(bar->actions().isEmpty());
    QCOMPARE(w.toolBarArea(bar), Qt::TopToolBarArea);
    QCOMPARE(w.findChild<QTabWidget *>(QStringLiteral("view_tab"))->count(), 0);
}

void TestMainWindow::formBuiltOnceStartWindowIsShown()
{
    const QStringList designed = formDescription(MainWindow());
    MainWindow w(nullptr, MainWindow::FormBuild::AfterStartWindowShown);
    QVERIFY(!w.findChild<QTabWidget *>(QStringLiteral("view_tab")));
    // The form comes while the start window is open, without the user doing anything; the
    // user then closes the start window without connecting.
    QStringList whileShown;
    whenStartWindowShows([&w, &whileShown](InitialWindow *start) {
        QElapsedTimer waited;
        waited.start();
        retryUntilDone(QStringLiteral("the form built while the start window is shown"),
                       [&w, &whileShown, start, waited] {
                           const bool built = w.findChild<QTabWidget *>(QStringLiteral("view_tab")) != nullptr;
                           if (!built && waited.elapsed() < 5000)
                               return false;
                           if (built)
                               whileShown = formDescription(w);
                           start->close();
                           return true;
                       });
    });
    QCOMPARE(w.startUp(), 1);
    QVERIFY2(!whileShown.isEmpty(), "the form was not built while the start window was shown");
    QCOMPARE(whileShown, designed);
    QCOMPARE(formDescription(w), designed);
    QVERIFY(!w.isVisible());
}

void TestMainWindow::connectWithoutDevicesOpensNoTab()
{
    MainWindow w;
    connectRowsWhenShown({});
    QCOMPARE(w.startUp(), 0);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(w.finishStartUp(), 0);
    const qint64 elapsed = timer.elapsed();
    QVERIFY(w.isVisible());
    QCOMPARE(w.findChild<QTabWidget *>(QStringLiteral("view_tab"))->count(), 0);
    // One pass of the start-up poll, ended by its wait.
    QVERIFY2(elapsed >= 1000 && elapsed < 2500, qPrintable(QString::number(elapsed)));
    QVERIFY(!w.findChild<QAction *>(QStringLiteral("connect_action"))->isEnabled());
    QVERIFY(!w.findChild<QAction *>(QStringLiteral("about_action"))->isEnabled());
    QVERIFY(w.findChild<QAction *>(QStringLiteral("update_action"))->isEnabled());
    QVERIFY(w.findChild<QAction *>(QStringLiteral("export_log_action"))->isEnabled());
    int enabled = 0;
    for (QAction *a : w.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        enabled += a->objectName().endsWith(QLatin1String("_action")) && a->isEnabled();
    QCOMPARE(enabled, 4);
}

void TestMainWindow::proceedConnectsOneMeter()
{
    // As a user connects one meter: OvriDC EV chosen in "setting.ini", the address typed
    // into the start window, Proceed.
    {
        QSettings ini(folder->filePath(QStringLiteral("User/setting.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("CommonSetting/MeterModel"), 2);
    }
    const quint16 port = meters.at(0)->tcpPort(); // 127.0.0.3
    MainWindow w;
    whenStartWindowShows([port](InitialWindow *start) {
        auto *ip = start->findChild<QLineEdit *>(QStringLiteral("ip_edit"));
        ip->setFocus();
        ip->selectAll();
        QTest::keyClick(ip, Qt::Key_Delete);
        ip->home(false);
        QTest::keyClicks(ip, QStringLiteral("127.0.0.3"));
        start->findChild<QSpinBox *>(QStringLiteral("port_spin"))->setValue(port);
        start->findChild<QPushButton *>(QStringLiteral("proceed_button"))->click();
    });
    QCOMPARE(w.startUp(), 0);
    QCOMPARE(w.finishStartUp(), 0);
    auto *view = w.findChild<QTabWidget *>(QStringLiteral("view_tab"));
    QCOMPARE(view->count(), 1);
    QCOMPARE(view->tabText(0), QStringLiteral("127.0.0.3:E015000042(OvriDC-EV)"));
    QVERIFY(view->tabIcon(0).isNull());
    QCOMPARE(AppSetting::instance()->lastSetting().modbusTCPSetting.portNum, int(port));
}

void TestMainWindow::timeoutOfZeroOrLessTakesTheDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("-5") << "-5";
    QTest::newRow("0") << "0";
}

// A time-out no reply can meet is replaced by the default before the meter is asked.
void TestMainWindow::timeoutOfZeroOrLessTakesTheDefault()
{
    QFETCH(QString, stored);
    const quint16 port = meters.at(0)->tcpPort(); // 127.0.0.3
    const QString iniPath = folder->filePath(QStringLiteral("User/setting.ini"));
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The later tests find "setting.ini" as it was.
    const std::shared_ptr<void> restore(
        nullptr, [this, before](void *) { folder->writeFile(QStringLiteral("User/setting.ini"), before); });
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("CommonSetting/MeterModel"), 2);
        ini.setValue(QStringLiteral("CommonSetting/ConnectWay"), 1);
        ini.setValue(QStringLiteral("ModbusCommonSetting/Timeout"), stored);
        ini.setValue(QStringLiteral("ModbusTCPSetting/IpAddress"), QStringLiteral("127.0.0.3"));
        ini.setValue(QStringLiteral("ModbusTCPSetting/PortNum"), int(port));
    }
    // Every reply takes 20 ms: more than a time-out of 1 ms, far less than the default.
    QVERIFY(meters.at(0)->delayOn(20));
    const std::shared_ptr<void> undelay(nullptr, [this](void *) { meters.at(0)->clearFaults(); });
    MainWindow w;
    whenStartWindowShows(
        [](InitialWindow *start) { start->findChild<QPushButton *>(QStringLiteral("proceed_button"))->click(); });
    QCOMPARE(w.startUp(), 0);
    QCOMPARE(w.finishStartUp(), 0);
    auto *view = w.findChild<QTabWidget *>(QStringLiteral("view_tab"));
    QCOMPARE(view->count(), 1);
    QCOMPARE(view->tabText(0), QStringLiteral("127.0.0.3:E015000042(OvriDC-EV)"));
    QCOMPARE(AppSetting::instance()->lastSetting().modbusCommonSetting.timeout, 1000);
}

void TestMainWindow::timeoutAboveTheCeilingIsKeptButNotUsed_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("timeout");
    // The start window's field takes no more than five digits as they are typed.
    QTest::newRow("start window") << "start window" << 99999;
    QTest::newRow("setting.ini") << "setting.ini" << 99999999;
    QTest::newRow("saved device") << "saved device" << 99999999;
}

// Whatever the source holds, the link waits at most the ceiling for a reply; the setting
// itself is shown and stored as given.
void TestMainWindow::timeoutAboveTheCeilingIsKeptButNotUsed()
{
    QFETCH(QString, source);
    QFETCH(int, timeout);
    const QString iniPath = folder->filePath(QStringLiteral("User/setting.ini"));
    const QString listPath = folder->filePath(QStringLiteral("settings.json"));
    const QByteArray iniBefore = fileBytes(iniPath);
    const QByteArray listBefore = fileBytes(listPath);
    QVERIFY(!iniBefore.isEmpty() && !listBefore.isEmpty());
    // The later tests find both files as they were.
    const std::shared_ptr<void> restore(nullptr, [this, iniBefore, listBefore](void *) {
        folder->writeFile(QStringLiteral("User/setting.ini"), iniBefore);
        folder->writeFile(QStringLiteral("settings.json"), listBefore);
    });
    const quint16 port = meters.at(0)->tcpPort(); // 127.0.0.3
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("CommonSetting/MeterModel"), 2);
        ini.setValue(QStringLiteral("CommonSetting/ConnectWay"), 1);
        ini.setValue(QStringLiteral("ModbusCommonSetting/Timeout"), source == "setting.ini" ? timeout : 1000);
        ini.setValue(QStringLiteral("ModbusTCPSetting/IpAddress"), QStringLiteral("127.0.0.3"));
        ini.setValue(QStringLiteral("ModbusTCPSetting/PortNum"), int(port));
    }
    const QByteArray list = "[\n"
        + deviceJson(QStringLiteral("Slow"), "OVRIDCEV", QStringLiteral("127.0.0.3"), port, timeout) + "\n]\n";
    QString shown;
    MainWindow w;
    if (source == "saved device") {
        QVERIFY(folder->writeFile(QStringLiteral("settings.json"), list));
        connectRowsWhenShown({0});
    } else {
        whenStartWindowShows([source, timeout, &shown](InitialWindow *start) {
            auto *edit = start->findChild<QLineEdit *>(QStringLiteral("timeout_edit"));
            if (source == "start window") {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, QString::number(timeout));
            }
            shown = edit->text();
            start->findChild<QPushButton *>(QStringLiteral("proceed_button"))->click();
        });
    }
    QCOMPARE(w.startUp(), 0);
    QCOMPARE(w.finishStartUp(), 0);
    QCOMPARE(w.findChild<QTabWidget *>(QStringLiteral("view_tab"))->count(), 1);

    Meter *meter = MeterRegistry::instance()->meter(SortString(QStringLiteral("127.0.0.3")));
    QVERIFY(meter && meter->connection().context);
    uint32_t seconds = 0, microseconds = 0;
    QCOMPARE(modbus_get_response_timeout(meter->connection().context, &seconds, &microseconds), 0);
    QCOMPARE(int(seconds * 1000 + microseconds / 1000), ModbusAdapter::maxResponseTimeoutMs);
    QCOMPARE(meter->setting().modbusCommonSetting.timeout, timeout);
    if (source == "saved device") {
        QCOMPARE(fileBytes(listPath), list);
    } else {
        QCOMPARE(shown, QString::number(timeout));
        QCOMPARE(AppSetting::instance()->lastSetting().modbusCommonSetting.timeout, timeout);
        QCOMPARE(QSettings(iniPath, QSettings::IniFormat).value(QStringLiteral("ModbusCommonSetting/Timeout")).toInt(),
                 timeout);
    }
}

void TestMainWindow::sharedAddressDeviceIsNamed()
{
    MainWindow w;
    connectRowsWhenShown({1, 4}); // "Meter 1" (127.0.0.1) and "Behind Gateway"
    QCOMPARE(w.startUp(), 0);
    QString title, text;
    QStringList unfit;
    whenMessageBoxShows([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        unfit = checkWidgetsFit(box);
        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
        QDir().mkpath(dir);
        box->grab().save(dir + QStringLiteral("/main-window-skipped-device.png"));
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(w.finishStartUp(), 0);
    auto *view = w.findChild<QTabWidget *>(QStringLiteral("view_tab"));
    QCOMPARE(view->count(), 1);
    QVERIFY(view->tabText(0).startsWith(QStringLiteral("127.0.0.1:VX00000007")));
    QCOMPARE(title, QStringLiteral("Warning"));
    QCOMPARE(text,
             QStringLiteral("Device \"Behind Gateway\" was not connected: device \"Meter 1\" already uses the IP "
                            "address 127.0.0.1.\nOf several devices with the same address only the first one is "
                            "connected."));
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
}

void TestMainWindow::connectAllMeters()
{
    window = std::make_unique<MainWindow>();
    QVector<int> rows;
    for (int i = 0; i <= simSpecs().size(); ++i)
        rows << i;
    connectRowsWhenShown(rows);
    QCOMPARE(window->startUp(), 0);
    QCOMPARE(window->finishStartUp(), 0);
}

void TestMainWindow::connectsMetersInKeyOrder()
{
    connectAllMeters();
    if (QTest::currentTestFailed())
        return;

    // Expected tabs in key order; the last device answers nobody.
    QVector<SimSpec> specs = simSpecs();
    std::sort(specs.begin(), specs.end(), [](const SimSpec &a, const SimSpec &b) {
        return SortString(QString::fromLatin1(a.host)) < SortString(QString::fromLatin1(b.host));
    });
    // A failed connect carries an all-zero setting and so the VantrelX icon.
    specs.append({0, "127.0.0.4", "", "", "127.0.0.4:()", 0});

    const QImage icons[] = {
        QIcon(QStringLiteral(":/Resource/Icons/60/VantrelX_60x60-72.png")).pixmap(16).toImage(),
        QIcon(QStringLiteral(":/Resource/Icons/60/VantrelM_60x60-72.png")).pixmap(16).toImage(),
    };
    QVERIFY(!icons[0].isNull() && !icons[1].isNull());

    QTabWidget *view = tabs();
    QCOMPARE(view->count(), specs.size());
    for (int i = 0; i < view->count(); ++i) {
        const SimSpec &spec = specs.at(i);
        QCOMPARE(view->tabText(i), QString::fromLatin1(spec.tabTitle));
        auto *page = qobject_cast<ViewWindow *>(view->widget(i));
        QVERIFY(page);
        QCOMPARE(page->objectName(), QString::fromLatin1(spec.host) + QStringLiteral("_window"));
        QVERIFY(page->isInitialized());
        // A failed connect says so in the meter window.
        if (QByteArray(spec.tabTitle).endsWith(":()")) {
            auto *notice = page->findChild<QDialog *>();
            QVERIFY(notice && notice->isVisible());
            QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("msg_label"))->text(),
                     QString::fromLatin1(ViewWindow::connectFailedText));
        }
        if (spec.icon < 0)
            QVERIFY(view->tabIcon(i).isNull());
        else
            QCOMPARE(view->tabIcon(i).pixmap(16).toImage(), icons[spec.icon]);
    }
}

namespace {

QString boxPlace(const QDialog *box)
{
    return QStringLiteral("%1,%2").arg(box->frameGeometry().x()).arg(box->frameGeometry().y());
}

// Notes where each meter-window box stands while it says "Connecting...", as it is shown
// and as it is placed: a meter that answers at once may have moved its box on to "Reading
// Settings..." before any look of the test's, so the connecting box is seen where it is
// drawn, however fast it passes.
class ConnectingBoxes : public QObject
{
public:
    ConnectingBoxes() { qApp->installEventFilter(this); }
    ~ConnectingBoxes() override { qApp->removeEventFilter(this); }
    QHash<const QObject *, QString> places;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Move)
            return false;
        auto *box = qobject_cast<ViewMsgBox *>(watched);
        const auto *label = box ? box->findChild<QLabel *>(QStringLiteral("msg_label")) : nullptr;
        if (label && box->isVisible() && label->text() == QLatin1String(ViewWindow::connectingText))
            places.insert(box, boxPlace(box));
        return false;
    }
};

} // namespace

// Every tab's "Connecting..." box opens where the boxes its pages show later open,
// centred over the main window that holds the tab, and the failure text stays there.
void TestMainWindow::connectingBoxOpensWhereTheTabsBoxesDo()
{
    ConnectingBoxes connectingBoxes;
    MainWindow w;
    QVector<int> rows;
    for (int i = 0; i <= simSpecs().size(); ++i)
        rows << i;
    connectRowsWhenShown(rows);
    QCOMPARE(w.startUp(), 0);
    // Once the tabs are there, while the connect tasks run: every box on screen (a meter
    // that answered at once may already be reading its settings).
    QStringList seen;
    int connecting = 0;
    retryUntilDone(QStringLiteral("the four tabs"), [&w, &seen, &connecting] {
        auto *view = w.findChild<QTabWidget *>(QStringLiteral("view_tab"));
        if (!view || view->count() < 4)
            return false;
        for (int i = 0; i < view->count(); ++i) {
            auto *box = view->widget(i)->findChild<QDialog *>();
            if (!box || !box->isVisible())
                continue;
            const QString text = box->findChild<QLabel *>(QStringLiteral("msg_label"))->text();
            connecting += text == QLatin1String(ViewWindow::connectingText);
            seen << QStringLiteral("tab %1 \"%2\" at %3").arg(i).arg(text, boxPlace(box));
        }
        return true;
    });
    QCOMPARE(w.finishStartUp(), 0);
    for (const QString &place : qAsConst(connectingBoxes.places)) {
        ++connecting;
        seen << QStringLiteral("a box shown \"%1\" at %2").arg(QLatin1String(ViewWindow::connectingText), place);
    }
    QVERIFY2(connecting > 0, qPrintable(QStringLiteral("no tab was seen connecting: ") + seen.join(", ")));

    // Where a connected tab's page shows its box.
    QTabWidget *view = w.findChild<QTabWidget *>(QStringLiteral("view_tab"));
    view->setCurrentIndex(0);
    auto *connected = qobject_cast<ViewWindow *>(view->widget(0));
    QVERIFY(connected && connected->isConnected());
    connected->showMsg(QStringLiteral("Nothing need to be updated!"));
    auto *later = connected->findChild<QDialog *>();
    QVERIFY(later && later->isVisible());
    const QString place = boxPlace(later);
    later->hide();
    for (const QString &box : qAsConst(seen))
        QVERIFY2(box.endsWith(QStringLiteral(" at ") + place),
                 qPrintable(box + QStringLiteral(", later boxes at ") + place));

    // The tab whose connect failed keeps its box there.
    auto *failed = qobject_cast<ViewWindow *>(view->widget(view->count() - 1));
    auto *box = failed->findChild<QDialog *>();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("msg_label"))->text(),
             QString::fromLatin1(ViewWindow::connectFailedText));
    QCOMPARE(boxPlace(box), place);
}

void TestMainWindow::connectFailureShownWhateverBecameOfTheBox_data()
{
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("box left open") << false;
    QTest::newRow("box closed with OK while connecting") << true;
}

// A meter that takes the connection and never answers: when the connect gives up, the
// tab says so in its box, also when the user pressed OK on "Connecting..." meanwhile,
// and the tab stands as it does when the box stayed.
void TestMainWindow::connectFailureShownWhateverBecameOfTheBox()
{
    QFETCH(bool, dismissed);
    const QString listPath = folder->filePath(QStringLiteral("settings.json"));
    const QByteArray listBefore = fileBytes(listPath);
    QVERIFY(!listBefore.isEmpty());
    const std::shared_ptr<void> restore(
        nullptr, [this, listBefore](void *) { folder->writeFile(QStringLiteral("settings.json"), listBefore); });
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.5"))));
    QVERIFY(folder->writeFile(
        QStringLiteral("settings.json"),
        "[\n"
            + deviceJson(QStringLiteral("Silent"), "VANTRELMV4", QStringLiteral("127.0.0.5"), silent.serverPort(), 2000)
            + "\n]\n"));
    MainWindow w;
    connectRowsWhenShown({0});
    QString seenWhileConnecting;
    retryUntilDone(QStringLiteral("the tab's box while it connects"), [&w, dismissed, &seenWhileConnecting] {
        auto *view = w.findChild<QTabWidget *>(QStringLiteral("view_tab"));
        auto *box = view && view->count() == 1 ? view->widget(0)->findChild<QDialog *>() : nullptr;
        if (!box || !box->isVisible())
            return false;
        seenWhileConnecting = box->findChild<QLabel *>(QStringLiteral("msg_label"))->text();
        if (dismissed)
            box->findChild<QDialogButtonBox *>(QStringLiteral("button_box"))->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    QCOMPARE(w.startUp(), 0);
    QCOMPARE(w.finishStartUp(), 0);
    QCOMPARE(seenWhileConnecting, QString::fromLatin1(ViewWindow::connectingText));

    QTabWidget *view = w.findChild<QTabWidget *>(QStringLiteral("view_tab"));
    QCOMPARE(view->count(), 1);
    QCOMPARE(view->tabText(0), QStringLiteral("127.0.0.5:()"));
    auto *page = qobject_cast<ViewWindow *>(view->widget(0));
    QVERIFY(page && page->isInitialized() && !page->isConnected());
    QCOMPARE(page->isBusy(), 0);
    auto *box = page->findChild<QDialog *>();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("msg_label"))->text(),
             QString::fromLatin1(ViewWindow::connectFailedText));
    for (const char *tree : {"reading_tree", "setting_tree"}) {
        auto *t = page->findChild<QTreeView *>(QString::fromLatin1(tree));
        QVERIFY(t && t->model() == nullptr);
    }
}

void TestMainWindow::updateActionOpensFirmwareWindow()
{
    // Opened from a main window low on the screen, the update window still opens wholly
    // inside the screen's available area; so does the main window itself.
    const QRect area = window->screen()->availableGeometry();
    QVERIFY(area.contains(window->frameGeometry()));
    const QPoint mainAt = window->pos();
    window->move(area.left(), area.bottom() - 100);
    window->findChild<QAction *>(QStringLiteral("update_action"))->trigger();
    MeterUpdateWindow *update = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *u = qobject_cast<MeterUpdateWindow *>(w); u && u->isVisible())
            update = u;
    }
    QVERIFY(update);
    QVERIFY(QTest::qWaitForWindowExposed(update));
    QVERIFY(area.contains(update->frameGeometry()));
    window->move(mainAt);
    // The port list holds the working folder's COM link.
    auto *ports = update->findChild<QTableWidget *>(QStringLiteral("com_table"));
    QVERIFY(ports);
    QVERIFY(ports->rowCount() >= 1);
    update->close();
}

void TestMainWindow::readResultInStatusBar()
{
    QVERIFY(window);
    RequestWorker *worker = window->requestWorker();
    const SortString key(QStringLiteral("127.0.0.1"));
    // No periodic read may write into the status bar meanwhile.
    for (int i = 0; i < tabs()->count(); ++i)
        qobject_cast<ViewWindow *>(tabs()->widget(i))->stopPeriodicRead();
    // Let any read the meter window started itself end first.
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
    // And the text it left, if any, go when its time is over.
    QTRY_VERIFY_WITH_TIMEOUT(status()->currentMessage().isEmpty(), 20000);

    worker->modbusPageReadStart(key, {PageReadInfo{0xF000, 2, 3}}, {});
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), QStringLiteral("Current Page Read Success!"), 5000);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(green));
    QElapsedTimer shown;
    shown.start();
    QTRY_VERIFY_WITH_TIMEOUT(status()->currentMessage().isEmpty(), 4000);
    QVERIFY2(shown.elapsed() > 1500, qPrintable(QString::number(shown.elapsed())));

    // The meter answers this block with an exception.
    QVERIFY(meters.at(1)->exceptionOn(3, 0x0100));
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
    worker->modbusPageReadStart(key, {PageReadInfo{0x0100, 2, 3}}, {});
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), QStringLiteral("Current Page Read Failed!"), 5000);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));
    QVERIFY(meters.at(1)->clearFaults());
    // The failure stands until the meter's next read succeeds, which replaces it at once.
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
    worker->modbusPageReadStart(key, {PageReadInfo{0x0100, 2, 3}}, {});
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), QStringLiteral("Current Page Read Success!"), 5000);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(green));
}

void TestMainWindow::resultTexts_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("ret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("success");
    QTest::newRow("read") << 0 << 0 << "Current Page Read Success!" << true;
    QTest::newRow("data log") << 1 << 1 << "Current Page Read Data Log Failed!" << false;
    QTest::newRow("event log") << 2 << 0 << "Current Page Read Event Log Success!" << true;
    QTest::newRow("dual") << 3 << 0 << "Current Page Read Dual Source Log Success!" << true;
    QTest::newRow("update") << 4 << 0 << "Current Page Update Success!" << true;
    QTest::newRow("clear ret 2") << 5 << 2 << "Current Page Clear Failed!" << false;
    QTest::newRow("set time") << 6 << 0 << "Current Page Set Time Success!" << true;
    QTest::newRow("export failed") << 7 << 1 << "Current Page Save Export File Failed!" << false;
    QTest::newRow("unknown operation") << 9 << 0 << "Current PageSuccess!" << true;
}

void TestMainWindow::resultTexts()
{
    QFETCH(int, operation);
    QFETCH(int, ret);
    QFETCH(bool, success);
    // The texts of the rows before stand their time first: a failure keeps successes back, a
    // write's result too, and one that a failure cut short comes back after it.
    QTRY_VERIFY_WITH_TIMEOUT(status()->currentMessage().isEmpty()
                                 || status()->currentMessage() == QLatin1String("Current Page Read Success!"),
                             20000);
    // A key without a meter window: only the status text.
    window->viewWorkerOperation(ViewOperation(operation), SortString(QStringLiteral("Com99")), ret);
    QTEST(status()->currentMessage(), "text");
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(success ? green : red));
}

void TestMainWindow::textStandsBeforeTheReread_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("ret");
    QTest::addColumn<QString>("text");
    QTest::newRow("update success") << int(ViewUpdate) << 0 << "Current Page Update Success!";
    QTest::newRow("failed save") << int(ViewSaveExportFile) << 1 << "Current Page Save Export File Failed!";
}

void TestMainWindow::textStandsBeforeTheReread()
{
    QFETCH(int, operation);
    QFETCH(int, ret);
    QFETCH(QString, text);
    const SortString key(QStringLiteral("Com99")); // no meter window: only the status texts
    const char *style = ret == 0 ? green : red;
    QElapsedTimer shown;
    shown.start();
    window->viewWorkerOperation(ViewOperation(operation), key, ret);
    window->viewWorkerOperation(ViewRead, key, 0); // the page's (periodic) read, at once
    QCOMPARE(status()->currentMessage(), text);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(style));
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), QStringLiteral("Current Page Read Success!"), 10000);
    QVERIFY2(shown.elapsed() >= MainWindow::statusMessageMs, qPrintable(QString::number(shown.elapsed())));
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(green));

    // A failure is not held back; a success of its own kind answers it at once.
    window->viewWorkerOperation(ViewOperation(operation), key, ret);
    window->viewWorkerOperation(ViewRead, key, 1);
    QCOMPARE(status()->currentMessage(), QStringLiteral("Current Page Read Failed!"));
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));
    window->viewWorkerOperation(ViewRead, key, 0);
    QCOMPARE(status()->currentMessage(), QStringLiteral("Current Page Read Success!"));
}

// A meter that stops answering fails one read after another, each after its time-out: the
// status bar says so all along, not for two seconds a failure, and then again once it
// reads, at once.
void TestMainWindow::silentMeterKeepsItsFailureShown()
{
    const QString failed = QStringLiteral("Current Page Read Failed!");
    const SortString key(QStringLiteral("127.0.0.1"));
    readOnlyFirstMeter();
    SimulatedMeter *meter = meters.at(1).get(); // 127.0.0.1
    QSignalSpy results(window->requestWorker(), &RequestWorker::viewOperationFinished);
    QStringList changes; // every text the bar took after the first failure, but that failure
    bool failing = false;
    QElapsedTimer sinceFailure;
    connect(status(), &QStatusBar::messageChanged, this, [&](const QString &text) {
        if (failing && (text != failed || status()->styleSheet() != QLatin1String(red)))
            changes.append(QStringLiteral("%1 ms: \"%2\"").arg(sinceFailure.elapsed()).arg(text));
        if (text == failed && !failing) {
            failing = true;
            sinceFailure.start();
        }
    });
    const std::shared_ptr<void> disconnect(nullptr, [this](void *) { status()->disconnect(this); });
    const std::shared_ptr<void> answer(nullptr, [meter](void *) { meter->clearFaults(); });
    QVERIFY(meter->delayOn(3000)); // every reply after the time-out (1000 ms)
    const auto readsFailed = [&] {
        int n = 0;
        for (const QList<QVariant> &r : qAsConst(results)) {
            if (r.at(0).value<ViewOperation>() == ViewRead && r.at(1).value<SortString>() == key
                && r.at(2).toInt() != 0)
                ++n;
        }
        return n;
    };
    // Three failed reads: the time between them is longer than a text's two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(readsFailed() >= 3, 60000);
    QVERIFY(failing);
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QStringLiteral("; "))));
    QCOMPARE(status()->currentMessage(), failed);

    QVERIFY(meter->clearFaults());
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), QStringLiteral("Current Page Read Success!"), 30000);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(green));
}

// A TCP meter that has stopped answering, its read failure standing: pages clicked while
// their reads' first replies are awaited end those reads, which show nothing; the failure
// stands all along and nothing else comes into the bar.
void TestMainWindow::leftReadsOfSilentMeterChangeNothingShown()
{
    const SortString key(QStringLiteral("127.0.0.3")); // OvriDC EV
    const QString failed = QStringLiteral("Current Page Read Failed!");
    SimulatedMeter *meter = meters.at(0).get();
    ViewWindow *meterWindow = this->meterWindow(key);
    QVERIFY(meterWindow);
    tabs()->setCurrentWidget(meterWindow);
    const std::shared_ptr<void> back(nullptr, [this, meterWindow](void *) {
        meterWindow->stopPeriodicRead();
        tabs()->setCurrentIndex(0);
    });
    QVERIFY(readOnly({{key, QStringLiteral("System Status")}}));
    QSignalSpy results(window->requestWorker(), &RequestWorker::viewOperationFinished);
    QVERIFY(meter->delayOn(3000)); // every reply after the time-out (1000 ms)
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), failed, 20000);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));

    QStringList changes; // every text the bar took from the first click on
    connect(status(), &QStatusBar::messageChanged, this, [&](const QString &text) { changes << text; });
    const std::shared_ptr<void> disconnect(nullptr, [this](void *) { status()->disconnect(this); });
    // Each click comes as soon as the read it leaves has sent its first request.
    const auto firstBlock = [&](const QString &page) {
        return meterWindow->pageOrganizer()->getPageInfo(page).readBlocks.value(0).startAddress;
    };
    const auto clickOnceAsked = [&](int since, int address, const QString &page) {
        QElapsedTimer waited;
        waited.start();
        const auto asked = [&] {
            const QVector<SimRequest> sent = meter->requestsSince(since);
            return std::any_of(sent.begin(), sent.end(), [&](const SimRequest &r) { return r.address == address; });
        };
        while (!asked() && waited.elapsed() < 20000)
            QTest::qWait(5);
        meterWindow->generatePage(page);
    };
    const int before = results.size();
    const auto readResults = [&] {
        QStringList seen;
        for (int i = before; i < results.size(); ++i) {
            if (results.at(i).at(1).value<SortString>() == key)
                seen << QString::number(results.at(i).at(2).toInt());
        }
        return seen;
    };
    // A round whose clicks a busy machine held past the time-out left no read unanswered
    // (each read failed first): it is clicked again.
    for (int round = 0; round < 3 && !readResults().contains(QString::number(TaskResult::ended)); ++round) {
        // (Max/Min's first request may go out inside the click that opens it: the requests
        // are looked at from before the first click.)
        const int mark = meter->requests().size();
        const int sent = results.size();
        // The first click leaves the periodic read, the second Max/Min's first read.
        clickOnceAsked(mark, firstBlock(QStringLiteral("System Status")), QStringLiteral("Max/Min"));
        clickOnceAsked(mark, firstBlock(QStringLiteral("Max/Min")), QStringLiteral("System Status"));
        // The page read last fails with its time-out.
        QTRY_VERIFY_WITH_TIMEOUT(results.size() >= sent + 3, 20000);
    }
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QStringLiteral("; "))));
    QVERIFY2(readResults().contains(QString::number(TaskResult::ended)), qPrintable(readResults().join(' ')));
    QCOMPARE(status()->currentMessage(), failed);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));

    // The meter answers again: its next read answers the failure.
    QVERIFY(meter->clearFaults());
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), QStringLiteral("Current Page Read Success!"), 20000);
}

// Two meters read periodically, the one whose tab is not shown failing every scan: its
// failure names it and stands, coming back after the texts that follow it; the shown
// meter's update result waits for the failure's time and is not dropped by the failures
// that come meanwhile. Over the failing meter's own tab the texts are its own, unnamed, and
// the other meter's reads show nothing.
void TestMainWindow::otherMetersTextsNameItAndWritesStand()
{
    const SortString keyA(QStringLiteral("127.0.0.1")), keyB(QStringLiteral("127.0.0.2"));
    const QString aFailed = QStringLiteral("127.0.0.1: Current Page Read Failed!");
    const QString updated = QStringLiteral("Current Page Update Success!");
    const QString page = QStringLiteral("Real-Time Metering");
    SimulatedMeter *meterA = meters.at(1).get();
    tabs()->setCurrentWidget(meterWindow(keyB));
    const std::shared_ptr<void> back(nullptr, [this, keyA, keyB](void *) {
        meterWindow(keyA)->stopPeriodicRead();
        meterWindow(keyB)->stopPeriodicRead();
        tabs()->setCurrentIndex(0);
    });
    QVERIFY(readOnly({{keyA, page}, {keyB, page}}));
    QSignalSpy results(window->requestWorker(), &RequestWorker::viewOperationFinished);
    QVector<QPair<qint64, QString>> shown; // every text the bar took, and when
    QElapsedTimer clock;
    clock.start();
    connect(status(), &QStatusBar::messageChanged, this, [&](const QString &text) {
        shown.append({clock.elapsed(), text});
    });
    const std::shared_ptr<void> disconnect(nullptr, [this](void *) { status()->disconnect(this); });
    QVERIFY(meterA->exceptionOn(0, -1)); // every read of A fails at once

    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), aFailed, 20000);
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));
    window->viewWorkerOperation(ViewUpdate, keyB, 0);
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), updated, 10000);
    const int updatedAt = shown.size() - 1;
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), aFailed, 20000);
    // The update's result stood its whole time; A's failure then came back.
    int nextAt = updatedAt + 1;
    while (nextAt < shown.size() && shown.at(nextAt).second == updated)
        ++nextAt;
    QVERIFY(nextAt < shown.size());
    const qint64 stood = shown.at(nextAt).first - shown.at(updatedAt).first;
    QVERIFY2(stood >= MainWindow::statusMessageMs - 20, qPrintable(QString::number(stood)));
    for (const auto &text : qAsConst(shown))
        QVERIFY2(text.second != QLatin1String("Current Page Read Failed!"), qPrintable(text.second));

    // A's tab: its failure is its own; B's reads say nothing there.
    tabs()->setCurrentWidget(meterWindow(keyA));
    QTRY_COMPARE_WITH_TIMEOUT(status()->currentMessage(), QStringLiteral("Current Page Read Failed!"), 10000);
    const int switchedAt = shown.size();
    const int resultsAt = results.size();
    const auto readsOfB = [&] {
        int n = 0;
        for (int i = resultsAt; i < results.size(); ++i) {
            if (results.at(i).at(1).value<SortString>() == keyB && results.at(i).at(2).toInt() == 0)
                ++n;
        }
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readsOfB() >= 2, 20000);
    for (int i = switchedAt; i < shown.size(); ++i)
        QVERIFY2(shown.at(i).second == QLatin1String("Current Page Read Failed!"), qPrintable(shown.at(i).second));
    QCOMPARE(status()->currentMessage(), QStringLiteral("Current Page Read Failed!"));
}

void TestMainWindow::independentWiringLabel_data()
{
    QTest::addColumn<int>("independentOff");
    QTest::addColumn<QString>("text");
    QTest::newRow("on") << 0 << "Independent Wiring : <font color=\"#3CB371\">ON</font>";
    QTest::newRow("off") << 1 << "Independent Wiring : <font color=\"#DC143C\">OFF</font>";
    QTest::newRow("other") << 2 << "Independent Wiring : ";
}

void TestMainWindow::independentWiringLabel()
{
    QFETCH(int, independentOff);
    MeterMode mode;
    mode.independentOff = independentOff;
    auto *meterWindow = tabs()->widget(0);
    QVERIFY(QMetaObject::invokeMethod(meterWindow, "meterModeSig", Q_ARG(SortString, SortString("127.0.0.1")),
                                      Q_ARG(MeterMode, mode)));
    const auto labels = status()->findChildren<QLabel *>(QStringLiteral("independentLabel"));
    QCOMPARE(labels.size(), 1);
    QTEST(labels.first()->text(), "text");
    QCOMPARE(labels.first()->textFormat(), Qt::RichText);
}

void TestMainWindow::meterWindowWarning()
{
    const SortString key(QStringLiteral("127.0.0.3"));
    auto *meterWindow = window->findChild<ViewWindow *>(key + QStringLiteral("_window"));
    QVERIFY(meterWindow);
    const int shownBefore = tabs()->currentIndex();
    const std::shared_ptr<void> back(nullptr, [&](void *) { tabs()->setCurrentIndex(shownBefore); });
    tabs()->setCurrentWidget(meterWindow);
    emit meterWindow->statusMsgSig(key, QStringLiteral("Page Is Busy!"));
    QCOMPARE(status()->currentMessage(), QStringLiteral("Page Is Busy!"));
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));
    // Over another meter's tab it names its meter.
    tabs()->setCurrentIndex(0);
    QCOMPARE(status()->currentMessage(), QStringLiteral("127.0.0.3: Page Is Busy!"));
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));
}

void TestMainWindow::questionHoldsTheWholeProgram_data()
{
    // tab: the meter window that asks; page, item, button: the button pressed there (item
    // empty: the page's own); writes: what its Yes writes; slowRead: the question waits for
    // a page read that takes 1.5 s; input: what the user does while the window waits.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("slowRead");
    QTest::addColumn<QString>("input");
    const QString update = QStringLiteral("Are you sure you want to update?");
    for (const char *input : {"other tab", "menu bar", "main window close", "update window"}) {
        QTest::newRow(qPrintable(QStringLiteral("data-log update, %1").arg(QLatin1String(input))))
            << 0 << QStringLiteral("Data Log 1") << QString() << QStringLiteral("updateButton") << update << 2 << false
            << QString::fromLatin1(input);
    }
    QTest::newRow("clear during a slow read, other tab")
        << 2 << QStringLiteral("Real-Time Metering") << QStringLiteral("DEMAND_CLEAR") << QStringLiteral("clearButton")
        << QStringLiteral("Are you sure you want to clear?") << 1 << true << QStringLiteral("other tab");
}

// While a meter window's action stands between the press and its question ("Clearing...",
// the wait for a running read), the whole program takes no input: a click on another
// meter's tab, on the menu bar or on the open update window's Connect, and the window
// system's close of the main window, all take nothing (the close is asked once the question
// is answered). The question is asked over the page it writes, and its Yes writes that
// meter alone.
void TestMainWindow::questionHoldsTheWholeProgram()
{
    QFETCH(int, tab);
    QFETCH(QString, page);
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(int, writes);
    QFETCH(bool, slowRead);
    QFETCH(QString, input);
    window->show();
    for (int i = 0; i < tabs()->count(); ++i)
        qobject_cast<ViewWindow *>(tabs()->widget(i))->stopPeriodicRead();
    const int otherTab = tab == 1 ? 0 : 1;
    const int askingSpec = simIndexOfTab(tab), otherSpec = simIndexOfTab(otherTab);
    QVERIFY(askingSpec >= 0 && otherSpec >= 0);
    SimulatedMeter *asking = meters.at(std::size_t(askingSpec)).get();
    SimulatedMeter *other = meters.at(std::size_t(otherSpec)).get();
    auto *meterWindow = qobject_cast<ViewWindow *>(tabs()->widget(tab));
    tabs()->setCurrentIndex(tab);
    meterWindow->generatePage(page);
    QTRY_VERIFY_WITH_TIMEOUT(!window->requestWorker()->isAnyTaskBusy() && meterWindow->isBusy() == 0, 20000);
    QCOMPARE(meterWindow->currentPageName(), page);
    QWidget *container = item.isEmpty() ? meterWindow->pageWidget()
                                        : meterWindow->pageWidget()->findChild<QWidget *>(
                                            QString::number(RegisterKeys::id(simSpecs().at(askingSpec).family, item)));
    QVERIFY(container);
    auto *pressed = container->findChild<QPushButton *>(button);
    QVERIFY(pressed);
    if (page.startsWith(QLatin1String("Data Log")))
        chooseSelectionRows(meterWindow->pageWidget(), 1, {0});

    MeterUpdateWindow *update = nullptr;
    QLabel *updateStatus = nullptr;
    QString updateStatusBefore;
    if (input == QLatin1String("update window")) {
        update = shownUpdateWindow();
        QVERIFY(update);
        updateStatus = update->findChild<QLabel *>(QStringLiteral("status_label"));
        QVERIFY(updateStatus);
        updateStatusBefore = updateStatus->text();
        // Connect without a file says so, when it takes the click.
        QVERIFY(!updateStatusBefore.contains(QLatin1String("Please Select Firmware Update File!")));
    }
    const std::shared_ptr<void> closeUpdate(nullptr, [&](void *) {
        if (update)
            update->close();
    });
    if (slowRead) {
        QVERIFY(asking->delayOn(1500, 3));
        const int reads = asking->requests().size();
        meterWindow->startPeriodicRead();
        QTRY_VERIFY_WITH_TIMEOUT(!asking->requestsSince(reads).isEmpty(), 20000);
    }
    const int askingMark = asking->requests().size(), otherMark = other->requests().size();

    const HeldRound round = pressWhileHeld(pressed, meterWindow, question, input, otherTab, update, slowRead);
    QVERIFY(round.sent);
    QVERIFY2(!round.popupOpened, "a menu opened");
    QVERIFY2(!round.exitAsked && !round.closeTaken, "the main window took its close");
    if (input == QLatin1String("main window close")) {
        // The close the window system asked for while the program held its input is not
        // lost: it is asked once the question has been answered.
        bool exitAsked = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            if (auto *exit = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                exitAsked = true;
                exit->button(QMessageBox::No)->click();
            }
        });
        answer.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(exitAsked, 20000);
    }
    if (updateStatus)
        QCOMPARE(updateStatus->text(), updateStatusBefore);
    QCOMPARE(round.tabWhenAsked, tab);
    QCOMPARE(round.pageWhenAsked, page);
    QTRY_COMPARE_WITH_TIMEOUT(asking->writesSince(askingMark).size(), writes, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->requestWorker()->isAnyTaskBusy(), 20000);
    QCOMPARE(other->writesSince(otherMark).size(), 0);
    meterWindow->stopPeriodicRead();
    tabs()->setCurrentIndex(0);
}

TestMainWindow::HeldRound TestMainWindow::pressWhileHeld(QPushButton *pressed, ViewWindow *meterWindow,
                                                         const QString &question, const QString &input, int otherTab,
                                                         MeterUpdateWindow *update, bool slowRead)
{
    HeldRound round;
    bool &sent = round.sent;
    auto sendInput = [&] { sendHeldInput(input, otherTab, update, &round.popupOpened, &round.closeTaken); };
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *exit = qobject_cast<QMessageBox *>(modal)) {
            round.exitAsked = true;
            exit->button(QMessageBox::No)->click();
            return;
        }
        auto *box = qobject_cast<ViewMsgBox *>(modal);
        const QLabel *label = box ? box->findChild<QLabel *>(QStringLiteral("msg_label")) : nullptr;
        if (!sent) {
            const ViewMsgBox *notice = meterWindow->messageBox();
            const bool noticeStands = notice && notice->isVisible()
                && notice->findChild<QLabel *>(QStringLiteral("msg_label"))->text() == QLatin1String("Clearing...");
            if (noticeStands || (slowRead && !box)) {
                sent = true;
                // Apart from this poll, which answers a question the input may bring.
                QTimer::singleShot(0, &user, sendInput);
            }
        } else if (box && label && label->text() == question && box->takesInput()) {
            user.stop();
            round.tabWhenAsked = tabs()->currentIndex();
            round.pageWhenAsked = qobject_cast<ViewWindow *>(tabs()->currentWidget())->currentPageName();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        }
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { qFatal("the button's action never ended"); });
    limit.start(120000);
    pressed->click();
    limit.stop();
    user.stop();
    return round;
}

int TestMainWindow::simIndexOfTab(int index)
{
    const QString name = tabs()->widget(index)->objectName();
    const QVector<SimSpec> specs = simSpecs();
    for (int i = 0; i < specs.size(); ++i) {
        if (name == QString::fromLatin1(specs.at(i).host) + QStringLiteral("_window"))
            return i;
    }
    return -1;
}

MeterUpdateWindow *TestMainWindow::shownUpdateWindow()
{
    window->findChild<QAction *>(QStringLiteral("update_action"))->trigger();
    MeterUpdateWindow *update = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *u = qobject_cast<MeterUpdateWindow *>(w); u && u->isVisible())
            update = u;
    }
    return update;
}

void TestMainWindow::sendHeldInput(const QString &input, int otherTab, MeterUpdateWindow *update, bool *popupOpened,
                                   bool *closeTaken)
{
    if (input == QLatin1String("other tab")) {
        QTabBar *bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(otherTab).center());
    } else if (input == QLatin1String("menu bar")) {
        QMenuBar *bar = window->menuBar();
        QAction *operation = window->findChild<QMenu *>(QStringLiteral("operation_menu"))->menuAction();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(operation).center());
        if (QWidget *popup = QApplication::activePopupWidget()) {
            *popupOpened = true;
            popup->close();
        }
    } else if (input == QLatin1String("main window close")) {
        // As the window system asks it (the title bar's close button): sendEvent would
        // make it the program's own close.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(window.get(), &close);
        *closeTaken = close.isAccepted();
    } else if (input == QLatin1String("update window") && update) {
        QTest::mouseClick(update->findChild<QPushButton *>(QStringLiteral("connect_button")), Qt::LeftButton);
    }
}

void TestMainWindow::screenshot()
{
    window->viewWorkerOperation(ViewRead, SortString(QStringLiteral("127.0.0.1")), 0);
    tabs()->setCurrentIndex(0);
    QTest::qWait(100);
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(window->grab().save(dir + QStringLiteral("/main-window.png")));
    tabs()->setCurrentIndex(1);
    QTest::qWait(100);
    QVERIFY(window->grab().save(dir + QStringLiteral("/main-window-second.png")));
    tabs()->setCurrentIndex(tabs()->count() - 1);
    QTest::qWait(100);
    QVERIFY(window->grab().save(dir + QStringLiteral("/main-window-failed.png")));
    tabs()->setCurrentIndex(0);
}

void TestMainWindow::exitQuestionTexts_data()
{
    QTest::addColumn<QVector<FirmwareUpdateState>>("updates");
    QTest::addColumn<QString>("text");
    const QString question = QStringLiteral("Do you want to exit?");
    QTest::newRow("no update") << QVector<FirmwareUpdateState>() << question;
    QTest::newRow("entering the boot loader")
        << QVector<FirmwareUpdateState>{{3, FirmwareUpdateState::EnteringBootLoader, 0}}
        << QStringLiteral("A firmware update is running:\nCOM3: bringing the meter into its boot loader\n\n"
                          "Closing now leaves the meter in its boot loader without complete firmware.\n\n")
            + question;
    QTest::newRow("erasing and writing")
        << QVector<FirmwareUpdateState>{{4, FirmwareUpdateState::Erasing, 0},
                                        {12, FirmwareUpdateState::Writing, 60.75f}}
        << QStringLiteral("Firmware updates are running:\nCOM4: erasing the meter's firmware\n"
                          "COM12: writing the firmware, 60% done\n\n"
                          "Closing now leaves these meters in their boot loaders without complete firmware.\n\n")
            + question;
    QTest::newRow("waiting for its write")
        << QVector<FirmwareUpdateState>{{8, FirmwareUpdateState::AwaitingWrite, 0}}
        << QStringLiteral("A meter waits in its boot loader for its firmware write:\nCOM8: connected, not written\n\n"
                          "Closing now leaves the meter in its boot loader, where it does not meter.\n\n")
            + question;
    QTest::newRow("a failed write, an ended and a failed connect")
        << QVector<FirmwareUpdateState>{{8, FirmwareUpdateState::WriteFailed, 60.0f},
                                        {9, FirmwareUpdateState::ConnectEnded, 0},
                                        {10, FirmwareUpdateState::ConnectFailed, 0}}
        << QStringLiteral("Meters wait in their boot loaders for their firmware write:\n"
                          "COM8: write failed, the meter waits in its boot loader\n"
                          "COM9: connect ended, the meter waits in its boot loader\n"
                          "COM10: connect failed, the meter waits in its boot loader\n\n"
                          "Closing now leaves these meters in their boot loaders, where they do not meter.\n\n")
            + question;
    QTest::newRow("a connect cut off")
        << QVector<FirmwareUpdateState>{{6, FirmwareUpdateState::ConnectCut, 0}}
        << QStringLiteral("A meter waits in its boot loader for its firmware write:\n"
                          "COM6: connect cut off, the meter may wait in its boot loader\n\n"
                          "Closing now leaves the meter in its boot loader, where it does not meter.\n\n")
            + question;
    QTest::newRow("writing, two waiting")
        << QVector<FirmwareUpdateState>{{3, FirmwareUpdateState::AwaitingWrite, 0},
                                        {7, FirmwareUpdateState::Writing, 12.5f},
                                        {8, FirmwareUpdateState::AwaitingWrite, 0}}
        << QStringLiteral("A firmware update is running:\nCOM7: writing the firmware, 12% done\n\n"
                          "Closing now leaves the meter in its boot loader without complete firmware.\n\n"
                          "Meters wait in their boot loaders for their firmware write:\n"
                          "COM3: connected, not written\nCOM8: connected, not written\n\n"
                          "Closing now leaves these meters in their boot loaders, where they do not meter.\n\n")
            + question;
}

void TestMainWindow::exitQuestionTexts()
{
    QFETCH(QVector<FirmwareUpdateState>, updates);
    QTEST(MainWindow::exitQuestionText(updates), "text");
}

MeterUpdateWindow *TestMainWindow::openFirmwareUpdate(int comNum, const QString &firmware, int &row)
{
    window->findChild<QAction *>(QStringLiteral("update_action"))->trigger();
    MeterUpdateWindow *update = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *u = qobject_cast<MeterUpdateWindow *>(w); u && u->isVisible())
            update = u;
    }
    if (!update)
        return nullptr;
    auto *table = update->findChild<QTableWidget *>(QStringLiteral("com_table"));
    row = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 1) && table->item(r, 1)->text() == QStringLiteral("Com %1").arg(comNum))
            row = r;
    }
    if (row < 0)
        return update;
    qobject_cast<SelectCheckBox *>(table->cellWidget(row, 0)->layout()->itemAt(0)->widget())->setChecked(true);
    // Shared with the step, which outlives this call when no dialog opens.
    const auto refused = std::make_shared<QString>(QStringLiteral("no file dialog opened"));
    whenModalShows<QFileDialog>(
        [firmware, refused](QFileDialog *dialog) { *refused = chooseFileInDialog(dialog, firmware); });
    update->findChild<QPushButton *>(QStringLiteral("select_button"))->click();
    if (update->firmwarePath() != firmware) {
        QTest::qFail(qPrintable(QStringLiteral("the firmware file was not chosen: %1").arg(*refused)), __FILE__,
                     __LINE__);
        update->close();
        return nullptr;
    }
    return update;
}

// Closing while the firmware update window writes a meter's firmware: the question says
// what closing does to the meter and defaults to No; No lets the write end, Yes ends the
// program as it does without an update.
void TestMainWindow::exitQuestionDuringFirmwareWrite()
{
    // The shared quick profile as it is: its data frame pause is the fake boot loader's
    // time to answer, which a loaded machine needs whole.
    BootLoadersOnPorts meters(folder->portsFolder(), {7});
    QVERIFY2(meters.start(), qPrintable(meters.errorText()));
    FakeBootLoader &bootLoader = meters.at(0);
    QString firmware;
    QVERIFY(writeFirmwareFile(*folder, 24, firmware));

    int row = -1;
    MeterUpdateWindow *update = openFirmwareUpdate(7, firmware, row);
    QVERIFY(update && row >= 0);
    auto *table = update->findChild<QTableWidget *>(QStringLiteral("com_table"));
    auto *status = update->findChild<QLabel *>(QStringLiteral("status_label"));
    auto *proceed = update->findChild<QPushButton *>(QStringLiteral("proceed_button"));
    // Connect, then Proceed; the close comes while the pages are written.
    auto *connectButton = update->findChild<QPushButton *>(QStringLiteral("connect_button"));
    connectButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Connect Finished!"), 20000);
    proceed->click();
    QTRY_VERIFY_WITH_TIMEOUT(bootLoader.pages().size() >= 3, 30000);

    // Return, Escape and the No button all say No.
    const int ends = processEnds;
    QString text;
    QStringList unfit;
    whenMessageBoxShows([&](QMessageBox *box) {
        text = box->text();
        unfit = checkWidgetsFit(box);
        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
        QDir().mkpath(dir);
        box->grab().save(dir + QStringLiteral("/main-window-exit-during-update.png"));
        pressKey(box, Qt::Key_Return);
    });
    QVERIFY(!window->close());
    QVERIFY2(text.startsWith(QStringLiteral("A firmware update is running:\nCOM7: writing the firmware, ")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("% done\n\nClosing now leaves the meter in its boot loader without complete "
                                          "firmware.\n\nDo you want to exit?")),
             qPrintable(text));
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
    whenMessageBoxShows([](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
    QVERIFY(!window->close());
    answerMessageBox(QMessageBox::No);
    QVERIFY(!window->close());
    QCOMPARE(processEnds, ends);
    QVERIFY(window->isVisible());
    QVERIFY(bootLoader.count(0xF3) == 0);
    // The write went on to its end: every page, the length and the finish frame.
    QTRY_COMPARE_WITH_TIMEOUT(table->item(row, 6)->text(), QStringLiteral("Write Success!"), 60000);
    QCOMPARE(bootLoader.pages().size(), 24);
    QCOMPARE(bootLoader.lengthFrameTotal(), qint64(240 * 24));
    QCOMPARE(bootLoader.count(0xF3), 1);

    // Yes during a write ends the program at once, as it does without one.
    connectButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Connect Finished!"), 20000);
    proceed->click();
    QTRY_VERIFY_WITH_TIMEOUT(bootLoader.pages().size() >= 27, 30000);
    const CloseOutcome outcome = closeConfirmed();
    QVERIFY(outcome.elapsedMs >= 0);
    QVERIFY2(outcome.elapsedMs < 1000, qPrintable(QString::number(outcome.elapsedMs)));
    QVERIFY2(reportedWaitMs(outcome.lines) >= 0, qPrintable(outcome.lines.join(QLatin1Char('|'))));
    QCOMPARE(bootLoader.count(0xF3), 1);
    restartEventLoops();
    // The boot loader stays until the write has ended.
    QTRY_COMPARE_WITH_TIMEOUT(bootLoader.count(0xF3), 2, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Write Firmware Finished!"), 20000);
    update->close();
    window->show(); // the accepted close hid it
}

// The exit question, open while a write goes on, shows how far the write is as it goes,
// and once it has ended no longer tells of it.
void TestMainWindow::exitQuestionFollowsTheWrite()
{
    BootLoadersOnPorts meters(folder->portsFolder(), {7});
    QVERIFY2(meters.start(), qPrintable(meters.errorText()));
    FakeBootLoader &bootLoader = meters.at(0);
    QString firmware;
    QVERIFY(writeFirmwareFile(*folder, 24, firmware));
    int row = -1;
    MeterUpdateWindow *update = openFirmwareUpdate(7, firmware, row);
    QVERIFY(update && row >= 0);
    auto *table = update->findChild<QTableWidget *>(QStringLiteral("com_table"));
    auto *status = update->findChild<QLabel *>(QStringLiteral("status_label"));
    update->findChild<QPushButton *>(QStringLiteral("connect_button"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Connect Finished!"), 20000);
    update->findChild<QPushButton *>(QStringLiteral("proceed_button"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(bootLoader.pages().size() >= 2, 30000);

    const int ends = processEnds;
    // Answered once the write has ended, or after a minute whatever the question shows.
    const QRegularExpression percent(QStringLiteral("writing the firmware, (\\d+)% done"));
    QStringList texts;
    QString textAtEnd;
    bool noIsDefault = false;
    QElapsedTimer asked;
    whenMessageBoxShows([&](QMessageBox *box) {
        asked.start();
        auto *watch = new QTimer(box);
        watch->setInterval(20);
        QObject::connect(watch, &QTimer::timeout, box, [&, box, watch] {
            if (texts.isEmpty() || texts.last() != box->text())
                texts << box->text();
            const bool written = table->item(row, 6) && table->item(row, 6)->text() == QStringLiteral("Write Success!");
            if (!written && asked.elapsed() < 60000)
                return;
            watch->stop();
            // The end of a write is seen by the question within a follow-up.
            QTimer::singleShot(4 * MainWindow::exitQuestionFollowMs, box, [&, box] {
                textAtEnd = box->text();
                noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
                pressKey(box, Qt::Key_Return);
            });
        });
        watch->start();
    });
    QVERIFY(!window->close());
    QCOMPARE(processEnds, ends);
    QCOMPARE(table->item(row, 6)->text(), QStringLiteral("Write Success!"));
    QList<int> shown;
    for (const QString &text : qAsConst(texts)) {
        const QRegularExpressionMatch match = percent.match(text);
        if (match.hasMatch())
            shown << match.captured(1).toInt();
    }
    QVERIFY2(shown.size() >= 3, qPrintable(texts.join(QStringLiteral("\n----\n"))));
    QVERIFY2(std::is_sorted(shown.begin(), shown.end()), qPrintable(texts.join(QStringLiteral("\n----\n"))));
    QVERIFY2(shown.last() >= 90, qPrintable(texts.join(QStringLiteral("\n----\n"))));
    QCOMPARE(textAtEnd, QStringLiteral("Do you want to exit?"));
    QVERIFY(noIsDefault);
    QCOMPARE(bootLoader.pages().size(), 24);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Write Firmware Finished!"), 20000);
    update->close();
}

// A Connect leaves both meters in their boot loaders; COM8 is unticked and only COM7
// is written. The exit question names COM8, as it names a running write, with No as its
// default; once COM8 is written too, it asks plainly again.
void TestMainWindow::exitQuestionNamesMetersLeftInBootLoader()
{
    BootLoadersOnPorts meters(folder->portsFolder(), {7, 8});
    QVERIFY2(meters.start(), qPrintable(meters.errorText()));
    FakeBootLoader &com8 = meters.at(1);
    QString firmware;
    QVERIFY(writeFirmwareFile(*folder, 12, firmware));
    int row7 = -1;
    MeterUpdateWindow *update = openFirmwareUpdate(7, firmware, row7);
    QVERIFY(update && row7 >= 0);
    auto *table = update->findChild<QTableWidget *>(QStringLiteral("com_table"));
    auto *status = update->findChild<QLabel *>(QStringLiteral("status_label"));
    auto *proceed = update->findChild<QPushButton *>(QStringLiteral("proceed_button"));
    int row8 = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 1) && table->item(r, 1)->text() == QStringLiteral("Com 8"))
            row8 = r;
    }
    QVERIFY(row8 >= 0);
    const auto tick = [table](int row) {
        return qobject_cast<SelectCheckBox *>(table->cellWidget(row, 0)->layout()->itemAt(0)->widget());
    };
    tick(row8)->setChecked(true);
    update->findChild<QPushButton *>(QStringLiteral("connect_button"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Connect Finished!"), 30000);
    QCOMPARE(table->item(row7, 6)->text(), QStringLiteral("Matched!"));
    QCOMPARE(table->item(row8, 6)->text(), QStringLiteral("Matched!"));
    tick(row8)->setChecked(false);
    proceed->click();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Write Firmware Finished!"), 60000);
    QCOMPARE(table->item(row7, 6)->text(), QStringLiteral("Write Success!"));
    QCOMPARE(com8.count(0x02), 0);

    const int ends = processEnds;
    QString text;
    bool noIsDefault = false;
    QStringList unfit;
    whenMessageBoxShows([&](QMessageBox *box) {
        text = box->text();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        unfit = checkWidgetsFit(box);
        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
        QDir().mkpath(dir);
        box->grab().save(dir + QStringLiteral("/main-window-exit-meter-in-boot-loader.png"));
        pressKey(box, Qt::Key_Return);
    });
    QVERIFY(!window->close());
    QCOMPARE(text,
             QStringLiteral("A meter waits in its boot loader for its firmware write:\n"
                            "COM8: connected, not written\n\n"
                            "Closing now leaves the meter in its boot loader, where it does not meter.\n\n"
                            "Do you want to exit?"));
    QVERIFY(noIsDefault);
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
    QCOMPARE(processEnds, ends);

    // Written, COM8's meter leaves its boot loader: nothing is left to name.
    tick(row8)->setChecked(true);
    tick(row7)->setChecked(false);
    QVERIFY(proceed->isEnabled());
    proceed->click();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Write Firmware Finished!"), 60000);
    QCOMPARE(table->item(row8, 6)->text(), QStringLiteral("Write Success!"));
    QCOMPARE(com8.count(0xF3), 1);
    QString plain;
    answerMessageBox(QMessageBox::No, &plain);
    QVERIFY(!window->close());
    QCOMPARE(plain, QStringLiteral("Do you want to exit?"));
    QCOMPARE(processEnds, ends);
    update->close();
}

// A firmware Connect stops only the reads of the meters whose serial lines it takes: a
// Modbus TCP meter is read on through it. A Connect that cannot start (no firmware keys)
// stops nothing.
void TestMainWindow::firmwareConnectLeavesTcpMetersReading()
{
    ViewWindow *meterWindow = readOnlyFirstMeter();
    QVERIFY(meterWindow->isPeriodicReadRunning());
    QString firmware;
    QVERIFY(writeFirmwareFile(*folder, 2, firmware));
    const QString keys = folder->filePath(QStringLiteral("User/firmware.ini"));
    const QString keysAway = keys + QStringLiteral(".away");
    QVERIFY(QFile::rename(keys, keysAway));
    // The update window's Connect, as its button sends it.
    window->findChild<QAction *>(QStringLiteral("update_action"))->trigger();
    MeterUpdateWindow *update = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *u = qobject_cast<MeterUpdateWindow *>(w); u && u->isVisible())
            update = u;
    }
    QVERIFY(update);
    emit update->meterUpdateConnectStart({9}, firmware, 1);
    const bool readOnWithoutKeys = meterWindow->isPeriodicReadRunning();
    QVERIFY(QFile::rename(keysAway, keys));
    QVERIFY(readOnWithoutKeys);

    emit update->meterUpdateConnectStart({9}, firmware, 2);
    QVERIFY(meterWindow->isPeriodicReadRunning());
    QSignalSpy reads(window->requestWorker(), &RequestWorker::viewOperationFinished);
    QTRY_VERIFY_WITH_TIMEOUT(reads.count() >= 2, 20000);
    update->close();
}

void TestMainWindow::exitQuestionNo()
{
    auto *meterWindow = qobject_cast<ViewWindow *>(tabs()->widget(0));
    meterWindow->startPeriodicRead();
    const bool periodic = meterWindow->isPeriodicReadRunning();
    QString text, title;
    answerMessageBox(QMessageBox::No, &text, &title);
    QVERIFY(!window->close());
    QCOMPARE(text, QStringLiteral("Do you want to exit?"));
    QCOMPARE(title, QStringLiteral("Warning"));
    QVERIFY(window->isVisible());
    QCOMPARE(processEnds, 0);
    QCOMPARE(meterWindow->isPeriodicReadRunning(), periodic);
}

ViewWindow *TestMainWindow::readOnlyFirstMeter()
{
    window->show();
    RequestWorker *worker = window->requestWorker();
    auto *meterWindow = qobject_cast<ViewWindow *>(tabs()->widget(0));
    for (int i = 0; i < tabs()->count(); ++i)
        qobject_cast<ViewWindow *>(tabs()->widget(i))->stopPeriodicRead();
    meterWindow->generatePage(QStringLiteral("Real-Time Metering"));
    meterWindow->startPeriodicRead(); // the page may be open already, its periodic read stopped
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(meterWindow->isPeriodicReadRunning(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
    }();
    return meterWindow;
}

bool TestMainWindow::readOnly(const QVector<QPair<SortString, QString>> &pages)
{
    window->show();
    for (int i = 0; i < tabs()->count(); ++i)
        qobject_cast<ViewWindow *>(tabs()->widget(i))->stopPeriodicRead();
    for (const auto &page : pages) {
        ViewWindow *shown = meterWindow(page.first);
        if (!shown)
            return false;
        shown->generatePage(page.second);
        shown->startPeriodicRead(); // the page may be open already, its periodic read stopped
    }
    QElapsedTimer waited;
    waited.start();
    const auto running = [&] {
        for (const auto &page : pages) {
            if (!meterWindow(page.first)->isPeriodicReadRunning())
                return false;
        }
        return true;
    };
    while (!(running() && !window->requestWorker()->isAnyTaskBusy()) && waited.elapsed() < 20000)
        QTest::qWait(20);
    return running();
}

CloseOutcome TestMainWindow::closeConfirmed(const std::function<void()> &whileAsked)
{
    AppDebugLines debug;
    CloseOutcome outcome;
    const int before = processEnds;
    sinceYes.invalidate();
    whenMessageBoxShows([this, whileAsked](QMessageBox *box) {
        const auto clickYes = [this, box] {
            sinceYes.start();
            box->button(QMessageBox::Yes)->click();
        };
        if (!whileAsked) {
            clickYes();
            return;
        }
        whileAsked();
        QTimer::singleShot(100, box, clickYes);
    });
    window->close();
    outcome.elapsedMs = endedAfterYesMs;
    outcome.lines = debug.taken();
    if (processEnds != before + 1)
        outcome.elapsedMs = -1;
    // The shutdown always ends with this line, whatever it waited for.
    if (outcome.lines.isEmpty() || outcome.lines.last() != QLatin1String("Force Kill Unfinished Tasks"))
        outcome.elapsedMs = -1;
    return outcome;
}

// The results that reach the worker while the program closes are handed to no meter
// window, so a window whose read ended then waits for it: the cases below go from the
// one that needs the VantrelX window's pages most to the one that needs none.

void TestMainWindow::exitDuringLongLogReadWaitsItsBound()
{
    RequestWorker *worker = window->requestWorker();
    auto *meterWindow = qobject_cast<ViewWindow *>(tabs()->widget(0)); // 127.0.0.1, VantrelX
    SimulatedMeter *sim = meters.at(1).get();
    QVERIFY(sim->setRegisters(0x8CFD, {35})); // the event log holds 35 records
    meterWindow->generatePage(QStringLiteral("Event Log"));
    auto *combo = meterWindow->pageWidget()->findChild<QComboBox *>(QStringLiteral("readCombo"));
    auto *readButton = meterWindow->pageWidget()->findChild<QPushButton *>(QStringLiteral("readButton"));
    auto *stopButton = meterWindow->pageWidget()->findChild<QPushButton *>(QStringLiteral("stopButton"));
    QVERIFY(combo && readButton && stopButton);
    QTRY_VERIFY_WITH_TIMEOUT(combo->property("latestRecord").toInt() == 35, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy() && meterWindow->isBusy() == 0, 10000);
    combo->setCurrentIndex(2); // "Read 1000 Records" from record 1: four windows of records
    if (auto *spin = meterWindow->pageWidget()->findChild<QSpinBox *>(QStringLiteral("startNumSpin")))
        spin->setValue(1);
    QVERIFY(sim->delayOn(2000, 3, 0x8D00));

    // The close comes while the records arrive, inside the read's display, and the read
    // is then stopped so that the display ends.
    CloseOutcome outcome;
    int mark = -1;
    QTimer::singleShot(300, this, [&] {
        mark = sim->requests().size();
        outcome = closeConfirmed();
        stopButton->click();
    });
    readButton->click();
    QVERIFY(outcome.elapsedMs >= 0);
    // The display runs until it is told that the read ended, which it is not while the
    // program closes: the process is ended at the bound, with no idle line.
    QVERIFY2(outcome.elapsedMs >= MainWindow::shutdownBoundMs && outcome.elapsedMs <= MainWindow::shutdownBoundMs + 200,
             qPrintable(QString::number(outcome.elapsedMs)));
    QCOMPARE(reportedWaitMs(outcome.lines), -1);
    // The read itself went no further than the record window on the wire then.
    QVERIFY2(sim->requestsSince(mark).size() <= 1, qPrintable(describeRequests(sim->requestsSince(mark))));

    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 15000);
    QVERIFY(sim->clearFaults());
    auto *model = meterWindow->pageWidget()->findChild<QStandardItemModel *>(QStringLiteral("mainModel"));
    QVERIFY(model && model->rowCount() < 35);
}

void TestMainWindow::exitDuringPeriodicReadEndsAfterIt()
{
    window->show();
    RequestWorker *worker = window->requestWorker();
    auto *meterWindow = qobject_cast<ViewWindow *>(tabs()->widget(0));
    SimulatedMeter *sim = meters.at(1).get();
    meterWindow->generatePage(QStringLiteral("Real-Time Metering"));
    QTRY_VERIFY_WITH_TIMEOUT(meterWindow->isPeriodicReadRunning(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
    // The page's first block answers late, so each periodic read takes about 1.5 s.
    const QVector<PageReadInfo> blocks =
        meterWindow->pageOrganizer()->getPageInfo(meterWindow->currentPageName()).readBlocks;
    QVERIFY(!blocks.isEmpty());
    QVERIFY(sim->delayOn(1500, blocks.first().functionCode, blocks.first().startAddress));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isAnyTaskBusy(), 5000); // the scan timer's read runs

    const CloseOutcome outcome = closeConfirmed();
    QVERIFY(outcome.elapsedMs >= 0);
    // The wait sees the read end and ends the process then, well before its bound.
    const int waited = reportedWaitMs(outcome.lines);
    QVERIFY2(waited >= 200 && waited <= 2400, qPrintable(outcome.lines.join(QLatin1Char('|'))));
    QVERIFY2(outcome.elapsedMs < 3000, qPrintable(QString::number(outcome.elapsedMs)));
    // The read had ended when the process ended (its end is reported to the worker later).
    QVERIFY(!worker->isAnyTaskRunning());
    for (int i = 0; i < tabs()->count(); ++i)
        QVERIFY(!qobject_cast<ViewWindow *>(tabs()->widget(i))->isPeriodicReadRunning());
    QVERIFY(sim->clearFaults());
    restartEventLoops();
}

// A slow meter (0.7 s a block, three blocks a page), Yes while the page's second block is
// on the wire and the scan timer's next read waits for the meter in the worker: the block
// ends, nothing more goes out, and the process ends with the block.
void TestMainWindow::exitDuringSlowReadSendsNothingNew()
{
    RequestWorker *worker = window->requestWorker();
    ViewWindow *meterWindow = readOnlyFirstMeter();
    if (QTest::currentTestFailed())
        return;
    SimulatedMeter *sim = meters.at(1).get();
    const QString page = meterWindow->currentPageName();
    const QVector<PageReadInfo> blocks = meterWindow->pageOrganizer()->getPageInfo(page).readBlocks;
    const QVector<int> ids = meterWindow->pageOrganizer()->getPageEnumVec(page);
    QCOMPARE(blocks.size(), 3);
    const SimRequest second = blockRequests(blocks).at(1);

    QVERIFY(sim->delayOn(700));
    const int start = sim->requests().size();
    QTRY_VERIFY_WITH_TIMEOUT(!sim->requestsSince(start).isEmpty() && sim->requestsSince(start).last() == second, 10000);
    int mark = -1;
    const SortString key(QStringLiteral("127.0.0.1"));
    const CloseOutcome outcome = closeConfirmed([&] {
        mark = sim->requests().size();
        // The scan timer's next read, waiting in the worker while the question is open.
        QTimer::singleShot(0, worker, [=] { worker->modbusPageReadStart(key, blocks, ids); });
    });
    QVERIFY(outcome.elapsedMs >= 0);
    QVERIFY2(reportedWaitMs(outcome.lines) >= 0, qPrintable(outcome.lines.join(QLatin1Char('|'))));
    // Within the rest of the block's 0.7 s and one poll.
    QVERIFY2(outcome.elapsedMs <= 700 + MainWindow::shutdownPollMs + 100,
             qPrintable(QString::number(outcome.elapsedMs)));
    restartEventLoops();
    // Long enough for a page read started after Yes to reach the meter.
    QTest::qWait(1500);
    // And any read started has ended, its requests logged, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 20000);
    QCOMPARE(describeRequests(sim->requestsSince(mark)), QString());
    QVERIFY(sim->clearFaults());
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
}

// A meter that stops answering during a periodic read, and work that comes due in the GUI
// thread while the program waits (5 s of it): the process still ends within the bound.
void TestMainWindow::exitWithSilentMeterKeepsItsBound()
{
    RequestWorker *worker = window->requestWorker();
    readOnlyFirstMeter();
    if (QTest::currentTestFailed())
        return;
    SimulatedMeter *sim = meters.at(1).get();
    // Replies come after 3 s, far beyond the meter's time-out of 1 s.
    QVERIFY(sim->delayOn(3000));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isTaskRunning(SortString(QStringLiteral("127.0.0.1"))), 5000);
    bool readRunning = false;
    const CloseOutcome outcome = closeConfirmed([&] {
        readRunning = worker->isAnyTaskRunning();
        QTimer::singleShot(150, window.get(), [] { QThread::msleep(5000); });
    });
    QVERIFY(readRunning);
    QVERIFY(outcome.elapsedMs >= 0);
    QVERIFY2(outcome.elapsedMs <= MainWindow::shutdownBoundMs + 100, qPrintable(QString::number(outcome.elapsedMs)));
    restartEventLoops();
    QVERIFY(sim->clearFaults());
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 15000);
}

void TestMainWindow::exitWhenIdleEndsAtOnce()
{
    window->show();
    RequestWorker *worker = window->requestWorker();
    // Idle: no periodic read runs or is due (on a busy machine a tick may come between
    // the check and the close).
    for (int i = 0; i < tabs()->count(); ++i) {
        if (auto *meterWindow = qobject_cast<ViewWindow *>(tabs()->widget(i)))
            meterWindow->stopPeriodicRead();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
    const CloseOutcome outcome = closeConfirmed();
    QVERIFY(outcome.elapsedMs >= 0);
    QVERIFY2(outcome.elapsedMs < 1500, qPrintable(QString::number(outcome.elapsedMs)));
    QCOMPARE(outcome.lines, (QStringList{"Task Running, wait: 0ms", "Force Kill Unfinished Tasks"}));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
