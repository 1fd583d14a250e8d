// The meter window's page cycle: opening a page (a tree click, a refresh, the window's first
// page), building it through its template and wiring its buttons, handling the results of
// its reads, and reading a reading page again at the meter's scan rate.
#include "window/ViewWindow.h"

#include "ui_ViewWindow.h"

#include "comm/TaskResult.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "templates/CommonTemplate.h"
#include "view/NotReadItems.h"
#include "view/ViewUpdater.h"
#include "widgets/ParaTreeView.h"
#include "widgets/ViewMsgBox.h"
#include "window/WindowLogging.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimerEvent>
#include <QTreeView>

const QMap<int, ReturnMsg> readGuardMessages = {
    {PageKind::ReadingDataLog, ReturnMsg{1, QStringLiteral("Please Stop Datalog Reading First!")}},
    {PageKind::ReadingDual, ReturnMsg{1, QStringLiteral("Please Stop Dual Source Reading First!")}},
};

namespace {

// The pages whose readings independent wiring makes wrong.
const QStringList independentWiringReadings = {
    QStringLiteral("Real-Time Metering"), QStringLiteral("High-Speed Metering"), QStringLiteral("Real-Time Energy")};
} // namespace

void ViewWindow::generatePage(QString pageName, bool isRefresh)
{
    if (!organizer)
        return;
    // A refresh (an update's result) while another opening waits for the meter: the page
    // being opened is read anyway, and the one refreshed is about to go.
    if (isRefresh && openingsWaiting > 0)
        return;
    const PageRequests::Ticket ticket = pageRequests.take();
    viewState = 1;
    // Another page is wanted: every task of the page left ends, a read that waits out a
    // failed block at once instead of holding the new page for up to two time-outs, and a
    // request still waiting for the meter (a periodic read) before it sends anything.
    if (preloadDone && pageName != currentPage) {
        ++pagesLeft;
        emit pageLeftSig(deviceKey);
    }
    // The left page's read ends at once (its page change ended it), a queued one is dropped;
    // a clear or clock write in flight ends soon: its result is shown on the page it wrote.
    if (preloadDone) {
        ++openingsWaiting;
        waitWhile([this] { return pageReadOutstanding(); });
        --openingsWaiting;
    }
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
    firstReadPending = true;
    pageReadOk = false;
    dataLogReadDone = eventReadDone = dualReadDone = false;

    const PageInfo info = organizer->getPageInfo(pageName);
    currentKind = info.pageKind;
    currentPage = pageName;
    const QVector<int> enumVec = organizer->getPageEnumVec(currentPage);

    // The worker takes the request at once (it waits in the worker's queue while the meter
    // is busy). A result handed in before the page stands is this page's own: the requests
    // shown on a page have all ended above, and it is handled once the build has ended.
    emit pageReadSig(deviceKey, info.readBlocks, enumVec);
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
}

void ViewWindow::warnOfIndependentWiring(const QString &pageName)
{
    if (independentWiringReadings.contains(pageName) && updater->meterMode().independentOff == 0 && preloadDone) {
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
    if (!PageKind::isReading(currentKind))
        NotReadItems::mark(pageArea);
    updater->setItemInfoMap(map);
}

void ViewWindow::connectPageButtons()
{
    // Which buttons the page of a kind carries and what each does. A button of which a page
    // can carry several (a clear button per counter group, a set-time button per clock)
    // connects them all; of the others the page's first.
    enum Buttons { First, Every };
    struct ButtonRow
    {
        int kind;
        const char *button;
        Buttons which;
        void (ViewWindow::*slot)();
    };
    static const ButtonRow rows[] = {
        {PageKind::Setting, "updateButton", First, &ViewWindow::updatePageNormal},
        {PageKind::Setting, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::SettingTable, "updateButton", First, &ViewWindow::updatePageNormal},
        {PageKind::SettingTable, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::SettingPara, "updateButton", First, &ViewWindow::updatePageTogether},
        {PageKind::SettingPara, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::SettingDataLog, "updateButton", First, &ViewWindow::updatePageTogether},
        {PageKind::SettingDataLog, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::ReadingDataLog, "readButton", First, &ViewWindow::updatePageReadDataLog},
        {PageKind::ReadingDataLog, "stopButton", First, &ViewWindow::requestReadStop},
        {PageKind::ReadingDataLog, "saveButton", First, &ViewWindow::saveTableFile},
        {PageKind::ReadingEvent, "readButton", First, &ViewWindow::updatePageReadEvent},
        {PageKind::ReadingEvent, "stopButton", First, &ViewWindow::requestReadStop},
        {PageKind::ReadingEvent, "saveButton", First, &ViewWindow::saveTableFile},
        {PageKind::ReadingEvent, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::ReadingDual, "readButton", First, &ViewWindow::updatePageReadDual},
        {PageKind::ReadingDual, "stopButton", First, &ViewWindow::requestReadStop},
        {PageKind::ReadingDual, "saveButton", First, &ViewWindow::saveTableFile},
        {PageKind::ReadingDual, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::ReadingNumber, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::ReadingNumber, "setTimeButton", Every, &ViewWindow::setTimeButtonAction},
        {PageKind::ReadingNumber, "saveButton", First, &ViewWindow::saveTableFile},
        {PageKind::ReadingTable, "clearButton", Every, &ViewWindow::clearButtonAction},
        {PageKind::ReadingTable, "setTimeButton", Every, &ViewWindow::setTimeButtonAction},
        {PageKind::ReadingTable, "saveButton", First, &ViewWindow::saveTableFile},
    };
    if (!pageArea)
        return;
    for (const ButtonRow &row : rows) {
        if (row.kind != currentKind)
            continue;
        QList<QPushButton *> buttons;
        if (row.which == Every)
            buttons = pageArea->findChildren<QPushButton *>(QString::fromLatin1(row.button));
        else if (QPushButton *first = pageChild<QPushButton>(row.button))
            buttons << first;
        for (QPushButton *b : qAsConst(buttons))
            connect(b, &QPushButton::clicked, this, row.slot);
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
    // happened.
    if (currentPage != name)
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
    // The initial pages' reads come first, in their order.
    if (!preloadDone && !preloadPending.isEmpty()) {
        takePreloadResult(ret);
        return;
    }
    if (!pageBuilt && awaitingBuild) {
        deferredResults.append(ret);
        return;
    }
    if (!pageBuilt) {
        // No page stands to show it (none was built yet): a wait here would wait on a build
        // that nothing is running. "spin2" is part of the program's debug output (a result
        // without its page); users and their scripts read it, so it keeps its text.
        qCDebug(lcWindow) << "spin2";
        return;
    }
    const TaskResult outcome(ret);
    if (outcome.isEnded()) {
        // Its page was left: whatever it read belongs to no page shown, and it failed nothing.
        return;
    }
    if (outcome.isFailure()) {
        qCDebug(lcWindow) << "Update Page Failed!";
        // A reading page is read again at its scan rate after a failed read, its first one
        // included: a noise burst or a silent block on the first read must not leave the
        // page blank until the user opens another page and comes back. Its first good read
        // fills it and does what a first read does (firstReadPending stays set until then).
        if (preloadDone && PageKind::isReading(currentKind))
            startPeriodicRead();
        return;
    }
    QVector<ModbusValuePair> values;
    fillFromCache(values);
    focusAfterUpdate.noteTyped();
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
    focusAfterUpdate.putTypedBack(); // tracked as an edit: the user's keys, not the read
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
    if (readPauses > 0) {
        readWantedInPause = true;
        return;
    }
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

void ViewWindow::giveLineToFirmwareUpdate()
{
    stopPeriodicRead();
    // Not connected from now on: nothing starts the periodic read again on a closed line.
    connected = false;
    if (msgBox) {
        msgBox->setText(QString::fromLatin1(lineHandedOverText));
        msgBox->show();
    }
}

void ViewWindow::timerEvent(QTimerEvent *event)
{
    if (!timerRunning || event->timerId() != timerId) {
        QWidget::timerEvent(event);
        return;
    }
    // A tick whose previous read (or anything else of the meter) has not ended is skipped:
    // periodic reads never pile up behind a slow meter, nor go before what the user asked.
    if (!meterIdle())
        return;
    ++tick;
    // One line per periodic read with its count: part of the program's debug output,
    // which users and their scripts read, so it keeps its text.
    qCDebug(lcWindow).noquote() << QString::number(tick) + QStringLiteral(" : I'm in here");
    emit pageReadSig(deviceKey, organizer->getPageInfo(currentPage).readBlocks, organizer->getPageEnumVec(currentPage));
}
