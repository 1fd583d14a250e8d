// The log reads of the meter window: the ranges asked, and the records shown as they come.
#include "window/ViewWindow.h"

#include "comm/TaskResult.h"
#include "entry/EntryRefusal.h"
#include "entry/FieldRule.h"
#include "entry/RegisterRule.h"
#include "config/AppSetting.h"
#include "meter/HiddenRegisters.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "view/ItemProperties.h"
#include "view/ViewUpdater.h"
#include "widgets/EntrySpinBox.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/NumberEntryValidator.h"
#include "widgets/ViewMsgBox.h"
#include "window/FileGenerator.h"
#include "window/InputHold.h"
#include "window/WindowLogging.h"
#include "window/WindowButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

// Turns the page's combo and spin box into a range of log records, emits the read request for it,
// then fills the table as the records arrive. Each of the three read methods stops the periodic
// read, disables the save and read buttons, emits its signal and ends in showLogRecords, which
// polls the meter until the requested count is shown or requestReadStop is called. They share
// viewState (1 while polling, 2 once a stop is asked, 0 at the end) and one done flag per log
// kind. Data log ranges count records from 0, event log ranges from 1.
QPair<int, int> ViewWindow::dataLogRange(int item, int used, int spinValue)
{
    used = qMax(used, 0);
    // With 120 records used this gives {70, 50}, the records at offsets 70 to 119; with 20 used it
    // gives {0, 20}.
    if (item == 0) // the latest records; the (disabled) spin box takes no part
        return {qMax(used - 50, 0), qMin(50, used)};
    // The spin box counts from 1 and the range from 0, so 101 becomes offset 100.
    const int first = qMax(spinValue - 1, 0);
    const int limit = item == 1 ? 1000 : 64000;
    // The count is cut to what lies beyond the start: with 1500 used and item 1, a spin value of
    // 1001 gives {1000, 500}. A start past the end, such as 2001, would give -500 and is raised to
    // 0.
    return {first, qMax(qMin(limit, used - first), 0)};
}

// Returns the first record number, never below 1, and a count that may be 0. Both ends are
// inclusive, hence the + 1 in the subtractions.
QPair<int, int> ViewWindow::eventLogRange(int item, int latest, int spinValue)
{
    latest = qMax(latest, 0);
    if (item == 0 || item == 1) { // the latest records; the spin box takes no part
        const int count = item == 0 ? 10 : 50;
        // For latest 120 and item 0 this is {111, 10}, records 111 to 120; for latest 6 the start
        // would be -3 and becomes 1, giving {1, 6}.
        return {qMax(latest - count + 1, 1), qMin(count, latest)};
    }
    const int start = qMax(spinValue, 1);
    // With latest 120, a start of 118 gives 3 records; a start of 200 gives a negative difference
    // and so a count of 0.
    return {start, qMax(qMin(1000, latest - start + 1), 0)};
}

void ViewWindow::updatePageReadDataLog()
{
    auto *status = pageChild<QLabel>("statusLabel");
    const QString statusText = status ? status->text() : QString();
    bool ok = false;
    // The log's number is the tenth character of the status label's text. A missing label or a
    // shorter text yields an empty string, which fails the conversion and leaves ok false.
    const int n = statusText.mid(9, 1).toInt(&ok);
    const ItemInfoMap map = updater->itemInfoMap();
    const QList<int> ids = map.keys();
    // Checked before the periodic read is stopped or a button disabled, so this return leaves the
    // page as it was. The size check also keeps ids.at(ids.size() - 2) below within the list.
    if (!ok || n < 1 || n > 4 || ids.size() < 2)
        return;
    stopPeriodicRead();
    WindowButtons::setEnabledIf(pageChild<QPushButton>("saveButton"), false);
    WindowButtons::setEnabledIf(pageChild<QPushButton>("readButton"), false);

    auto *combo = pageChild<QComboBox>("readCombo");
    auto *spin = pageChild<QSpinBox>("startNumSpin");
    const QPair<int, int> range = dataLogRange(
        combo ? combo->currentIndex() : 0, combo ? combo->property("usedRecord").toInt() : 0, spin ? spin->value() : 1);
    // Twelve digits, three words of four; the log's number goes in counted from 0. For log 3 the
    // text is 020001000000.
    const QString pointerText = QStringLiteral("0") + QString::number(n - 1) + QStringLiteral("00")
        + QStringLiteral("01000000");
    const QVector<ModbusValuePair> updateVec{ModbusValuePair(ids.at(ids.size() - 2), pointerText),
                                             ModbusValuePair(ids.last(), QString())};
    QVector<int> enumVec;
    const RestrictionValues rv = updater->restrictionValues();
    // When there is no parameter list for this log, enumVec stays empty and the request is still
    // sent.
    if (rv.logParameters.size() > n - 1) {
        for (const auto &p : rv.logParameters.at(n - 1))
            enumVec.append(p.first);
    }
    qCDebug(lcWindow) << "Data log read" << n << pointerText << range.first << range.second;
    emit pageDataLogReadSig(deviceKey, updateVec, enumVec, range.first, range.second);
    // Called after the emit, and returns only when the polling loop has ended.
    readDataLogResult(range.second);
}

void ViewWindow::updatePageReadEvent()
{
    const ItemInfoMap map = updater->itemInfoMap();
    const QList<int> ids = map.keys();
    auto *table = pageChild<QTableView>("mainTable");
    if (ids.size() < 2 || !table)
        return;
    stopPeriodicRead();
    WindowButtons::setEnabledIf(pageChild<QPushButton>("saveButton"), false);
    WindowButtons::setEnabledIf(pageChild<QPushButton>("readButton"), false);
    WindowButtons::setEnabledIf(pageChild<QPushButton>("stopButton"), true);

    auto *combo = pageChild<QComboBox>("readCombo");
    auto *spin = pageChild<QSpinBox>("startNumSpin");
    const QPair<int, int> range = eventLogRange(combo ? combo->currentIndex() : 0,
                                                combo ? combo->property("latestRecord").toInt() : 0,
                                                spin ? spin->value() : 1);
    // The start record as four hex digits, padded with zeros, then a second word of 0001: record
    // 111 gives 006f0001.
    const QString pointerText = QStringLiteral("%1").arg(uint(range.first), 4, 16, QLatin1Char('0'))
        + QStringLiteral("0001");
    const QVector<ModbusValuePair> updateVec{ModbusValuePair(ids.at(ids.size() - 2), pointerText),
                                             ModbusValuePair(ids.last(), QString())};
    const QVector<int> enumVec = table->property("readSequence").value<QVector<int>>();
    emit pageEventReadSig(deviceKey, updateVec, enumVec, range.first, range.second);
    readEventResult(range.second);
}

void ViewWindow::updatePageReadDual()
{
    auto *table = pageChild<QTableView>("mainTable");
    if (!table)
        return;
    stopPeriodicRead();
    WindowButtons::setEnabledIf(pageChild<QPushButton>("saveButton"), false);
    WindowButtons::setEnabledIf(pageChild<QPushButton>("readButton"), false);
    WindowButtons::setEnabledIf(pageChild<QPushButton>("stopButton"), true);

    // The count comes from the text shown in the status frame. A missing frame or label, or a text
    // that is no number or a negative one, counts as 0 records, and the request is still sent.
    int readNum = 0;
    if (auto *frame = pageChild<QFrame>("statusFrame")) {
        if (auto *label = frame->findChild<QLabel *>(QStringLiteral("value"))) {
            bool ok = false;
            readNum = label->text().trimmed().toInt(&ok);
            if (!ok || readNum < 0)
                readNum = 0;
        }
    }
    QVector<ModbusValuePair> updateVec;
    // The operation registers come before the area registers in the request; the area ones carry
    // an invalid QVariant instead of a text.
    for (int id : table->property("readOperation").value<QVector<int>>())
        updateVec.append(ModbusValuePair(id, QStringLiteral("0001")));
    for (int id : table->property("readArea").value<QVector<int>>())
        updateVec.append(ModbusValuePair(id, QVariant()));
    const QVector<int> enumVec = table->property("readSequence").value<QVector<int>>();
    emit pageDualReadSig(deviceKey, updateVec, enumVec, readNum);
    readDualResult(readNum);
}

void ViewWindow::requestReadStop()
{
    // showLogRecords tests this at the top of each pass, so records fetched in the current pass
    // are still shown before its loop ends.
    viewState = 2;
    emit pageReadStopSig(deviceKey);
}

void ViewWindow::readDataLogResult(int realReadNum) { showLogRecords(LogKind::DataLog, realReadNum); }

void ViewWindow::readEventResult(int realReadNum) { showLogRecords(LogKind::Event, realReadNum); }

void ViewWindow::readDualResult(int realReadNum) { showLogRecords(LogKind::Dual, realReadNum); }

// Judges by content alone: a record counts as undelivered when each of its fields is invalid,
// null, zero or a text made up only of filler characters. One other value is enough to make it a
// delivered record.
bool ViewWindow::isUndeliveredRecord(const LogRecord &record)
{
    // Without this a record with no fields would pass the loop untested and be reported as
    // undelivered.
    if (record.fieldValues.isEmpty())
        return false;
    for (const ModbusValuePair &pair : record.fieldValues) {
        const QVariant &v = pair.second;
        if (!v.isValid() || v.isNull())
            continue;
        // Compared as int because QVariant::Type has no enumerator for float, which QMetaType has.
        switch (int(v.type())) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            // Numbers are settled here and never reach the text test, where a zero in another
            // notation might be misread.
            if (v.toDouble() != 0.0)
                return false;
            continue;
        default:
            break;
        }
        QString text = v.toString();
        // An empty date has a 2 in its year, which the character test would take for real data.
        // With it removed, "2000-00-00 00:00:00" leaves only zeros, colons and a space.
        text.replace(QStringLiteral("2000-00-00"), QString());
        for (const QChar c : text) {
            if (c != QLatin1Char('0') && c != QLatin1Char(':') && c != QLatin1Char(' ') && c != QLatin1Char('.')
                && c != QLatin1Char('*') && c != QLatin1Char('-'))
                return false;
        }
    }
    return true;
}

QStringList ViewWindow::logCells(LogKind kind, const LogRecord &record, const QJsonObject &first,
                                 const QJsonObject &second)
{
    QStringList cells;
    // Data log records are numbered from 0 and shown from 1, matching the spin box; the other
    // logs' numbers are shown as they are.
    cells << QString::number(kind == LogKind::DataLog ? record.recordNumber + 1 : record.recordNumber);
    // A record the meter failed to deliver keeps its row, with empty cells.
    const bool undelivered = isUndeliveredRecord(record);
    for (int i = 0; i < record.fieldValues.size(); ++i) {
        const QVariant &v = record.fieldValues.at(i).second;
        if (undelivered || !v.isValid()) {
            cells << QString();
            continue;
        }
        switch (kind) {
        case LogKind::DataLog:
            // A double (a counter the meter keeps as integer thousandths) keeps every
            // digit; a float widens exactly.
            if (int(v.type()) == QMetaType::Float || int(v.type()) == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'f', 3);
            else
                cells << v.toString();
            break;
        case LogKind::Event:
            // Field 1 is a code looked up by its text in the table's JSON map; a code the map
            // lacks gives an empty cell.
            cells << (i == 1 ? first.value(v.toString()).toString() : ItemProperties::valueText(v));
            break;
        case LogKind::Dual:
            if (i == 1)
                cells << first.value(v.toString()).toString();
            else if (i == 2)
                cells << second.value(v.toString()).toString();
            else
                cells << ItemProperties::valueText(v);
            break;
        }
    }
    return cells;
}

// Runs from the request to the end of the read and returns only then. The requested count is what
// the range methods or the status label gave, not what the meter has delivered so far.
void ViewWindow::showLogRecords(LogKind kind, int requested)
{
    viewState = 1;
    // Guarded pointers, since both objects are used again after the waits below: if one is
    // destroyed meanwhile, its pointer reads null and the tests on it skip the work.
    QPointer<QStandardItemModel> mainModel = pageChild<QStandardItemModel>("mainModel");
    QPointer<QTableView> table = pageChild<QTableView>("mainTable");
    QJsonObject firstTable, secondTable;
    if (table) {
        if (kind == LogKind::Event) {
            firstTable = table->property("bitToStringTable").toJsonObject();
        } else if (kind == LogKind::Dual) {
            firstTable = table->property("controlIntToStringTable").toJsonObject();
            secondTable = table->property("directionIntToStringTable").toJsonObject();
        }
    }
    if (mainModel) {
        // clear() drops the column headers along with the rows, so the titles are saved first and
        // set again after it.
        QStringList header;
        for (int c = 0; c < mainModel->columnCount(); ++c)
            header << mainModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        mainModel->clear();
        mainModel->setHorizontalHeaderLabels(header);
    }
    waitMs(kind == LogKind::Dual ? 1500 : 1000);
    if (kind == LogKind::DataLog)
        WindowButtons::setEnabledIf(pageChild<QPushButton>("stopButton"), true);

    int shown = 0;
    bool resized = false;
    for (;;) {
        // A stop ends any kind of read. Otherwise the data log ends on the count alone, while the
        // event and dual logs also need their done flag, with the count matched exactly.
        bool end = viewState != 1;
        if (kind == LogKind::DataLog)
            end = end || shown >= requested;
        else if (kind == LogKind::Event)
            end = end || (eventReadDone && shown == requested);
        else
            end = end || (dualReadDone && shown == requested);
        if (end)
            break;
        // Looked up anew on each pass rather than kept across the waits; with no meter the pass
        // adds nothing.
        Meter *meter = MeterRegistry::instance()->meter(deviceKey);
        QVector<LogRecord> records;
        if (meter) {
            records = kind == LogKind::DataLog ? meter->dataLogRecordsFrom(shown)
                : kind == LogKind::Event       ? meter->eventRecordsFrom(shown)
                                               : meter->dualRecordsFrom(shown);
        }
        for (const LogRecord &record : qAsConst(records)) {
            if (!mainModel)
                continue;
            QList<QStandardItem *> row;
            for (const QString &cell : logCells(kind, record, firstTable, secondTable))
                row << new QStandardItem(cell);
            mainModel->appendRow(row);
        }
        // The columns are fitted once: the data and event logs' after their first pass, the
        // dual-source log's once its first records' rows are in (fitted before them, the
        // columns would keep the width of their titles and cut the cells).
        if (!resized && table && (kind != LogKind::Dual || !records.isEmpty())) {
            table->resizeColumnsToContents();
            resized = true;
        }
        // shown is also the offset of the next fetch, so each pass asks only for records not yet
        // taken. It advances even when the model is gone, which lets the count still reach its
        // end.
        shown += records.size();
        waitMs(200);
    }
    // Reached after a stop as well as after a full read, so the buttons return to their idle state
    // either way.
    WindowButtons::setEnabledIf(pageChild<QPushButton>("saveButton"), true);
    WindowButtons::setEnabledIf(pageChild<QPushButton>("stopButton"), false);
    WindowButtons::setEnabledIf(pageChild<QPushButton>("readButton"), true);
    if (kind == LogKind::DataLog) {
        dataLogReadDone = false;
        qCDebug(lcWindow) << "Finished!1";
    } else if (kind == LogKind::Event) {
        // Left set, this flag would let the next event read be judged by its count alone.
        eventReadDone = false;
        qCDebug(lcWindow) << "Finished!2";
    } else {
        dualReadDone = false;
        qCDebug(lcWindow) << "Finished!";
    }
    viewState = 0;
}
