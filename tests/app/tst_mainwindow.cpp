#include "app/AppStyle.h"
#include "app/InitialWindow.h"
#include "app/MainWindow.h"
#include "comm/RequestWorker.h"
#include "config/AppSetting.h"
#include "firmware/MeterUpdateWindow.h"
#include "pages/CommonOrganizer.h"
#include "platform/ProcessExit.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "window/ViewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

const char *const green = "QStatusBar{color:rgb(60,179,113)}";
const char *const red = "QStatusBar{color:rgb(220,20,60)}";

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

QByteArray deviceJson(const QString &name, const char *model, const QString &ip, int port)
{
    return QStringLiteral(R"({"connectWay": "MODBUS_TCP", "model": "%1", "name": "%2",
      "modbusCommonSetting": {"scanRate": 2000, "timeout": 1000},
      "modbusRTUSetting": {"baudRate": 9600, "comNum": 1, "parity": "NONE1", "slaveAddress": 1},
      "modbusTCPSetting": {"ipAddress": "%3", "portNum": %4, "unitId": 1}})")
        .arg(QString::fromLatin1(model), name, ip)
        .arg(port)
        .toUtf8();
}

// Answers the next modal message box with the given button, once it is open.
void answerMessageBox(QMessageBox::StandardButton button, QString *seenText = nullptr, QString *seenTitle = nullptr)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, *attempt);
            return;
        }
        if (seenText)
            *seenText = box->text();
        if (seenTitle)
            *seenTitle = box->windowTitle();
        box->button(button)->click();
    };
    QTimer::singleShot(20, *attempt);
}

InitialWindow *findStartWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *start = qobject_cast<InitialWindow *>(w); start && start->isVisible())
            return start;
    }
    return nullptr;
}

// Acts on the start window as a user does, once it is shown (it runs in its own loop).
void whenStartWindowShows(const std::function<void(InitialWindow *)> &act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [=] {
        InitialWindow *start = findStartWindow();
        if (!start) {
            QTimer::singleShot(20, *attempt);
            return;
        }
        act(start);
    };
    QTimer::singleShot(20, *attempt);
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

// The shutdown ends with QCoreApplication::exit, after which every event loop returns at
// once, as the program ends then. Entering the application's loop once lets them run again.
void restartEventLoops()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// The lines the shell writes to the debug output ("qv.app") while it lives.
class AppDebugLines
{
public:
    AppDebugLines()
    {
        lines().clear();
        previous() = qInstallMessageHandler(&AppDebugLines::take);
    }
    ~AppDebugLines() { qInstallMessageHandler(previous()); }
    QStringList taken() const { return lines(); }

private:
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "qv.app") == 0)
            lines() << message;
        if (previous())
            previous()(type, context, message);
    }
};

// How a confirmed close went: the time from the request to the end of the close, and the
// shell's debug lines meanwhile.
struct CloseOutcome
{
    qint64 elapsedMs = -1;
    QStringList lines;
};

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

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void formAsDesigned();
    void connectWithoutDevicesOpensNoTab();
    void proceedConnectsOneMeter();
    void timeoutOfZeroOrLessTakesTheDefault_data();
    void timeoutOfZeroOrLessTakesTheDefault();
    void sharedAddressDeviceIsNamed();
    void connectsMetersInKeyOrder();
    void updateActionOpensFirmwareWindow();
    void readResultInStatusBar();
    void resultTexts_data();
    void resultTexts();
    void independentWiringLabel_data();
    void independentWiringLabel();
    void meterWindowWarning();
    void screenshot();
    void exitQuestionNo();
    void exitDuringLongLogReadWaitsItsBound();
    void exitDuringPeriodicReadEndsAfterIt();
    void exitWhenIdleEndsAtOnce();

private:
    // Asks the main window to close, answers the exit question Yes and waits for the end.
    CloseOutcome closeConfirmed();

    QTabWidget *tabs() { return window->findChild<QTabWidget *>(QStringLiteral("view_tab")); }
    QStatusBar *status() { return window->statusBar(); }

    std::unique_ptr<TestWorkFolder> folder;
    std::vector<std::unique_ptr<SimulatedMeter>> meters;
    std::unique_ptr<MainWindow> window;
    int processEnds = 0;
};

void TestMainWindow::initTestCase()
{
    applyApplicationStyle();
    ProcessExit::setHandler([this] { ++processEnds; });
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

void TestMainWindow::sharedAddressDeviceIsNamed()
{
    MainWindow w;
    connectRowsWhenShown({1, 4}); // "Meter 1" (127.0.0.1) and "Behind Gateway"
    QCOMPARE(w.startUp(), 0);
    QString title, text;
    QStringList unfit;
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [&, attempt] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, *attempt);
            return;
        }
        title = box->windowTitle();
        text = box->text();
        unfit = checkWidgetsFit(box);
        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
        QDir().mkpath(dir);
        box->grab().save(dir + QStringLiteral("/main-window-skipped-device.png"));
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(20, *attempt);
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

void TestMainWindow::connectsMetersInKeyOrder()
{
    window = std::make_unique<MainWindow>();
    QVector<int> rows;
    for (int i = 0; i <= simSpecs().size(); ++i)
        rows << i;
    connectRowsWhenShown(rows);
    QCOMPARE(window->startUp(), 0);
    QCOMPARE(window->finishStartUp(), 0);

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

void TestMainWindow::updateActionOpensFirmwareWindow()
{
    window->findChild<QAction *>(QStringLiteral("update_action"))->trigger();
    MeterUpdateWindow *update = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *u = qobject_cast<MeterUpdateWindow *>(w); u && u->isVisible())
            update = u;
    }
    QVERIFY(update);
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
    QTest::qWait(2100);
    QVERIFY(status()->currentMessage().isEmpty());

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
    // A key without a meter window: only the status text.
    window->viewWorkerOperation(ViewOperation(operation), SortString(QStringLiteral("Com99")), ret);
    QTEST(status()->currentMessage(), "text");
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(success ? green : red));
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
    auto *meterWindow = qobject_cast<ViewWindow *>(tabs()->widget(1));
    emit meterWindow->statusMsgSig(SortString(QStringLiteral("127.0.0.3")), QStringLiteral("Page Is Busy!"));
    QCOMPARE(status()->currentMessage(), QStringLiteral("Page Is Busy!"));
    QCOMPARE(status()->styleSheet(), QString::fromLatin1(red));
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

CloseOutcome TestMainWindow::closeConfirmed()
{
    AppDebugLines debug;
    CloseOutcome outcome;
    const int before = processEnds;
    answerMessageBox(QMessageBox::Yes);
    QElapsedTimer timer;
    timer.start();
    window->close();
    outcome.elapsedMs = timer.elapsed();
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
    QTimer::singleShot(300, this, [&] {
        outcome = closeConfirmed();
        stopButton->click();
    });
    readButton->click();
    QVERIFY(outcome.elapsedMs >= 0);
    // The read outlasts the wait: the process is ended at the bound, with no idle line.
    QVERIFY2(outcome.elapsedMs >= 4200 && outcome.elapsedMs < 7000, qPrintable(QString::number(outcome.elapsedMs)));
    QCOMPARE(reportedWaitMs(outcome.lines), -1);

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
    QVERIFY(!worker->isAnyTaskBusy());
    for (int i = 0; i < tabs()->count(); ++i)
        QVERIFY(!qobject_cast<ViewWindow *>(tabs()->widget(i))->isPeriodicReadRunning());
    QVERIFY(sim->clearFaults());
    restartEventLoops();
}

void TestMainWindow::exitWhenIdleEndsAtOnce()
{
    window->show();
    RequestWorker *worker = window->requestWorker();
    QTRY_VERIFY_WITH_TIMEOUT(!worker->isAnyTaskBusy(), 10000);
    const CloseOutcome outcome = closeConfirmed();
    QVERIFY(outcome.elapsedMs >= 0);
    QVERIFY2(outcome.elapsedMs < 1500, qPrintable(QString::number(outcome.elapsedMs)));
    QCOMPARE(outcome.lines, (QStringList{"Task Running, wait: 0ms", "Force Kill Unfinished Tasks"}));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
