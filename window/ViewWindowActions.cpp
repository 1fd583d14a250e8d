// The write, log-read and export actions of the meter window.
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

namespace {

int idOfName(const QObject *object)
{
    if (!object)
        return -1;
    bool ok = false;
    const int id = object->objectName().toInt(&ok);
    return ok ? id : -1;
}

void setEnabledIf(QPushButton *button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

void readTableView(const QTableView *table, QStringList &header, QVector<QStringList> &rows)
{
    const QAbstractItemModel *m = table->model();
    if (!m)
        return;
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->data(m->index(r, c), Qt::DisplayRole).toString();
        rows << row;
    }
}

// The caption the user knows an item by: its caption label, a check box's own text, or
// for an implied write without a widget on the page the register's key name.
QString itemCaption(const QWidget *container, int model, int registerId)
{
    if (container) {
        if (const auto *label = container->findChild<QLabel *>(QStringLiteral("name")))
            return label->text();
        if (const auto *check = container->findChild<QCheckBox *>(QStringLiteral("value")))
            return check->text();
    }
    return RegisterKeys::name(model, registerId);
}

// The range as the field shows it in its tool tip ("Range : ..."): an out-of-range warning
// names the field's own words, its special cases included ("1~50000 or 5~50000").
EntryRefusal withShownRange(EntryRefusal refusal, const QWidget *field)
{
    static const QString head = QStringLiteral("Range : ");
    if (refusal.reason == EntryRefusal::OutOfRange && field->toolTip().startsWith(head))
        refusal.rangeText = field->toolTip().mid(head.size());
    return refusal;
}

// Why a line edit does not take its text, by the rule its validator holds; Taken when it
// does, or when it has no validator (a text or an address: its register's rule decides).
EntryRefusal fieldRefusal(const QLineEdit *edit)
{
    FieldRule rule;
    if (!edit || !edit->validator() || edit->hasAcceptableInput() || !NumberEntry::ruleOf(edit->validator(), rule))
        return EntryRefusal();
    EntryRefusal refusal = rule.refusal(edit->text());
    // A text Qt's own placeholder validator does not take, although it is a number in range.
    if (refusal.taken())
        refusal = EntryRefusal::outOfRange(QString());
    return withShownRange(refusal, edit);
}

// The warning for a refused entry: the field's caption, its text and why. A field that
// shows its text as bullets (the meter's password) is named without it, as is the value of
// a register whose values never show.
QString refusalSentence(const EntryRefusal &refusal, const QString &caption, const QLineEdit *edit,
                        const QString &shown, bool hidden)
{
    if (hidden || (edit && edit->echoMode() != QLineEdit::Normal))
        return refusal.hiddenSentence(caption);
    return refusal.sentence(caption, shown);
}

// The caption of a spin box: its item's caption, or the name it was given on a page
// whose spin boxes stand without an item's caption (a data log's setting page).
QString spinCaption(const EntrySpinBox *spin, int model)
{
    if (!spin->accessibleName().isEmpty())
        return spin->accessibleName();
    const QWidget *container = spin->parentWidget();
    return itemCaption(container, model, container ? container->objectName().toInt() : -1);
}

// A number the user typed that its field does not take, refused before the edits are
// compared with what was read: the value recorded for such a text can equal the meter's
// ("0,5" in a field holding 0 is recorded as 0), and the field would pass as unchanged.
// Only fields the user edited count; a text the program filled in is the meter's.
QString refusedEditText(const QWidget *pageArea, int model)
{
    if (!pageArea)
        return QString();
    for (const QLineEdit *edit : pageArea->findChildren<QLineEdit *>(QStringLiteral("value"))) {
        if (!edit->isModified())
            continue;
        const EntryRefusal refusal = fieldRefusal(edit);
        if (refusal.taken())
            continue;
        const QWidget *container = edit->parentWidget();
        const int id = container ? container->objectName().toInt() : -1;
        return refusalSentence(refusal, itemCaption(container, model, id), edit, edit->text(),
                               HiddenRegisters::isHidden(model, id));
    }
    return QString();
}

} // namespace

// A spin box keeps a text it does not take (a number past its maximum), and its value is
// then still the last one it took: every spin box of the page is asked, written or not.
QString ViewWindow::refusedSpinText() const
{
    if (!pageArea)
        return QString();
    for (const EntrySpinBox *spin : pageArea->findChildren<EntrySpinBox *>()) {
        if (spin->holdsTakenText())
            continue;
        const EntryRefusal refusal = withShownRange(spin->rule().refusal(spin->enteredText()), spin);
        return refusal.sentence(spinCaption(spin, model), spin->enteredText());
    }
    return QString();
}

// ---- update, clear, set time ----

QString ViewWindow::refusedWriteText(const QVector<ModbusValuePair> &writes) const
{
    const QString spinRefusal = refusedSpinText();
    if (!spinRefusal.isEmpty())
        return spinRefusal;
    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    for (const ModbusValuePair &pair : writes) {
        const QWidget *container = pageArea ? pageArea->findChild<QWidget *>(QString::number(pair.first)) : nullptr;
        const auto *edit = container ? container->findChild<QLineEdit *>(QStringLiteral("value")) : nullptr;
        const QString caption = itemCaption(container, model, pair.first);
        // An address as its field records it, a blank between digits included ("0_0").
        const auto *ip = qobject_cast<const IpAddressEdit *>(edit);
        const QString shown = ip ? ip->addressText() : edit ? edit->text() : pair.second.toString();
        // What the field takes first, then what its register holds: the same rules the
        // field's validator and the encoder follow, so the reason given is theirs.
        EntryRefusal refusal = fieldRefusal(edit);
        if (refusal.taken() && meter) {
            const RegisterDefinition d = meter->registerDefinition(pair.first);
            if (d.writeFunctionCode == 16 && d.count > 0)
                refusal = RegisterRule(d.dataType, d.count).refusal(pair.second);
        }
        if (!refusal.taken())
            return refusalSentence(refusal, caption, edit, shown, HiddenRegisters::isHidden(model, pair.first));
    }
    return QString();
}

void ViewWindow::showRefusal(const QString &text)
{
    msgBox->setText(text);
    msgBox->show();
    emit statusMsgSig(deviceKey, text);
}

int ViewWindow::askQuestion(const QString &text)
{
    // The question is a box of its own: the notice before it takes no answer, and a key
    // pressed during the notice is handled before the question appears, so that only
    // what the user does once it is on screen answers it (the box's own gate).
    if (msgBox->isVisible())
        msgBox->hide();
    QGuiApplication::sync();
    if (!questionMsgBox)
        questionMsgBox = new ViewMsgBox(this);
    questionMsgBox->setText(text);
    return questionMsgBox->exec();
}

void ViewWindow::showPassingNotice(const QString &text, int ms)
{
    msgBox->setPassingNotice(true);
    msgBox->setText(text);
    msgBox->show();
    waitMs(ms);
    msgBox->hide();
    msgBox->setPassingNotice(false);
}

void ViewWindow::updatePageNormal()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    setEnabledIf(button, false);
    InputHold hold(this);
    // A page never read shows nothing of the meter's: an entry on it would be written
    // without the page having shown what it replaces, and nothing on it can be told edited.
    if (!pageReadOk) {
        msgBox->setText(QString::fromLatin1(notReadText));
        msgBox->show();
        emit statusMsgSig(deviceKey, QString::fromLatin1(notReadText));
        setEnabledIf(button, true);
        return;
    }
    // Edited items become writes; the bits of one named bit register are written once,
    // and a bit item without a name writes its own register, so no edit is lost.
    QVector<ModbusValuePair> updateVec = updater->editedWrites(pageArea);
    // A spin box holding a number it does not take has not recorded it as an edit, and a
    // line edit's text may have been recorded as the number read: both refused first.
    QString entryRefused = refusedSpinText();
    if (entryRefused.isEmpty())
        entryRefused = refusedEditText(pageArea, model);
    if (!entryRefused.isEmpty()) {
        showRefusal(entryRefused);
        setEnabledIf(button, true);
        return;
    }
    if (updateVec.isEmpty()) {
        msgBox->setText(QStringLiteral("Nothing need to be updated!"));
        msgBox->show();
        emit statusMsgSig(deviceKey, QStringLiteral("Nothing Need to Be Updated!"));
        setEnabledIf(button, true);
        return;
    }
    updater->appendDependentWrites(updateVec);
    // An entry the meter cannot take is never sent cut to fit: the user is told which field
    // and what it allows, and the field keeps its text for correcting.
    const QString refused = refusedWriteText(updateVec);
    if (!refused.isEmpty()) {
        showRefusal(refused);
        setEnabledIf(button, true);
        return;
    }
    const bool yes = askQuestion(QStringLiteral("Are you sure you want to update?")) == 1;
    hold.release();
    if (yes) {
        writtenIds.clear();
        for (const ModbusValuePair &pair : qAsConst(updateVec))
            writtenIds.append(pair.first);
        emit pageUpdateSig(deviceKey, updateVec);
    } else if (button) {
        setEnabledIf(button, true);
    }
}

bool ViewWindow::isWriteAllText(const QVariant &value, int registers)
{
    if (registers <= 0 || !value.isValid())
        return false;
    const QString text = value.toString();
    if (text.size() != 4 * registers)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}

void ViewWindow::updatePageTogether()
{
    const ItemInfoMap map = updater->itemInfoMap();
    const QList<int> ids = map.keys();
    QVector<ModbusValuePair> updateVec;
    if (currentKind == PageKind::SettingPara && !ids.isEmpty()) {
        updateVec.append(ModbusValuePair(ids.last(), map.value(ids.last()).editedValue));
    } else if (currentKind == PageKind::SettingDataLog && ids.size() >= 2) {
        const int second = ids.at(ids.size() - 2), last = ids.last();
        updateVec.append(ModbusValuePair(second, map.value(second).editedValue));
        updateVec.append(ModbusValuePair(last, map.value(last).editedValue));
    }
    // The composed texts overwrite the meter's whole parameter list: they go out only
    // when they came from a good read and hold one four-digit word per register.
    if (!pageReadOk || updateVec.isEmpty()) {
        msgBox->setText(QString::fromLatin1(notReadText));
        msgBox->show();
        emit statusMsgSig(deviceKey, QString::fromLatin1(notReadText));
        return;
    }
    // The interval and sector boxes feed the composed texts: a number they do not take
    // (one past a maximum) is refused before anything is cleared or written.
    const QString spinRefused = refusedSpinText();
    if (!spinRefused.isEmpty()) {
        showRefusal(spinRefused);
        return;
    }
    Meter *meter = MeterRegistry::instance()->meter(deviceKey);
    for (const ModbusValuePair &pair : qAsConst(updateVec)) {
        const int registers = meter ? meter->registerDefinition(pair.first).count : 0;
        if (!isWriteAllText(pair.second, registers)) {
            msgBox->setText(QString::fromLatin1(invalidWriteAllText));
            msgBox->show();
            emit statusMsgSig(deviceKey, QString::fromLatin1(invalidWriteAllText));
            return;
        }
    }
    // From the notice to the answer the window takes no input: the question stands over
    // the page whose lists it writes, and a Space on the button starts no second round.
    InputHold hold(this);
    const int left = pagesLeft;
    if (currentKind == PageKind::SettingDataLog)
        showPassingNotice(QStringLiteral("Clearing..."), 2000);
    if (pagesLeft != left)
        return;
    const bool yes = askQuestion(QStringLiteral("Are you sure you want to update?")) == 1;
    hold.release();
    if (yes)
        emit pageUpdateSig(deviceKey, updateVec);
}

int ViewWindow::toggleValue(const QVariant &editedValue)
{
    // A null or non-numeric value converts to 0, so such a toggle switches its register on.
    return editedValue.toInt() == 0 ? 1 : 0;
}

void ViewWindow::clearButtonAction()
{
    // The periodic read pauses from the press to the answer: the wait below then ends with
    // the read in flight, and no read replaces the page's values under the question. A sent
    // clear's result starts it again; a No leaves the page as it was, read at its scan rate.
    const bool reading = pausePeriodicRead();
    // Until the answer: see updatePageTogether.
    InputHold hold(this);
    const int left = pagesLeft;
    QObject *button = sender();
    const int id = idOfName(button ? button->parent() : nullptr);
    QVector<ModbusValuePair> updateVec;
    if (button && button->property("command").isValid()) {
        updateVec.append(ModbusValuePair(id, button->property("command").toString()));
    } else if (button && button->property("intToStringTable").isValid()) {
        updateVec.append(ModbusValuePair(id, toggleValue(updater->itemInfoMap().value(id).editedValue)));
    }
    if (waitForReadInFlight(left) != WaitEnd::Ready) {
        resumePeriodicRead(reading, left);
        return;
    }
    const bool yes = askQuestion(QStringLiteral("Are you sure you want to clear?")) == 1;
    hold.release();
    if (yes)
        emit pageClearSig(deviceKey, updateVec);
    resumePeriodicRead(reading, left, !yes);
}

ViewWindow::WaitEnd ViewWindow::waitForReadInFlight(int left)
{
    // A read that ends at once needs no word; one that takes longer is named, so that a
    // window that takes no input says why, and the user may give up waiting.
    constexpr int noticeAfterMs = 200;
    bool cancelled = false;
    bool noticeShown = false;
    QTimer notice;
    notice.setSingleShot(true);
    connect(&notice, &QTimer::timeout, this, [this, &noticeShown]() {
        msgBox->setPassingNotice(false);
        msgBox->setCancelOnly(true);
        msgBox->setText(QString::fromLatin1(waitingForReadText));
        msgBox->show();
        noticeShown = true;
    });
    const QMetaObject::Connection cancel = connect(msgBox, &QDialog::rejected, this,
                                                   [&cancelled]() { cancelled = true; });
    const auto waiting = [&]() { return !meterIdle() && pagesLeft == left && !cancelled; };
    if (waiting())
        notice.start(noticeAfterMs);
    waitWhile(waiting, msgBox, SIGNAL(rejected()));
    notice.stop();
    disconnect(cancel);
    if (noticeShown) {
        msgBox->hide();
        msgBox->setCancelOnly(false);
    }
    if (pagesLeft != left)
        return WaitEnd::PageLeft;
    return cancelled ? WaitEnd::Cancelled : WaitEnd::Ready;
}

bool ViewWindow::pausePeriodicRead()
{
    const bool wasRunning = timerRunning;
    if (readPauses++ == 0)
        readWantedInPause = false;
    stopPeriodicRead();
    return wasRunning;
}

void ViewWindow::resumePeriodicRead(bool wasRunning, int left, bool restart)
{
    if (readPauses > 0)
        --readPauses;
    const bool wanted = wasRunning || readWantedInPause;
    if (readPauses == 0)
        readWantedInPause = false;
    if (restart && wanted && pagesLeft == left)
        startPeriodicRead();
}

QString ViewWindow::clockText(const QDateTime &dateTime)
{
    int weekday = dateTime.date().dayOfWeek();
    if (weekday == 7)
        weekday = 0;
    QString text = QStringLiteral("000") + QString::number(weekday);
    // From the fields themselves, not from a date text: a text would carry the computer's
    // digits (Arabic-Indic ones in an Arabic locale) and read back as a clock of zeros.
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    for (const int field : {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()})
        text += QStringLiteral("%1").arg(field, 4, 16, QLatin1Char('0'));
    return text;
}

void ViewWindow::setTimeButtonAction()
{
    // Until the answer: see updatePageTogether.
    InputHold hold(this);
    const int left = pagesLeft;
    QObject *button = sender();
    QWidget *container = button ? qobject_cast<QWidget *>(button->parent()) : nullptr;
    const int id = idOfName(container);
    QDateTime custom;
    if (container) {
        auto *group = container->findChild<QButtonGroup *>(QStringLiteral("value"));
        auto *edit = container->findChild<QDateTimeEdit *>(QStringLiteral("customTimeEdit"));
        if (group && group->checkedId() == 1 && edit)
            custom = edit->dateTime();
    }
    // Paused from the press to the answer, as for a clear: the write goes out as soon as it
    // is confirmed, not behind a read.
    const bool reading = pausePeriodicRead();
    if (waitForReadInFlight(left) != WaitEnd::Ready) {
        resumePeriodicRead(reading, left);
        return;
    }
    const bool yes = askQuestion(QStringLiteral("Are you sure you want to set time?")) == 1;
    hold.release();
    if (yes) {
        // The current time is taken once the user has said yes, as the write goes out: taken
        // at the press, the clock would stay behind by as long as the question was open.
        const QDateTime when = custom.isValid() ? custom : QDateTime::currentDateTime();
        emit pageSetTimeSig(deviceKey, QVector<ModbusValuePair>{ModbusValuePair(id, clockText(when))});
    }
    resumePeriodicRead(reading, left);
}

void ViewWindow::showUpdateResult(const int &ret)
{
    // Also after a failure: the writes that the meter took have changed its modes.
    followWrittenValues();
    if (TaskResult(ret).isSuccess()) {
        // Built anew, the page keeps the user's field: its focus and what was typed into it.
        focusAfterUpdate = FieldFocus::take(pageArea);
        generatePage(currentPage, true);
        focusAfterUpdate.giveTo(pageArea);
    }
    if (QPushButton *b = pageChild<QPushButton>("updateButton"))
        b->setEnabled(true);
}

// ---- log reads ----

QPair<int, int> ViewWindow::dataLogRange(int item, int used, int spinValue)
{
    used = qMax(used, 0);
    if (item == 0) // the latest records; the (disabled) spin box takes no part
        return {qMax(used - 50, 0), qMin(50, used)};
    const int first = qMax(spinValue - 1, 0);
    const int limit = item == 1 ? 1000 : 64000;
    return {first, qMax(qMin(limit, used - first), 0)};
}

QPair<int, int> ViewWindow::eventLogRange(int item, int latest, int spinValue)
{
    latest = qMax(latest, 0);
    if (item == 0 || item == 1) { // the latest records; the spin box takes no part
        const int count = item == 0 ? 10 : 50;
        return {qMax(latest - count + 1, 1), qMin(count, latest)};
    }
    const int start = qMax(spinValue, 1);
    return {start, qMax(qMin(1000, latest - start + 1), 0)};
}

void ViewWindow::updatePageReadDataLog()
{
    auto *status = pageChild<QLabel>("statusLabel");
    const QString statusText = status ? status->text() : QString();
    bool ok = false;
    const int n = statusText.mid(9, 1).toInt(&ok);
    const ItemInfoMap map = updater->itemInfoMap();
    const QList<int> ids = map.keys();
    if (!ok || n < 1 || n > 4 || ids.size() < 2)
        return;
    stopPeriodicRead();
    setEnabledIf(pageChild<QPushButton>("saveButton"), false);
    setEnabledIf(pageChild<QPushButton>("readButton"), false);

    auto *combo = pageChild<QComboBox>("readCombo");
    auto *spin = pageChild<QSpinBox>("startNumSpin");
    const QPair<int, int> range = dataLogRange(
        combo ? combo->currentIndex() : 0, combo ? combo->property("usedRecord").toInt() : 0, spin ? spin->value() : 1);
    const QString pointerText = QStringLiteral("0") + QString::number(n - 1) + QStringLiteral("00")
        + QStringLiteral("01000000");
    const QVector<ModbusValuePair> updateVec{ModbusValuePair(ids.at(ids.size() - 2), pointerText),
                                             ModbusValuePair(ids.last(), QString())};
    QVector<int> enumVec;
    const RestrictionValues rv = updater->restrictionValues();
    if (rv.logParameters.size() > n - 1) {
        for (const auto &p : rv.logParameters.at(n - 1))
            enumVec.append(p.first);
    }
    qCDebug(lcWindow) << "Data log read" << n << pointerText << range.first << range.second;
    emit pageDataLogReadSig(deviceKey, updateVec, enumVec, range.first, range.second);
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
    setEnabledIf(pageChild<QPushButton>("saveButton"), false);
    setEnabledIf(pageChild<QPushButton>("readButton"), false);
    setEnabledIf(pageChild<QPushButton>("stopButton"), true);

    auto *combo = pageChild<QComboBox>("readCombo");
    auto *spin = pageChild<QSpinBox>("startNumSpin");
    const QPair<int, int> range = eventLogRange(combo ? combo->currentIndex() : 0,
                                                combo ? combo->property("latestRecord").toInt() : 0,
                                                spin ? spin->value() : 1);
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
    setEnabledIf(pageChild<QPushButton>("saveButton"), false);
    setEnabledIf(pageChild<QPushButton>("readButton"), false);
    setEnabledIf(pageChild<QPushButton>("stopButton"), true);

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
    viewState = 2;
    emit pageReadStopSig(deviceKey);
}

void ViewWindow::readDataLogResult(int realReadNum) { showLogRecords(LogKind::DataLog, realReadNum); }

void ViewWindow::readEventResult(int realReadNum) { showLogRecords(LogKind::Event, realReadNum); }

void ViewWindow::readDualResult(int realReadNum) { showLogRecords(LogKind::Dual, realReadNum); }

bool ViewWindow::isUndeliveredRecord(const LogRecord &record)
{
    if (record.fieldValues.isEmpty())
        return false;
    for (const ModbusValuePair &pair : record.fieldValues) {
        const QVariant &v = pair.second;
        if (!v.isValid() || v.isNull())
            continue;
        switch (int(v.type())) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            if (v.toDouble() != 0.0)
                return false;
            continue;
        default:
            break;
        }
        QString text = v.toString();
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

void ViewWindow::showLogRecords(LogKind kind, int requested)
{
    viewState = 1;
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
        QStringList header;
        for (int c = 0; c < mainModel->columnCount(); ++c)
            header << mainModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        mainModel->clear();
        mainModel->setHorizontalHeaderLabels(header);
    }
    waitMs(kind == LogKind::Dual ? 1500 : 1000);
    if (kind == LogKind::DataLog)
        setEnabledIf(pageChild<QPushButton>("stopButton"), true);

    int shown = 0;
    bool resized = false;
    for (;;) {
        bool end = viewState != 1;
        if (kind == LogKind::DataLog)
            end = end || shown >= requested;
        else if (kind == LogKind::Event)
            end = end || (eventReadDone && shown == requested);
        else
            end = end || (dualReadDone && shown == requested);
        if (end)
            break;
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
        shown += records.size();
        waitMs(200);
    }
    setEnabledIf(pageChild<QPushButton>("saveButton"), true);
    setEnabledIf(pageChild<QPushButton>("stopButton"), false);
    setEnabledIf(pageChild<QPushButton>("readButton"), true);
    if (kind == LogKind::DataLog) {
        dataLogReadDone = false;
        qCDebug(lcWindow) << "Finished!1";
    } else if (kind == LogKind::Event) {
        eventReadDone = false;
        qCDebug(lcWindow) << "Finished!2";
    } else {
        dualReadDone = false;
        qCDebug(lcWindow) << "Finished!";
    }
    viewState = 0;
}

// ---- CSV export ----

QString ViewWindow::fileNamePart(const QString &text)
{
    QString safe = text;
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    return safe;
}

QString ViewWindow::defaultExportName(const QString &exportFolder, const QString &serial, const QString &pageName,
                                      qint64 seconds)
{
    QString page = pageName;
    page.replace(QLatin1Char('/'), QLatin1Char('_'));
    return exportFolder + fileNamePart(serial) + QLatin1Char('_') + page + QLatin1Char('_') + QString::number(seconds);
}

QString ViewWindow::askExportFileName(const QString &defaultName)
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("CSV File"), defaultName, QStringLiteral("Files (*.csv)"));
}

void ViewWindow::saveTableFile()
{
    QString pageName = currentPage;
    pageName.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString defaultName = defaultExportName(AppSetting::instance()->folderPath(ExportFolder), serialNumber,
                                                  currentPage, QDateTime::currentSecsSinceEpoch());
    const QString fileName = askExportFileName(defaultName);
    if (fileName.isEmpty())
        return;
    if (pageName.contains(QLatin1String("Month TOU"))) {
        writeMonthTouFile(fileName, pageName);
        return;
    }
    // A save writes its file whole, replacing a file the user chose to replace in the
    // dialog, so the page's tables go in one request: the first table's header and rows,
    // then each further table's header line and rows, one after the other.
    const QList<QTableView *> tables = pageArea->findChildren<QTableView *>(QStringLiteral("mainTable"));
    if (tables.isEmpty())
        return;
    QStringList header;
    QVector<QStringList> rows;
    for (int i = 0; i < tables.size(); ++i) {
        QStringList tableHeader;
        QVector<QStringList> tableRows;
        readTableView(tables.at(i), tableHeader, tableRows);
        if (i == 0)
            header = tableHeader;
        else
            rows.append(tableHeader);
        rows += tableRows;
    }
    // The worker takes the request before this returns, or drops it when the page was left
    // while it waited for the meter: a dropped request is never reported.
    emit tableFileSaveSig(deviceKey, fileName, header, rows);
}

QString ViewWindow::exportFailedText(const QString &fileName)
{
    return QStringLiteral("Current Page Save Export File Failed! %1 could not be written")
        .arg(QDir::toNativeSeparators(fileName));
}

void ViewWindow::showExportResult(const SortString &key, const QString &fileName, int ret)
{
    if (key != deviceKey)
        return;
    if (TaskResult(ret).isFailure())
        emit statusMsgSig(deviceKey, exportFailedText(fileName));
}

void ViewWindow::writeMonthTouFile(const QString &fileName, const QString &pageName)
{
    const QList<QTableView *> tables = pageArea->findChildren<QTableView *>(QStringLiteral("mainTable"));
    // The tables replace the file whole, or leave it as it was (see FileGenerator).
    const bool written = FileGenerator::writeWhole(fileName, [&](QIODevice *file) {
        for (int i = 0; i < tables.size(); ++i) {
            QStringList header;
            QVector<QStringList> rows;
            readTableView(tables.at(i), header, rows);
            const QString title = i == 0 ? QStringLiteral("(") + pageName + QStringLiteral(" (Accumulated))")
                : i == 1                 ? QStringLiteral("(") + pageName + QStringLiteral(" (Incremental))")
                                         : QStringLiteral("(Maximum Demand)");
            // The title takes the place of the first header cell (the rows' names), so
            // that every header cell stays over its column.
            if (header.isEmpty())
                header.append(title);
            else
                header[0] = title;
            if (!FileGenerator::writeTable(file, header, rows, true))
                return false;
        }
        return true;
    });
    if (!written) {
        qCDebug(lcWindow) << "Export file could not be written:" << fileName;
        emit statusMsgSig(deviceKey, exportFailedText(fileName));
    }
}
