// The meter window's life: its form, texts and templates, its page trees kept to the meter's
// mode, and its initial pages read before the first page opens. Opening and reading a page
// are in ViewWindowPageCycle.cpp, the page buttons' actions in ViewWindowActions.cpp.
#include "window/ViewWindow.h"

#include "ui_ViewWindow.h"

#include "comm/MeterActivity.h"
#include "comm/RequestWorker.h"
#include "comm/TaskResult.h"
#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "templates/ReadingBarChartTemplate.h"
#include "templates/ReadingDataLogTemplate.h"
#include "templates/ReadingDualTemplate.h"
#include "templates/ReadingEventTemplate.h"
#include "templates/ReadingNumberTemplate.h"
#include "templates/ReadingPolarChartTemplate.h"
#include "templates/ReadingTableTemplate.h"
#include "templates/SettingDataLogTemplate.h"
#include "templates/SettingParaTemplate.h"
#include "templates/SettingTableTemplate.h"
#include "templates/SettingTemplate.h"
#include "view/NotReadItems.h"
#include "view/ViewUpdater.h"
#include "widgets/ViewMsgBox.h"
#include "window/WindowLogging.h"

#include <QDebug>
#include <QEventLoop>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

const char *const ViewWindow::connectingText = "Connecting...";
const char *const ViewWindow::connectFailedText =
    "Connection Failed! Please Check Connection Settings and Restart Application!";
const char *const ViewWindow::readingSettingsText = "Reading Settings...";
const char *const ViewWindow::independentWarningText =
    "Independent Wiring Mode is On! Readings on this page may be incorrect! Please go to Independent Wirng Mode Page!";
const char *const ViewWindow::notReadText =
    "This page has not been read from the meter! Please open it again and update after a successful read!";
const char *const ViewWindow::invalidWriteAllText =
    "The parameter list read from the meter is incomplete! Please open the page again before updating!";
const char *const ViewWindow::waitingForReadText = "Waiting for the page read to end...";
const char *const ViewWindow::lineHandedOverText =
    "This Meter's Serial Line Went to the Firmware Update! Please Restart Application to Connect It Again!";

namespace {

const QString realTimeMetering = QStringLiteral("Real-Time Metering");
const QString independentSetting = QStringLiteral("Independent Wiring");
const QString independentReading = QStringLiteral("Independent Wiring Reading");

} // namespace

ViewWindow::ViewWindow(QWidget *parent) : QWidget(parent), ui(new Ui::ViewWindow)
{
    qRegisterMetaType<MeterMode>("MeterMode");
    qRegisterMetaType<SortString>("SortString");
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
}

ViewWindow::~ViewWindow()
{
    stopPeriodicRead();
    emit pageLeftSig(deviceKey);
    // The pages are children of the page area; the templates only build them.
    qDeleteAll(templates);
    templates.clear();
    organizer.reset();
}

void ViewWindow::prepare()
{
    pageArea = ui->scrollAreaWidgetContents;
    if (!msgBox)
        msgBox = new ViewMsgBox(this);
    msgBox->setText(QString::fromLatin1(connectingText));
    msgBox->show();
    tick = 0;
    viewState = 0;
}

CommonOrganizer *ViewWindow::createOrganizer(int family, const QString &firmwareVersion)
{
    const FamilyDescriptor *descriptor = FamilyRegistry::find(family);
    if (descriptor && descriptor->createOrganizer)
        return descriptor->createOrganizer(firmwareVersion);
    // A family whose page model is not built in yet: empty trees, nothing to open.
    qCDebug(lcWindow) << "No page model for meter family" << family;
    return new CommonOrganizer(nullptr);
}

void ViewWindow::appendMenuEntry(QStandardItemModel *treeModel, int row, const QString &title,
                                 const QVector<QString> &pages)
{
    auto *item = new QStandardItem(title);
    item->setEditable(false);
    for (const QString &page : pages) {
        auto *child = new QStandardItem(page);
        child->setEditable(false);
        item->appendRow(child);
    }
    if (row < 0 || row > treeModel->rowCount())
        treeModel->appendRow(item);
    else
        treeModel->insertRow(row, item);
}

void ViewWindow::startPreload(const ConnectResult &result)
{
    if (preloadStarted)
        return;
    preloadStarted = true;
    if (!pageArea || !msgBox)
        prepare();
    const QString name = objectName();
    const int underscore = name.indexOf(QLatin1Char('_'));
    deviceKey = SortString(underscore < 0 ? name : name.left(underscore));

    readingModel = new QStandardItemModel(0, 1, this);
    settingModel = new QStandardItemModel(0, 1, this);

    if (result.result != 0) {
        connected = false;
        msgBox->setText(QString::fromLatin1(connectFailedText));
        // The user may have closed "Connecting..." while the meter kept silent: the failure
        // is shown all the same, where the box opens.
        msgBox->show();
        return;
    }

    msgBox->setText(QString::fromLatin1(readingSettingsText));
    model = result.setting.commonSetting.meterModel;
    serialNumber = result.serialNumber;
    connected = true;
    timerId = 0;
    firstReadPending = pageBuilt = preloadDone = false;
    scanRate = result.setting.modbusCommonSetting.scanRate;

    createTemplates();
    updater = new ViewUpdater(this, pageArea, model);
    connect(updater, &ViewUpdater::sendMsg, this, &ViewWindow::showMsg);

    organizer.reset(createOrganizer(model, result.firmwareVersion));

    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    const ModelInfo modelInfo = meter ? meter->modelInfo() : ModelInfo();
    if (meter)
        updater->setRegisterMap(meter->registerMap());
    for (const NavigationEntry &entry : organizer->getMenuList(modelInfo)) {
        if (entry.category == QLatin1String("Setting"))
            appendMenuEntry(settingModel, -1, entry.title, entry.pages);
        else if (entry.category == QLatin1String("Reading"))
            appendMenuEntry(readingModel, -1, entry.title, entry.pages);
    }
    ui->setting_tree->setModel(settingModel);
    ui->reading_tree->setModel(readingModel);
    ui->setting_tree->setHeaderHidden(true);
    ui->reading_tree->setHeaderHidden(true);
    connect(ui->reading_tree, &QTreeView::clicked, this, &ViewWindow::itemSelected);
    connect(ui->setting_tree, &QTreeView::clicked, this, &ViewWindow::itemSelected);

    requestPreloadReads();
}

int ViewWindow::initialize(const ConnectResult &result)
{
    startPreload(result);
    if (!connected) {
        initialized = true;
        return 0;
    }
    finishPreload();
    preloadDone = true;

    const MeterMode mode = updater->meterMode();
    emit meterModeSig(deviceKey, mode);
    applyMeterMode(mode.independentUnsupported, mode.independentOff);

    msgBox->hide();
    generatePage(realTimeMetering, false);
    initialized = true;
    return 0;
}

void ViewWindow::createTemplates()
{
    auto *setting = new SettingTemplate(nullptr);
    // A large setting page builds its sections out of sight when the user can first
    // reach them; one built after the page's read is filled and tracked as the rest was.
    setting->setOutOfSightDeferred(true);
    connect(setting, &SettingTemplate::sectionBuilt, this, [this](QWidget *section, const QVector<int> &ids) {
        // As the rest of the page: what the meter did not send shows as not read.
        NotReadItems::mark(section);
        if (!pageReadOk || !updater)
            return; // the page's first read fills it with the rest
        const ItemInfoMap map = updater->itemInfoMap();
        QVector<ModbusValuePair> values;
        for (int id : ids)
            values.append(ModbusValuePair(id, map.value(id).readValue));
        updater->updatePage(currentPage, values, currentKind, section);
        if (!firstReadPending)
            updater->trackPage(values, currentKind, section);
    });
    templates.insert(PageKind::Setting, setting);
    templates.insert(PageKind::SettingTable, new SettingTableTemplate(nullptr));
    templates.insert(PageKind::SettingPara, new SettingParaTemplate(nullptr));
    templates.insert(PageKind::SettingDataLog, new SettingDataLogTemplate(nullptr));
    templates.insert(PageKind::ReadingDataLog, new ReadingDataLogTemplate(nullptr));
    templates.insert(PageKind::ReadingEvent, new ReadingEventTemplate(nullptr));
    templates.insert(PageKind::ReadingDual, new ReadingDualTemplate(nullptr));
    templates.insert(PageKind::ReadingNumber, new ReadingNumberTemplate(nullptr));
    templates.insert(PageKind::ReadingBarChart, new ReadingBarChartTemplate(nullptr));
    templates.insert(PageKind::ReadingPolarChart, new ReadingPolarChartTemplate(nullptr));
    templates.insert(PageKind::ReadingTable, new ReadingTableTemplate(nullptr));
    currentPage.clear();
    currentKind = 0;
}

bool ViewWindow::preloadNeedsWidgets(const QString &pageName, int kind)
{
    // A data-log setting page's logged parameters come from its selection tree, which its
    // values fill (see refreshRestrictionValues); every other page gives the watched
    // registers' values alone.
    return kind == PageKind::SettingDataLog && pageName.contains(QLatin1String("Data Log"));
}

void ViewWindow::requestPreloadReads()
{
    // The initial pages' reads are all asked for at once: the meter reads them one after
    // another as fast as its link allows, beside the other meters, while the GUI thread
    // is free for the other windows.
    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    const ModelInfo modelInfo = meter ? meter->modelInfo() : ModelInfo();
    for (const QString &page : organizer->getInitialPageList(modelInfo)) {
        preloadPending.append(page);
        emit pageReadSig(deviceKey, organizer->getPageInfo(page).readBlocks, organizer->getPageEnumVec(page));
    }
}

void ViewWindow::takePreloadResult(int ret)
{
    const QString page = preloadPending.takeFirst();
    if (!TaskResult(ret).isSuccess())
        return; // failed, or dropped: its registers stay unread, as a failed read leaves them
    if (preloadNeedsWidgets(page, organizer->getPageInfo(page).pageKind)) {
        preloadBuilt.append(page);
        return;
    }
    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    if (meter)
        refreshRestrictionValues(meter->valuesOf(organizer->getPageEnumVec(page)));
}

void ViewWindow::finishPreload()
{
    // Ends as the last initial page's result is handled: every request is reported, ended or
    // dropped. A window without a worker has nothing to wait for.
    waitWhile([this] { return worker && !preloadPending.isEmpty(); });
    preloadPending.clear();
    // The pages that need their widgets for what they give are built out of sight from the
    // values read, one after the other.
    pageArea->setVisible(false);
    for (const QString &page : qAsConst(preloadBuilt)) {
        applyTemplate(0);
        currentPage = page;
        currentKind = organizer->getPageInfo(page).pageKind;
        applyTemplate(1);
        QVector<ModbusValuePair> values;
        fillFromCache(values);
        updater->updatePage(currentPage, values, currentKind, pageArea);
        refreshRestrictionValues(values);
    }
    preloadBuilt.clear();
}

void ViewWindow::applyMeterMode(const int &independentUnsupported, const int &independentOff)
{
    if (!readingModel || !settingModel)
        return;
    auto removeFirst = [](QStandardItemModel *treeModel, const QString &title) {
        for (int r = 0; r < treeModel->rowCount(); ++r) {
            if (treeModel->item(r)->text() == title) {
                treeModel->removeRow(r);
                return;
            }
        }
    };
    if (independentUnsupported == 1) {
        removeFirst(settingModel, independentSetting);
        removeFirst(readingModel, independentReading);
    } else if (independentOff == 1) {
        removeFirst(readingModel, independentReading);
    } else {
        bool present = false;
        for (int r = 0; r < readingModel->rowCount(); ++r)
            present = present || readingModel->item(r)->text() == independentReading;
        if (!present && organizer) {
            Meter *meter = MeterRegistry::instance()->meter(deviceKey);
            const ModelInfo modelInfo = meter ? meter->modelInfo() : ModelInfo();
            for (const NavigationEntry &entry : organizer->getMenuList(modelInfo)) {
                if (entry.title == independentReading) {
                    appendMenuEntry(readingModel, qMin(1, readingModel->rowCount()), entry.title, entry.pages);
                    break;
                }
            }
        }
    }
    ui->reading_tree->update();
}

void ViewWindow::showMsg(QString msg)
{
    if (!msgBox)
        return;
    msgBox->setText(msg);
    msgBox->show();
}

void ViewWindow::setRequestWorker(RequestWorker *requestWorker) { worker = requestWorker; }

const MeterActivity *ViewWindow::meterActivity() const { return worker ? worker->activity(deviceKey) : nullptr; }

bool ViewWindow::meterIdle() const
{
    const MeterActivity *activity = meterActivity();
    return !activity || activity->isIdle();
}

bool ViewWindow::pageReadOutstanding() const
{
    const MeterActivity *activity = meterActivity();
    return activity && activity->holds({ViewRead, ViewSetTime, ViewClear, ViewUpdate});
}

void ViewWindow::waitWhile(const std::function<bool()> &waiting, const QObject *also, const char *alsoSignal)
{
    // Every request the worker takes is reported, ended or dropped, and leaves the meter's
    // record as it is: each change ends one pass, and the wait ends with the change it
    // waits for. The record going (the worker reset) ends it too.
    constexpr int lookAgainMs = 250; // only for what changes without a signal
    while (waiting()) {
        QEventLoop loop;
        const MeterActivity *activity = meterActivity();
        if (activity) {
            connect(activity, &MeterActivity::changed, &loop, &QEventLoop::quit);
            connect(activity, &QObject::destroyed, &loop, &QEventLoop::quit);
        }
        if (also && alsoSignal)
            connect(also, alsoSignal, &loop, SLOT(quit()));
        QTimer::singleShot(lookAgainMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void ViewWindow::waitMs(const int &ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ViewWindow::restorePage() {}
