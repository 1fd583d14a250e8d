// The write actions of the meter window: update, clear and set time.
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

namespace {

int idOfName(const QObject *object)
{
    if (!object)
        return -1;
    bool ok = false;
    const int id = object->objectName().toInt(&ok);
    return ok ? id : -1;
}

} // namespace

// ---- update, clear, set time ----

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
    WindowButtons::setEnabledIf(button, false);
    InputHold hold(this);
    // A page never read shows nothing of the meter's: an entry on it would be written
    // without the page having shown what it replaces, and nothing on it can be told edited.
    if (!pageReadOk) {
        msgBox->setText(QString::fromLatin1(notReadText));
        msgBox->show();
        emit statusMsgSig(deviceKey, QString::fromLatin1(notReadText));
        WindowButtons::setEnabledIf(button, true);
        return;
    }
    // Edited items become writes; the bits of one named bit register are written once,
    // and a bit item without a name writes its own register, so no edit is lost.
    QVector<ModbusValuePair> updateVec = updater->editedWrites(pageArea);
    // A spin box holding a number it does not take has not recorded it as an edit, and a
    // line edit's text may have been recorded as the number read: both refused first.
    QString entryRefused = refusedSpinText();
    if (entryRefused.isEmpty())
        entryRefused = refusedEditText();
    if (!entryRefused.isEmpty()) {
        showRefusal(entryRefused);
        WindowButtons::setEnabledIf(button, true);
        return;
    }
    if (updateVec.isEmpty()) {
        msgBox->setText(QStringLiteral("Nothing need to be updated!"));
        msgBox->show();
        emit statusMsgSig(deviceKey, QStringLiteral("Nothing Need to Be Updated!"));
        WindowButtons::setEnabledIf(button, true);
        return;
    }
    updater->appendDependentWrites(updateVec);
    // An entry the meter cannot take is never sent cut to fit: the user is told which field
    // and what it allows, and the field keeps its text for correcting.
    const QString refused = refusedWriteText(updateVec);
    if (!refused.isEmpty()) {
        showRefusal(refused);
        WindowButtons::setEnabledIf(button, true);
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
        WindowButtons::setEnabledIf(button, true);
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
