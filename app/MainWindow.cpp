#include "app/MainWindow.h"

#include "app/AfterFirstPaint.h"
#include "app/AppResources.h"
#include "app/InitialWindow.h"
#include "app/StatusTextHold.h"
#include "comm/ConnectResult.h"
#include "comm/RequestWorker.h"
#include "comm/TableFileWriter.h"
#include "comm/TaskResult.h"
#include "config/AppSetting.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/FirmwareUpdateTasks.h"
#include "firmware/MeterUpdateWindow.h"
#include "firmware/UpdateWindowWiring.h"
#include "meter/FamilyDescriptor.h"
#include "meter/IniSetting.h"
#include "meter/MeterModel.h"
#include "meter/MeterRegistry.h"
#include "meter/ReturnMsg.h"
#include "platform/ProcessExit.h"
#include "widgets/WindowPlacement.h"
#include "window/FileGenerator.h"
#include "window/ViewWindow.h"
#include "window/WorkerWiring.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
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

MainWindow::MainWindow(QWidget *parent, FormBuild formBuild) : QMainWindow(parent), formBuild(formBuild)
{
    initializeAppResources();
    statusHold = new StatusTextHold(statusMessageMs, this);
    connect(statusHold, &StatusTextHold::showNow, this, &MainWindow::putStatusText);
    connect(statusHold, &StatusTextHold::cleared, this, [this] { form()->statusbar->clearMessage(); });
    if (formBuild == FormBuild::InConstructor)
        form();
}

Ui::MainWindow *MainWindow::form()
{
    if (!ui) {
        ui.reset(new Ui::MainWindow);
        ui->setupUi(this);
    }
    return ui.data();
}

void MainWindow::setVisible(bool visible)
{
    if (visible)
        form();
    QMainWindow::setVisible(visible);
}

MainWindow::~MainWindow()
{
    // The meter windows go before the worker, whose reset deletes the meters they show.
    for (ViewWindow *window : qAsConst(viewWindows)) {
        window->stopPeriodicRead();
        delete window;
    }
    viewWindows.clear();
    // The update tasks report to the update window: they end (waiting for their pool
    // tasks) before it goes.
    firmwareTasks.reset();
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

    // As with the main window's form: on the program's start, the start window's steps that are
    // not on screen are made after its first frame.
    const InitialWindow::StepBuild stepBuild = formBuild == FormBuild::AfterStartWindowShown
        ? InitialWindow::StepBuild::AfterFirstPaint
        : InitialWindow::StepBuild::InConstructor;
    initialWindow = new InitialWindow(nullptr, loadResult, stepBuild);
    connect(initialWindow, &InitialWindow::singleMeterConnectionReady, worker, &RequestWorker::connectMeterStart);
    connect(initialWindow, &InitialWindow::multipleMeterConnectionReady, worker,
            &RequestWorker::connectMultipleMeterStart);
    if (formBuild == FormBuild::AfterStartWindowShown)
        AfterFirstPaint::run(initialWindow, this, [this] { form(); });
    const bool connectionReady = initialWindow->exec();
    // Also when the start window closed before its first frame: either way the window leaves
    // startUp as complete as one built with its form in the constructor.
    form();
    return connectionReady ? 0 : 1;
}

int MainWindow::finishStartUp()
{
    if (!initialWindow || !initialWindow->result())
        return 1;
    placeInsideScreen(this, initialWindow);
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
    const Ui::MainWindow *f = form();
    const QList<QAction *> unused = {f->connect_action,        f->disconnect_action, f->add_connect_action,
                                     f->remove_connect_action, f->apply_action,      f->download_action,
                                     f->cascade_action,        f->horizontal_action, f->tabview_action,
                                     f->vertical_action,       f->manual_action,     f->about_action};
    for (QAction *action : unused)
        action->setEnabled(false);
}

void MainWindow::setupFirmwareUpdate()
{
    updateWindow = new MeterUpdateWindow(nullptr);
    firmwareTasks.reset(new FirmwareUpdateTasks);
    connect(form()->update_action, &QAction::triggered, this, &MainWindow::showUpdateWindow);
    connect(updateWindow, &MeterUpdateWindow::meterUpdateConnectStart, this, &MainWindow::startFirmwareConnect);
    connectUpdateWindowToTasks(updateWindow, firmwareTasks.get());
}

void MainWindow::showUpdateWindow()
{
    const QVector<SortString> keys = worker->meterKeys();
    const QVector<int> ports = firmwareTasks->availableComPorts();
    updateWindow->setUpdateTable(ports, keys);
    placeInsideScreen(updateWindow, this);
    updateWindow->show();
}

void MainWindow::startFirmwareConnect(QVector<int> toDoVec, QString filePath, int phase)
{
    // A Connect that cannot start says why and touches no meter: the keys and the file
    // are read before any meter's line is handed over.
    const ConnectRefusal refusal = firmwareConnectRefusal(filePath);
    if (!refusal.isEmpty()) {
        updateWindow->refuseConnect(phase, refusal.headline, refusal.reason);
        return;
    }
    // Only the meters whose lines go to the boot loader stop reading; the others (Modbus
    // TCP) keep their connections and are read on.
    for (const SortString &key : worker->serialMeterKeys()) {
        if (ViewWindow *window = viewWindows.value(key))
            window->giveLineToFirmwareUpdate();
    }
    // The meters' lines first; the window may end this Connect while that waits, and
    // the tasks then start none of its connects.
    worker->handSerialPortsToBootLoader();
    firmwareTasks->startConnects(toDoVec, filePath, phase);
}

void MainWindow::createMeterTabs()
{
    QTabWidget *tabs = form()->view_tab;
    const QVector<SortString> keys = worker->meterKeys();
    for (const SortString &key : keys) {
        auto *window = new ViewWindow(nullptr);
        window->prepare();
        window->setObjectName(key + QLatin1String(windowSuffix));
        connect(window, &ViewWindow::meterModeSig, this, &MainWindow::meterModeDisplay);
        connect(window, &ViewWindow::statusMsgSig, this, &MainWindow::showStatusWarning);
        connectViewWindowToWorker(window, worker);
        tabs->addTab(window, key);
        viewWindows.insert(key, window);
    }
    connect(worker, &RequestWorker::viewOperationFinished, this, &MainWindow::viewWorkerOperation);
    // The status bar tells of the meter whose tab is shown; another meter's texts name it.
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::followCurrentTab);
    followCurrentTab();

    // Each pass initialises every window whose connect task has ended, so a meter that
    // answers quickly gets its pages while a slower one is still connecting. The windows of
    // a pass first ask for their initial pages' reads, all of them, so that the meters read
    // side by side; then each window ends its initialisation in turn.
    bool done = false;
    while (!done) {
        done = true;
        QVector<QPair<QPointer<ViewWindow>, ConnectResult>> ready;
        int tabIndex = 0;
        for (const SortString &key : keys) {
            if (worker->isTaskRunning(key)) {
                done = false;
            } else {
                auto *window = findChild<ViewWindow *>(key + QLatin1String(windowSuffix));
                if (window && !window->isInitialized()) {
                    const ConnectResult result = worker->connectResult(key);
                    tabs->setTabText(tabIndex,
                                     key + QStringLiteral(":") + result.serialNumber + QStringLiteral("(")
                                         + result.modelDisplayName + QStringLiteral(")"));
                    const FamilyDescriptor *family = FamilyRegistry::find(result.setting.commonSetting.meterModel);
                    if (family && !family->iconPath.isEmpty())
                        tabs->setTabIcon(tabIndex, QIcon(family->iconPath));
                    window->startPreload(result);
                    ready.append({window, result});
                }
            }
            ++tabIndex;
        }
        for (const auto &window : qAsConst(ready)) {
            if (window.first)
                window.first->initialize(window.second);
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

void MainWindow::putStatusText(const QString &text, bool success)
{
    // Setting a style sheet polishes the bar again and lays out the whole main window,
    // even when the sheet is the one it has: after every read, while a page is drawn.
    const QString style = QString::fromLatin1(success ? successStyle : failureStyle);
    QStatusBar *bar = form()->statusbar;
    if (bar->styleSheet() != style)
        bar->setStyleSheet(style);
    // How long it stands is the hold's to say (a standing failure has no end).
    bar->showMessage(text);
}

void MainWindow::viewWorkerOperation(ViewOperation operation, SortString key, int ret)
{
    statusHold->show(resultText(operation, key, ret));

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
    QStatusBar *bar = form()->statusbar;
    auto *label = bar->findChild<QLabel *>(QStringLiteral("independentLabel"));
    if (!label) {
        label = new QLabel(bar);
        label->setObjectName(QStringLiteral("independentLabel"));
        bar->addPermanentWidget(label, 0);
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
    StatusTextHold::Text warning;
    warning.text = msg;
    warning.result = StatusTextHold::Result::Failure;
    warning.meter = textMeter(key);
    statusHold->show(warning);
}

StatusTextHold::Text MainWindow::resultText(ViewOperation operation, const SortString &key, int ret) const
{
    StatusTextHold::Text result;
    const TaskResult outcome(ret);
    result.text = QStringLiteral("Current Page") + operationText(operation)
        + (outcome.isSuccess() ? QStringLiteral("Success!") : QStringLiteral("Failed!"));
    result.result = outcome.isEnded() ? StatusTextHold::Result::Ended
        : outcome.isSuccess()         ? StatusTextHold::Result::Success
                                      : StatusTextHold::Result::Failure;
    result.kind = key + QLatin1Char('/') + QString::number(int(operation));
    // A write's result stands its whole time, before the re-read's text follows it; a
    // failed page read stands until a read of that meter succeeds, so that a meter that
    // has stopped answering keeps saying so between its time-outs.
    if (operation == ViewUpdate || operation == ViewClear || operation == ViewSetTime)
        result.stand = StatusTextHold::Stand::Held;
    else if (operation == ViewRead && ret != 0)
        result.stand = StatusTextHold::Stand::UntilSuccess;
    result.meter = textMeter(key);
    // Another meter's page read says nothing of the page shown; its failure does, naming it.
    result.shownElsewhere = !(operation == ViewRead && ret == 0);
    return result;
}

QString MainWindow::textMeter(const SortString &key) const
{
    // A result for a key without a meter window shows only its text.
    return viewWindows.contains(key) ? QString(key) : QString();
}

void MainWindow::followCurrentTab()
{
    auto *shown = qobject_cast<ViewWindow *>(form()->view_tab->currentWidget());
    statusHold->setCurrentMeter(shown ? QString(viewWindows.key(shown)) : QString());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    form();
    // A close request that comes while an earlier one shuts the program down asks nothing.
    if (closing || !confirmExit()) {
        event->ignore();
        return;
    }
    // Reached only where the process ending is replaced (tests): the window stays usable.
    if (worker)
        worker->setShuttingDown(false);
    closing = false;
    event->accept();
}

QVector<FirmwareUpdateState> MainWindow::firmwareLeftUnfinished() const
{
    if (!firmwareTasks)
        return {};
    return firmwareTasks->updatesInProgress() + firmwareTasks->portsAwaitingWrite();
}

bool MainWindow::confirmExit()
{
    const QVector<FirmwareUpdateState> updates = firmwareLeftUnfinished();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), exitQuestionText(updates),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Leaving a meter in its boot loader takes a deliberate Yes: Return and Escape say No.
    const auto defaultToNo = [&box] {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    };
    if (!updates.isEmpty())
        defaultToNo();
    // The updates go on while the question waits: it tells how far they are, not how far
    // they were when it opened.
    QTimer follow;
    follow.setInterval(exitQuestionFollowMs);
    connect(&follow, &QTimer::timeout, &box, [this, &box, defaultToNo] {
        const QVector<FirmwareUpdateState> now = firmwareLeftUnfinished();
        const QString text = exitQuestionText(now);
        if (box.text() != text)
            box.setText(text);
        if (!now.isEmpty() && box.defaultButton() != box.button(QMessageBox::No))
            defaultToNo();
    });
    follow.start();
    // Yes takes effect where it is clicked. The question may be open inside a request's wait
    // for its meter, which would start its request before the question could return.
    connect(&box, &QMessageBox::buttonClicked, this, [this, &box, &follow](QAbstractButton *button) {
        if (box.standardButton(button) != QMessageBox::Yes)
            return;
        follow.stop();
        box.hide();
        shutDown();
    });
    box.exec();
    return box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

namespace {

// What a port's firmware update is doing, or where it left the meter.
QString updateStageText(const FirmwareUpdateState &update)
{
    switch (update.stage) {
    case FirmwareUpdateState::EnteringBootLoader:
        return QStringLiteral("bringing the meter into its boot loader");
    case FirmwareUpdateState::Erasing:
        return QStringLiteral("erasing the meter's firmware");
    case FirmwareUpdateState::Writing:
        return QStringLiteral("writing the firmware, %1% done").arg(qBound(0, int(update.progress), 100));
    case FirmwareUpdateState::AwaitingWrite:
        return QStringLiteral("connected, not written");
    case FirmwareUpdateState::ConnectEnded:
        return QStringLiteral("connect ended, the meter waits in its boot loader");
    case FirmwareUpdateState::ConnectFailed:
        return QStringLiteral("connect failed, the meter waits in its boot loader");
    case FirmwareUpdateState::WriteFailed:
        return QStringLiteral("write failed, the meter waits in its boot loader");
    case FirmwareUpdateState::ConnectCut:
        return QStringLiteral("connect cut off, the meter may wait in its boot loader");
    }
    return QString();
}

// One part of the exit question: its heading and what closing leaves, for one port and
// for several.
struct ExitQuestionPart
{
    QString heading;
    QString headingOfSeveral;
    QString leaves;
    QString leavesOfSeveral;
};

// A part's lines: its heading, a line per port, and what closing leaves.
QStringList exitQuestionLines(const ExitQuestionPart &part, const QVector<FirmwareUpdateState> &ports)
{
    const bool one = ports.size() == 1;
    QStringList lines{one ? part.heading : part.headingOfSeveral};
    for (const FirmwareUpdateState &port : ports)
        lines << QStringLiteral("COM%1: %2").arg(port.comNum).arg(updateStageText(port));
    lines << QString() << (one ? part.leaves : part.leavesOfSeveral);
    return lines;
}

// The updates under way, by what each port's task is doing.
const ExitQuestionPart runningUpdates{
    QStringLiteral("A firmware update is running:"), QStringLiteral("Firmware updates are running:"),
    QStringLiteral("Closing now leaves the meter in its boot loader without complete firmware."),
    QStringLiteral("Closing now leaves these meters in their boot loaders without complete firmware.")};

// The meters that the update left in their boot loaders and no write has taken.
const ExitQuestionPart metersLeftWaiting{
    QStringLiteral("A meter waits in its boot loader for its firmware write:"),
    QStringLiteral("Meters wait in their boot loaders for their firmware write:"),
    QStringLiteral("Closing now leaves the meter in its boot loader, where it does not meter."),
    QStringLiteral("Closing now leaves these meters in their boot loaders, where they do not meter.")};

} // namespace

QString MainWindow::exitQuestionText(const QVector<FirmwareUpdateState> &updates)
{
    QVector<FirmwareUpdateState> running;
    QVector<FirmwareUpdateState> awaiting;
    for (const FirmwareUpdateState &update : updates)
        (update.leftInBootLoader() ? awaiting : running).append(update);
    QStringList lines;
    if (!running.isEmpty())
        lines << exitQuestionLines(runningUpdates, running) << QString();
    if (!awaiting.isEmpty())
        lines << exitQuestionLines(metersLeftWaiting, awaiting) << QString();
    lines << QStringLiteral("Do you want to exit?");
    return lines.join(QLatin1Char('\n'));
}

void MainWindow::shutDown()
{
    QElapsedTimer sinceYes;
    sinceYes.start();
    closing = true;
    if (worker)
        worker->setShuttingDown(true);
    for (ViewWindow *window : qAsConst(viewWindows))
        window->stopPeriodicRead();

    const qint64 waitedMs = waitUntilIdle(sinceYes);
    if (waitedMs >= 0) {
        QCoreApplication::exit(0);
        qCDebug(lcApp).noquote().nospace() << "Task Running, wait: " << waitedMs << "ms";
    }
    qCDebug(lcApp).noquote() << "Force Kill Unfinished Tasks";
    ProcessExit::endOwnProcess();
}

bool MainWindow::isAnyWorkBusy() const
{
    bool busy = false;
    for (ViewWindow *window : qAsConst(viewWindows)) {
        if (window->isBusy() != 0)
            busy = true;
    }
    return busy || (worker && worker->isAnyTaskRunning());
}

qint64 MainWindow::waitUntilIdle(const QElapsedTimer &sinceYes) const
{
    // The wait handles no event, so nothing an event would start (a request that waited
    // for its meter, a page's next step, a firmware result) runs inside it and stretches
    // it; the meter tasks' ends are seen on their futures. The GUI thread sleeps between
    // the polls.
    for (;;) {
        const qint64 elapsed = sinceYes.elapsed();
        if (!isAnyWorkBusy())
            return elapsed;
        if (elapsed >= shutdownBoundMs)
            return -1;
        QThread::msleep(ulong(qMin<qint64>(shutdownPollMs, shutdownBoundMs - elapsed)));
    }
}
