#include "window/ViewWindow.h"

#include "ui_ViewWindow.h"

#include "config/AppSetting.h"
#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "pages/CommonOrganizer.h"
#include "templates/CommonTemplate.h"
#include "pages/ItemKind.h"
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
#include "widgets/ParaTreeView.h"
#include "widgets/ViewMsgBox.h"
#include "window/FileGenerator.h"
#include "window/WindowLogging.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTimerEvent>
#include <QTreeView>

const QMap<int, ReturnMsg> readGuardMessages = {
    {PageKind::ReadingDataLog, ReturnMsg{1, QStringLiteral("Please Stop Datalog Reading First!")}},
    {PageKind::ReadingDual, ReturnMsg{1, QStringLiteral("Please Stop Dual Source Reading First!")}},
};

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

namespace {

const QString realTimeMetering = QStringLiteral("Real-Time Metering");
const QString independentSetting = QStringLiteral("Independent Wiring");
const QString independentReading = QStringLiteral("Independent Wiring Reading");
// How often a page change looks whether the left page's read has ended: a read that a page
// change ends does so at once, and the new page's read follows it within this.
constexpr int leftReadPollMs = 10;

} // namespace

// ---- construction and initialisation ----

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

int ViewWindow::initialize(const ConnectResult &result)
{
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
        initialized = true;
        return 0;
    }

    msgBox->setText(QString::fromLatin1(readingSettingsText));
    model = result.setting.commonSetting.meterModel;
    serialNumber = result.serialNumber;
    connected = true;
    timerId = 0;
    firstReadPending = pageBuilt = preloadDone = false;
    // No read is outstanding yet: a page opened before any preload read (a family whose
    // page model names no initial page) must not wait for one that was never asked for.
    readDone = true;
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

    preloadPages();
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

void ViewWindow::preloadPages()
{
    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    const ModelInfo modelInfo = meter ? meter->modelInfo() : ModelInfo();
    for (const QString &page : organizer->getInitialPageList(modelInfo)) {
        generatePage(page, false);
        while (!readDone)
            waitMs(100);
    }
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

void ViewWindow::waitMs(const int &ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ViewWindow::restorePage() {}

// ---- page generation, read results, periodic read ----

void ViewWindow::generatePage(QString pageName, bool isRefresh)
{
    if (!organizer)
        return;
    const PageRequests::Ticket ticket = pageRequests.take();
    if (requestInFlight) {
        // The opening below on the stack still waits in the worker: a page asked for now is
        // opened once that one has built. A refresh needs nothing: the page being opened
        // is read after whatever its request waits behind.
        if (!isRefresh)
            pageRequests.defer(pageName);
        return;
    }
    viewState = 1;
    // Another page is wanted: every task of the page left ends, a read that waits out a
    // failed block at once instead of holding the new page for up to two time-outs, and a
    // request still waiting for the meter (a periodic read) before it sends anything.
    if (preloadDone && pageName != currentPage) {
        ++pagesLeft;
        emit pageLeftSig(deviceKey);
    }
    while (!readDone && preloadDone)
        waitMs(leftReadPollMs);
    // A page asked for inside the wait has been opened there: the user wants that one, so
    // this opening neither tears it down nor reads anything.
    if (!pageRequests.isLatest(ticket) || (pageName == currentPage && !isRefresh)) {
        viewState = 0;
        return;
    }
    // The page is torn down and built hidden and shown once it stands: shown then, its
    // widgets are laid out in one pass and drawn once. Built in a shown area, each widget
    // would be shown by a queued call and the page drawn before its layouts settled, then
    // laid out and drawn again.
    pageArea->setVisible(false);
    stopPeriodicRead();
    applyTemplate(0);
    // Another page opens at its top: at the place the page left was scrolled to, its first
    // items and its buttons would be out of view. A refresh keeps the user's place.
    if (pageName != currentPage) {
        ui->display_widget->horizontalScrollBar()->setValue(0);
        ui->display_widget->verticalScrollBar()->setValue(0);
    }

    pageBuilt = false;
    readDone = false;
    firstReadPending = true;
    pageReadOk = false;
    dataLogReadDone = eventReadDone = dualReadDone = false;

    const PageInfo info = organizer->getPageInfo(pageName);
    currentKind = info.pageKind;
    currentPage = pageName;
    const QVector<int> enumVec = organizer->getPageEnumVec(currentPage);

    // A result handed in while the request waits in the worker belongs to an earlier
    // request of this meter; one handed in after the request returned, before the page
    // stands, is this page's own and is handled once the build has ended.
    requestInFlight = true;
    emit pageReadSig(deviceKey, info.readBlocks, enumVec);
    requestInFlight = false;
    awaitingBuild = true;

    applyTemplate(1);
    connectPageButtons();
    pageArea->setVisible(preloadDone);

    warnOfIndependentWiring(pageName);
    pageBuilt = true;
    awaitingBuild = false;
    viewState = 0;

    const QVector<int> deferred = deferredResults;
    deferredResults.clear();
    for (int ret : deferred)
        showReadResult(ret);

    QString askedMeanwhile;
    if (pageRequests.takeDeferred(&askedMeanwhile))
        generatePage(askedMeanwhile, false);
}

void ViewWindow::warnOfIndependentWiring(const QString &pageName)
{
    if ((pageName == realTimeMetering || pageName == QLatin1String("High-Speed Metering")
         || pageName == QLatin1String("Real-Time Energy"))
        && updater->meterMode().independentOff == 0 && preloadDone) {
        msgBox->setText(QString::fromLatin1(independentWarningText));
        msgBox->show();
    }
}

void ViewWindow::applyTemplate(const int &action)
{
    CommonTemplate *t = templates.value(currentKind, nullptr);
    if (action == 0) {
        if (t)
            t->clearPage(pageArea);
        return;
    }
    ItemInfoMap map;
    if (t)
        map = t->generatePage(pageArea, currentPage, organizer.get());
    // Until its read fills them, no item of a setting page passes for the meter's value.
    if (currentKind == PageKind::Setting || currentKind == PageKind::SettingTable)
        NotReadItems::mark(pageArea);
    updater->setItemInfoMap(map);
}

void ViewWindow::connectPageButtons()
{
    auto connectFirst = [this](const char *name, void (ViewWindow::*slot)()) {
        if (QPushButton *b = pageChild<QPushButton>(name))
            connect(b, &QPushButton::clicked, this, slot);
    };
    auto connectEvery = [this](const char *name, void (ViewWindow::*slot)()) {
        const QList<QPushButton *> buttons = pageArea->findChildren<QPushButton *>(QString::fromLatin1(name));
        for (QPushButton *b : buttons)
            connect(b, &QPushButton::clicked, this, slot);
    };
    switch (currentKind) {
    case PageKind::Setting:
    case PageKind::SettingTable:
        connectFirst("updateButton", &ViewWindow::updatePageNormal);
        connectEvery("clearButton", &ViewWindow::clearButtonAction);
        break;
    case PageKind::SettingPara:
    case PageKind::SettingDataLog:
        connectFirst("updateButton", &ViewWindow::updatePageTogether);
        connectEvery("clearButton", &ViewWindow::clearButtonAction);
        break;
    case PageKind::ReadingDataLog:
        connectFirst("readButton", &ViewWindow::updatePageReadDataLog);
        connectFirst("stopButton", &ViewWindow::requestReadStop);
        connectFirst("saveButton", &ViewWindow::saveTableFile);
        break;
    case PageKind::ReadingEvent:
        connectFirst("readButton", &ViewWindow::updatePageReadEvent);
        connectFirst("stopButton", &ViewWindow::requestReadStop);
        connectFirst("saveButton", &ViewWindow::saveTableFile);
        connectEvery("clearButton", &ViewWindow::clearButtonAction);
        break;
    case PageKind::ReadingDual:
        connectFirst("readButton", &ViewWindow::updatePageReadDual);
        connectFirst("stopButton", &ViewWindow::requestReadStop);
        connectFirst("saveButton", &ViewWindow::saveTableFile);
        connectEvery("clearButton", &ViewWindow::clearButtonAction);
        break;
    case PageKind::ReadingNumber:
    case PageKind::ReadingTable:
        connectEvery("clearButton", &ViewWindow::clearButtonAction);
        connectEvery("setTimeButton", &ViewWindow::setTimeButtonAction);
        connectFirst("saveButton", &ViewWindow::saveTableFile);
        break;
    default:
        break;
    }
}

void ViewWindow::itemSelected(QModelIndex index)
{
    // The tree made the clicked item current on the press; when the page does not open,
    // the tree must not go on naming a page that is not shown.
    if (showViewStatusWarn()) {
        pointTreeAtPageShown(index.model());
        return;
    }
    if (!organizer)
        return;
    const QString name = index.data(Qt::DisplayRole).toString();
    if (organizer->getPageInfo(name).readBlocks.isEmpty())
        return;
    generatePage(name, false);
    // An opening that gave way (to a later click or a refresh of the page shown) has not
    // happened; one kept until the opening in progress has built still comes.
    if (currentPage != name && !pageRequests.isDeferred(name))
        pointTreeAtPageShown(index.model());
}

void ViewWindow::pointTreeAtPageShown(const QAbstractItemModel *treeModel)
{
    QTreeView *tree = nullptr;
    for (QTreeView *view : {ui->reading_tree, ui->setting_tree}) {
        if (treeModel && view->model() == treeModel)
            tree = view;
    }
    if (!tree || !tree->selectionModel())
        return;
    const QModelIndexList hits = currentPage.isEmpty()
        ? QModelIndexList()
        : treeModel->match(treeModel->index(0, 0), Qt::DisplayRole, currentPage, 1,
                           Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        tree->selectionModel()->clear();
    else
        tree->setCurrentIndex(hits.first());
}

bool ViewWindow::showViewStatusWarn()
{
    if (!readGuardMessages.contains(currentKind))
        return false;
    QPushButton *read = pageChild<QPushButton>("readButton");
    if (!read || read->isEnabled())
        return false;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), readGuardMessages.value(currentKind).message,
                    QMessageBox::Ok);
    box.exec();
    return true;
}

void ViewWindow::fillFromCache(QVector<ModbusValuePair> &values)
{
    const QVector<int> enumVec = organizer->getPageEnumVec(currentPage);
    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    if (meter) {
        values = meter->valuesOf(enumVec);
        return;
    }
    values.clear();
    values.reserve(enumVec.size());
    for (int id : enumVec)
        values.append(ModbusValuePair(id, QVariant()));
}

void ViewWindow::showReadResult(const int &ret)
{
    if (!organizer || !updater)
        return;
    if (!pageBuilt && requestInFlight) {
        // An earlier request ended while this page's request waited for the meter; the
        // page it was meant for is gone, and this page is read by its own request.
        qCDebug(lcWindow) << "Result of an earlier request during a page build:" << ret;
        return;
    }
    if (!pageBuilt && awaitingBuild) {
        deferredResults.append(ret);
        return;
    }
    while (!pageBuilt) {
        // "spin2" is part of the program's debug output (a result waiting for its
        // page to be built); users and their scripts read it, so it keeps its text.
        qCDebug(lcWindow) << "spin2";
        waitMs(100);
    }
    if (ret != 0) {
        qCDebug(lcWindow) << "Update Page Failed!";
        // A reading page is read again at its scan rate after a failed read, its first one
        // included: a noise burst or a silent block on the first read must not leave the
        // page blank until the user opens another page and comes back. Its first good read
        // fills it and does what a first read does (firstReadPending stays set until then).
        if (preloadDone && PageKind::isReading(currentKind))
            startPeriodicRead();
        readDone = true;
        return;
    }
    QVector<ModbusValuePair> values;
    fillFromCache(values);
    updater->updatePage(currentPage, values, currentKind, pageArea);
    pageReadOk = true;

    if (!preloadDone) {
        refreshRestrictionValues(values);
    } else if (firstReadPending) {
        refreshRestrictionValues(values);
        const MeterMode mode = updater->meterMode();
        emit meterModeSig(deviceKey, mode);
        applyMeterMode(mode.independentUnsupported, mode.independentOff);
        updater->trackPage(values, currentKind, pageArea);
        firstReadPending = false;
        if (PageKind::isReading(currentKind))
            startPeriodicRead();
    }
    readDone = true;
}

LogParameterList ViewWindow::logCaptions(const QVector<QPair<int, QString>> &chosen,
                                         const QMap<QString, QString> &units, bool threePasses)
{
    LogParameterList list;
    if (threePasses) {
        for (const char *pass : {" (Avg) ", " (Max) ", " (Min) "}) {
            for (const auto &p : chosen) {
                const QString unit = units.value(p.second);
                list.append({p.first,
                             p.second + QLatin1String(pass)
                                 + (unit.isEmpty() ? QString() : QLatin1Char('[') + unit + QLatin1Char(']'))});
            }
        }
    } else {
        for (const auto &p : chosen) {
            const QString unit = units.value(p.second);
            list.append(
                {p.first, p.second + (unit.isEmpty() ? QString() : QStringLiteral(" [") + unit + QLatin1Char(']'))});
        }
    }
    return list;
}

void ViewWindow::followWrittenValues()
{
    const QVector<int> ids = writtenIds;
    writtenIds.clear();
    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    if (!meter || !updater || ids.isEmpty())
        return;
    // The meter's value cache holds what the update wrote and read back; a write that
    // failed left the value read before.
    RestrictionValues rv = updater->restrictionValues();
    bool watched = false;
    for (const ModbusValuePair &pair : meter->valuesOf(ids)) {
        if (rv.watched.contains(pair.first) && pair.second.isValid()) {
            rv.watched.insert(pair.first, pair.second);
            watched = true;
        }
    }
    if (!watched)
        return;
    updater->setRestrictionValues(rv);
    const MeterMode mode = updater->meterMode();
    emit meterModeSig(deviceKey, mode);
    applyMeterMode(mode.independentUnsupported, mode.independentOff);
}

void ViewWindow::refreshRestrictionValues(const QVector<ModbusValuePair> &values)
{
    RestrictionValues rv = updater->restrictionValues();
    if (currentPage.contains(QLatin1String("Data Log")) && currentKind == PageKind::SettingDataLog) {
        if (auto *tree = pageArea->findChild<ParaTreeView *>(QStringLiteral("rightTree"))) {
            QVector<QPair<int, QString>> chosen;
            for (const auto &entry : tree->getRightList()) {
                if (!entry.second.isEmpty())
                    chosen.append(entry.second.first());
            }
            const LogParameterList list = logCaptions(chosen, tree->getClassMap(),
                                                      currentPage.contains(QLatin1Char('4')));
            QString number = currentPage;
            number.remove(QStringLiteral("Data Log"));
            bool ok = false;
            const int n = number.trimmed().toInt(&ok) - 1;
            if (ok && n >= 0 && n <= 3) {
                while (rv.logParameters.size() < 4)
                    rv.logParameters.append(LogParameterList());
                rv.logParameters[n] = list;
            }
        }
    }
    for (const ModbusValuePair &pair : values) {
        if (rv.watched.contains(pair.first))
            rv.watched.insert(pair.first, pair.second);
    }
    updater->setRestrictionValues(rv);
}

void ViewWindow::setDataLogReadDone(const int &) { dataLogReadDone = true; }

void ViewWindow::setEventReadDone(const int &) { eventReadDone = true; }

void ViewWindow::setDualReadDone(const int &) { dualReadDone = true; }

void ViewWindow::startPeriodicRead()
{
    if (timerRunning || !connected)
        return;
    timerId = startTimer(qMax(scanRate, 1), Qt::CoarseTimer);
    timerRunning = timerId != 0;
}

void ViewWindow::stopPeriodicRead()
{
    if (!timerRunning)
        return;
    killTimer(timerId);
    timerId = 0;
    timerRunning = false;
}

void ViewWindow::timerEvent(QTimerEvent *event)
{
    if (!timerRunning || event->timerId() != timerId) {
        QWidget::timerEvent(event);
        return;
    }
    ++tick;
    // One line per periodic read with its count: part of the program's debug output,
    // which users and their scripts read, so it keeps its text.
    qCDebug(lcWindow).noquote() << QString::number(tick) + QStringLiteral(" : I'm in here");
    readDone = false;
    emit pageReadSig(deviceKey, organizer->getPageInfo(currentPage).readBlocks, organizer->getPageEnumVec(currentPage));
}
