// What an update refuses before anything is written: the entry a field does not take, and
// the sentence that names the field and its reason.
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

} // namespace

// A number the user typed that its field does not take, refused before the edits are
// compared with what was read: the value recorded for such a text can equal the meter's
// ("0,5" in a field holding 0 is recorded as 0), and the field would pass as unchanged.
// Only fields the user edited count; a text the program filled in is the meter's.
QString ViewWindow::refusedEditText() const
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
