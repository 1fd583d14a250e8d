#include "app/MainWindow.h"

#include "app/AppResources.h"
#include "app/InitialWindow.h"
#include "comm/ConnectResult.h"
#include "comm/RequestWorker.h"
#include "comm/TableFileWriter.h"
#include "config/AppSetting.h"
#include "firmware/MeterUpdateWindow.h"
#include "meter/FamilyDescriptor.h"
#include "meter/IniSetting.h"
#include "meter/MeterModel.h"
#include "meter/MeterRegistry.h"
#include "meter/ReturnMsg.h"
#include "platform/ProcessExit.h"
#include "window/FileGenerator.h"
#include "window/ViewWindow.h"
#include "window/WorkerWiring.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "ui_MainWindow.h"
#include "app/AppLogging.h"

namespace {
const char *const successStyle = "QStatusBar{color:rgb(60,179,113)}";
const char *const failureStyle = "QStatusBar{color:rgb(220,20,60)}";
const char *const windowSuffix = "_window";

QString operationText(ViewOperation operation)
{
    switch (operation) {
    case ViewRead:
        return QStringLiteral(" Read ");
    case ViewReadDataLog:
        return QStringLiteral(" Read Data Log ");
    case ViewReadEventLog:
        return QStringLiteral(" Read Event Log ");
    case ViewReadDualSourceLog:
        return QStringLiteral(" Read Dual Source Log ");
    case ViewUpdate:
        return QStringLiteral(" Update ");
    case ViewClear:
        return QStringLiteral(" Clear ");
    case ViewSetTime:
        return QStringLiteral(" Set Time ");
    case ViewSaveExportFile:
        return QStringLiteral(" Save Export File ");
    }
    return QString();
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    initializeAppResources();
    ui->setupUi(this);
}

MainWindow::~MainWindow()
{
    // The meter windows go before the worker, whose reset deletes the meters they show.
    for (ViewWindow *window : qAsConst(viewWindows)) {
        window->stopPeriodicRead();
        delete window;
    }
    viewWindows.clear();
    delete worker;
    // These live as long as the program; a program that ends through main releases them.
    delete initialWindow;
    delete updateWindow;
}

int MainWindow::startUp()
{
    qRegisterMetaType<MeterModel>("MeterModel");
    qRegisterMetaType<MeterModel>("MeterModel&");
    qRegisterMetaType<ReturnMsg>("ReturnMsg");
    qRegisterMetaType<ReturnMsg>("ReturnMsg&");
    qRegisterMetaType<ModbusRTUSetting>("ModbusRTUSetting");
    qRegisterMetaType<ModbusRTUSetting>("ModbusRTUSetting&");
    qRegisterMetaType<ModbusTCPSetting>("ModbusTCPSetting");
    qRegisterMetaType<ModbusTCPSetting>("ModbusTCPSetting&");

    worker = new RequestWorker;
    // Every meter the worker connects gets the meter window's CSV writer.
    RequestWorker::setTableFileWriter(tableFileWriterFor<FileGenerator>());
    viewWindows.clear();
    const ReturnMsg loadResult = AppSetting::instance()->initialize();
    MeterRegistry::instance()->initialize();

    initialWindow = new InitialWindow(nullptr, loadResult);
    connect(initialWindow, &InitialWindow::singleMeterConnectionReady, worker, &RequestWorker::connectMeterStart);
    connect(initialWindow, &InitialWindow::multipleMeterConnectionReady, worker,
            &RequestWorker::connectMultipleMeterStart);
    return initialWindow->exec() ? 0 : 1;
}

int MainWindow::finishStartUp()
{
    if (!initialWindow || !initialWindow->result())
        return 1;
    show();
    disableUnusedActions();
    setupFirmwareUpdate();
    createMeterTabs();
    reportSkippedDevices();
    return 0;
}

QString MainWindow::skippedDevicesText(const QVector<SkippedDevice> &devices)
{
    QStringList lines;
    for (const SkippedDevice &device : devices) {
        lines << QStringLiteral("Device \"%1\" was not connected: device \"%2\" already uses %3.")
                     .arg(device.name, device.keptName, device.address);
    }
    if (lines.isEmpty())
        return QString();
    lines << QStringLiteral("Of several devices with the same address only the first one is connected.");
    return lines.join(QLatin1Char('\n'));
}

void MainWindow::reportSkippedDevices()
{
    const QString text = skippedDevicesText(worker->skippedDevices());
    if (!text.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Warning"), text);
}

void MainWindow::disableUnusedActions()
{
    const QList<QAction *> unused = {ui->connect_action,        ui->disconnect_action, ui->add_connect_action,
                                     ui->remove_connect_action, ui->apply_action,      ui->download_action,
                                     ui->cascade_action,        ui->horizontal_action, ui->tabview_action,
                                     ui->vertical_action,       ui->manual_action,     ui->about_action};
    for (QAction *action : unused)
        action->setEnabled(false);
}

void MainWindow::setupFirmwareUpdate()
{
    updateWindow = new MeterUpdateWindow(nullptr);
    connect(ui->update_action, &QAction::triggered, this, &MainWindow::showUpdateWindow);
    connect(updateWindow, &MeterUpdateWindow::meterUpdateConnectStart, this, &MainWindow::startFirmwareConnect);
    connect(worker, &RequestWorker::meterUpdateConnectFinished, updateWindow, &MeterUpdateWindow::showConnectResult,
            Qt::QueuedConnection);
    connect(updateWindow, &MeterUpdateWindow::meterUpdateWriteStart, worker, &RequestWorker::bootFirmwareWriteStart);
    connect(worker, &RequestWorker::meterWriteFinished, updateWindow, &MeterUpdateWindow::showWriteResult);
    connect(worker, &RequestWorker::sendBinInfo, updateWindow, &MeterUpdateWindow::setBinInfo, Qt::QueuedConnection);
    connect(worker, &RequestWorker::sendDeviceInfo, updateWindow, &MeterUpdateWindow::setDeviceInfo,
            Qt::QueuedConnection);
    connect(worker, &RequestWorker::sendUpdateStatus, updateWindow, &MeterUpdateWindow::showUpdateStatus,
            Qt::QueuedConnection);
}

void MainWindow::showUpdateWindow()
{
    const QVector<SortString> keys = worker->meterKeys();
    const QVector<int> ports = worker->scanComPorts();
    updateWindow->setUpdateTable(ports, keys);
    updateWindow->show();
}

void MainWindow::startFirmwareConnect(QVector<int> toDoVec, QString filePath)
{
    for (ViewWindow *window : qAsConst(viewWindows))
        window->stopPeriodicRead();
    worker->bootFirmwareConnectStart(toDoVec, filePath);
}

void MainWindow::createMeterTabs()
{
    const QVector<SortString> keys = worker->meterKeys();
    for (const SortString &key : keys) {
        auto *window = new ViewWindow(nullptr);
        window->prepare();
        window->setObjectName(key + QLatin1String(windowSuffix));
        connect(window, &ViewWindow::meterModeSig, this, &MainWindow::meterModeDisplay);
        connect(window, &ViewWindow::statusMsgSig, this, &MainWindow::showStatusWarning);
        connectViewWindowToWorker(window, worker);
        ui->view_tab->addTab(window, key);
        viewWindows.insert(key, window);
    }
    connect(worker, &RequestWorker::viewOperationFinished, this, &MainWindow::viewWorkerOperation);

    // Each pass initialises every window whose connect task has ended, so a meter that
    // answers quickly gets its pages while a slower one is still connecting.
    bool done = false;
    while (!done) {
        done = true;
        int tabIndex = 0;
        for (const SortString &key : keys) {
            if (worker->isTaskRunning(key)) {
                done = false;
            } else {
                auto *window = findChild<ViewWindow *>(key + QLatin1String(windowSuffix));
                if (window && !window->isInitialized()) {
                    const ConnectResult result = worker->connectResult(key);
                    ui->view_tab->setTabText(tabIndex,
                                             key + QStringLiteral(":") + result.serialNumber + QStringLiteral("(")
                                                 + result.modelDisplayName + QStringLiteral(")"));
                    const FamilyDescriptor *family = FamilyRegistry::find(result.setting.commonSetting.meterModel);
                    if (family && !family->iconPath.isEmpty())
                        ui->view_tab->setTabIcon(tabIndex, QIcon(family->iconPath));
                    window->initialize(result);
                }
            }
            ++tabIndex;
        }
        waitMs(startUpPollMs);
    }
}

void MainWindow::waitMs(const int &ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MainWindow::showStatusText(const QString &text, bool success)
{
    // Setting a style sheet polishes the bar again and lays out the whole main window,
    // even when the sheet is the one it has: after every read, while a page is drawn.
    const QString style = QString::fromLatin1(success ? successStyle : failureStyle);
    if (ui->statusbar->styleSheet() != style)
        ui->statusbar->setStyleSheet(style);
    ui->statusbar->showMessage(text, statusMessageMs);
}

void MainWindow::viewWorkerOperation(ViewOperation operation, SortString key, int ret)
{
    showStatusText(QStringLiteral("Current Page") + operationText(operation)
                       + (ret == 0 ? QStringLiteral("Success!") : QStringLiteral("Failed!")),
                   ret == 0);

    // Once the user has chosen to exit, a result only ends its task: a page that took it
    // would start its next read or rebuild itself while the program closes.
    if (closing)
        return;
    if (auto *window = findChild<ViewWindow *>(key + QLatin1String(windowSuffix)))
        showWorkerResult(window, operation, ret);
}

void MainWindow::meterModeDisplay(SortString key, MeterMode meterMode)
{
    Q_UNUSED(key); // the label shows the mode a meter window reported last
    auto *label = ui->statusbar->findChild<QLabel *>(QStringLiteral("independentLabel"));
    if (!label) {
        label = new QLabel(ui->statusbar);
        label->setObjectName(QStringLiteral("independentLabel"));
        ui->statusbar->addPermanentWidget(label, 0);
    }
    QString text = QStringLiteral("Independent Wiring : ");
    if (meterMode.independentOff == 0)
        text += QStringLiteral("<font color=\"#3CB371\">ON</font>");
    else if (meterMode.independentOff == 1)
        text += QStringLiteral("<font color=\"#DC143C\">OFF</font>");
    label->setTextFormat(Qt::RichText);
    label->setText(text);
}

void MainWindow::showStatusWarning(SortString key, QString msg)
{
    Q_UNUSED(key);
    showStatusText(msg, false);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The shutdown's wait lets events through: a second close request must not ask again.
    if (closing) {
        event->ignore();
        return;
    }
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, QStringLiteral("Warning"), QStringLiteral("Do you want to exit?"), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    closing = true;
    for (ViewWindow *window : qAsConst(viewWindows))
        window->stopPeriodicRead();

    const int busyPolls = busyPollsBeforeIdle();
    if (busyPolls >= 0) {
        QCoreApplication::exit(0);
        qCDebug(lcApp).noquote().nospace() << "Task Running, wait: " << busyPolls * shutdownPollMs << "ms";
    }
    qCDebug(lcApp).noquote() << "Force Kill Unfinished Tasks";
    ProcessExit::endOwnProcess();
    // Reached only where the process ending is replaced (tests): the window stays usable.
    closing = false;
    event->accept();
}

bool MainWindow::isAnyWorkBusy() const
{
    bool busy = false;
    for (ViewWindow *window : qAsConst(viewWindows)) {
        if (window->isBusy() != 0)
            busy = true;
    }
    return busy || (worker && worker->isAnyTaskBusy());
}

int MainWindow::busyPollsBeforeIdle()
{
    for (int i = 0; i < shutdownPolls; ++i) {
        if (!isAnyWorkBusy())
            return i;
        // A task's end reaches the worker as an event of this thread: a plain sleep here
        // would keep its meter busy to the end of the wait. User input stays queued, so
        // nothing new is asked for while the program closes.
        QEventLoop loop;
        QTimer::singleShot(shutdownPollMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return -1;
}
