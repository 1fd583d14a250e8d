// Edit tracking: every change of an item editor becomes the raw value an
// update writes, and the item's caption shows whether it differs from the read
// value.
#include "view/ViewUpdater.h"

#include "entry/FieldNumbers.h"
#include "meter/HiddenRegisters.h"
#include "pages/ItemKind.h"
#include "pages/DateTimeTexts.h"
#include "view/ItemProperties.h"
#include "view/ViewLogging.h"
#include "widgets/IpAddressEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

using namespace ItemProperties;

namespace {

QWidget *captionOf(QObject *editor)
{
    QObject *container = editor ? editor->parent() : nullptr;
    return container ? container->findChild<QLabel *>(QStringLiteral("name")) : nullptr;
}

} // namespace

void ViewUpdater::trackSettingPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    for (const ModbusValuePair &pair : values) {
        const int kind = infoMap.value(pair.first).kind;
        QWidget *container = itemContainer(page, pair.first);
        if (!container)
            continue;
        QObject *editor = nullptr;
        switch (kind) {
        case ItemKind::CheckBox:
            if (auto *box = container->findChild<QCheckBox *>(QStringLiteral("value"))) {
                connect(box, &QCheckBox::stateChanged, this, &ViewUpdater::checkValueChanged);
                editor = box;
            }
            break;
        case ItemKind::BitCheckBox:
            if (auto *box = container->findChild<QCheckBox *>(QStringLiteral("value"))) {
                connect(box, &QCheckBox::stateChanged, this, &ViewUpdater::checkBitmapValueChanged);
                editor = box;
            }
            break;
        case ItemKind::Radio:
            if (auto *group = container->findChild<QButtonGroup *>(QStringLiteral("value"))) {
                connect(group, &QButtonGroup::idClicked, this, &ViewUpdater::rbuttonValueChanged);
                editor = group;
            }
            break;
        case ItemKind::BitRadio:
            if (auto *group = container->findChild<QButtonGroup *>(QStringLiteral("value"))) {
                connect(group, &QButtonGroup::idClicked, this, &ViewUpdater::rButtonBitmapValueChanged);
                editor = group;
            }
            break;
        case ItemKind::ComboBox:
        case ItemKind::BitComboBox:
            if (auto *combo = container->findChild<QComboBox *>(QStringLiteral("value"))) {
                // A combo box showing a two-bit field has no table key that stands for the
                // whole register: its choice is spliced into the shared bit string.
                if (kind == ItemKind::BitComboBox || showsBitField(combo))
                    connect(combo, &QComboBox::currentTextChanged, this, &ViewUpdater::comboBitmapValueChanged);
                else
                    connect(combo, &QComboBox::currentTextChanged, this, &ViewUpdater::comboValueChanged);
                editor = combo;
            }
            break;
        case ItemKind::LineEdit:
            if (auto *edit = container->findChild<QLineEdit *>(QStringLiteral("value"))) {
                connect(edit, &QLineEdit::textChanged, this, &ViewUpdater::editValueChanged);
                editor = edit;
            }
            break;
        case ItemKind::IpEdit:
            editor = trackAddressEdit(container);
            break;
        case ItemKind::SpinBox:
            if (auto *spin = container->findChild<QSpinBox *>(QStringLiteral("value"))) {
                connect(spin, &QSpinBox::textChanged, this, &ViewUpdater::spinBoxValueChanged);
                editor = spin;
            }
            break;
        case ItemKind::DateTimeMonthDayHourMinute:
        case ItemKind::DateMonthDay:
        case ItemKind::TimeHourMinute:
        case ItemKind::DateTimeDayTime:
            if (auto *edit = container->findChild<QDateTimeEdit *>(QStringLiteral("value"))) {
                connect(edit, &QDateTimeEdit::dateTimeChanged, this, &ViewUpdater::timeEditValueChanged);
                editor = edit;
            }
            break;
        default:
            break;
        }
        if (editor)
            wireRules(kind, container, editor);
    }
}

// The address as the field shows it: a mask blank between digits is kept for the address
// rule to refuse, not dropped into another number.
QWidget *ViewUpdater::trackAddressEdit(QWidget *container)
{
    if (auto *ip = container->findChild<IpAddressEdit *>(QStringLiteral("value"))) {
        connect(ip, &IpAddressEdit::addressChanged, this, &ViewUpdater::editValueChanged);
        return ip;
    }
    if (auto *edit = container->findChild<QLineEdit *>(QStringLiteral("value"))) {
        connect(edit, &QLineEdit::textChanged, this, &ViewUpdater::editValueChanged);
        return edit;
    }
    return nullptr;
}

void ViewUpdater::comboValueChanged(QString text)
{
    QObject *combo = sender();
    const int id = senderRegisterId(combo);
    if (id < 0)
        return;
    const char *key = has(combo, "intToStringTable") ? "intToStringTable"
        : has(combo, "stringToStringTable")          ? "stringToStringTable"
                                                     : nullptr;
    if (!key)
        return;
    const QJsonObject table = object(combo, key);
    // QJsonObject walks its keys in text order; of equal texts the last key wins.
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.value().toString() != text)
            continue;
        infoMap[id].editedValue = decimalInt(it.key());
        showEditState(id, captionOf(combo));
    }
}

void ViewUpdater::comboBitmapValueChanged(QString text)
{
    QObject *combo = sender();
    const int id = senderRegisterId(combo);
    if (id < 0)
        return;
    const int position = integer(combo, "bitPosition");
    const QString group = ItemProperties::text(combo, "bitmapName");
    const QString old = toText(infoMap.value(id).editedValue);
    QString field = QStringLiteral("00");
    const QJsonObject table = object(combo, "rawToStringTable");
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.value().toString() == text)
            field = it.key();
    }
    storeInGroup(QStringLiteral("QComboBox"), group, id, withField(old, position, field));
    showEditState(id, captionOf(combo));
}

namespace {

// A box clicked off its not-read mark takes two states from then on: a click never brings
// the mark back over a value that would be written.
void keepOffTheMark(QCheckBox *box, int state)
{
    if (box && box->isTristate() && state != Qt::PartiallyChecked)
        box->setTristate(false);
}

} // namespace

void ViewUpdater::checkValueChanged(int state)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const int id = senderRegisterId(box);
    if (id < 0)
        return;
    keepOffTheMark(box, state);
    // The not-read mark is no edit: the value read stands (none, for a box the meter did
    // not send), never a 0 that Update would write.
    if (state == Qt::PartiallyChecked)
        infoMap[id].editedValue = infoMap[id].readValue;
    else
        infoMap[id].editedValue = state == Qt::Checked ? 1 : 0;
    qCDebug(lcView) << "Change to" << HiddenRegisters::shown(model, id, infoMap[id].editedValue);
    showEditState(id, box);
}

void ViewUpdater::checkBitmapValueChanged(int state)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const int id = senderRegisterId(box);
    if (id < 0)
        return;
    keepOffTheMark(box, state);
    const QString old = toText(infoMap.value(id).editedValue);
    const int position = integer(box, "bitPosition");
    QChar bit = state == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
    if (state == Qt::PartiallyChecked) {
        // The not-read mark again: the bit as read, or none changed if nothing was read.
        const QVariant read = infoMap.value(id).readValue;
        if (!read.isValid())
            return;
        bit = bitValue(toText(read), position) != 0 ? QLatin1Char('1') : QLatin1Char('0');
    }
    const QString bits = withBit(old, position, bit);
    storeInGroup(QStringLiteral("QCheckBox"), ItemProperties::text(box, "bitmapName"), id, bits);
    showEditState(id, box);
}

void ViewUpdater::rbuttonValueChanged(int buttonId)
{
    QObject *group = sender();
    const int id = senderRegisterId(group);
    if (id < 0)
        return;
    infoMap[id].editedValue = buttonId;
    showEditState(id, captionOf(group));
}

void ViewUpdater::rButtonBitmapValueChanged(int buttonId)
{
    QObject *group = sender();
    const int id = senderRegisterId(group);
    if (id < 0)
        return;
    const QString old = toText(infoMap.value(id).editedValue);
    // A bit holds one digit: a button id other than 0 sets it.
    const QChar bit = buttonId == 0 ? QLatin1Char('0') : QLatin1Char('1');
    const QString bits = withBit(old, integer(group, "bitPosition"), bit);
    storeInGroup(QStringLiteral("QButtonGroup"), ItemProperties::text(group, "bitmapName"), id, bits);
    showEditState(id, captionOf(group));
}

void ViewUpdater::editValueChanged(QString text)
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    const int id = senderRegisterId(edit);
    if (id < 0)
        return;
    ItemInfo &info = infoMap[id];
    if (has(edit, "dependent")) {
        const DependentScaling s = dependentScaling(edit);
        bool ok = false;
        float v = text.toFloat(&ok);
        if (!ok)
            v = 0.0f;
        if (s.hasValueTable && s.divides)
            v = v * static_cast<float>(s.divisor);
        float raw;
        if (s.fixedRange && !s.hasRange) {
            raw = NAN; // a 4096-step item without its range maximum has no raw value
        } else if (s.fixedRange) {
            const float max = s.rangeMax.toFloat();
            raw = std::floor(v / max * 4096.0f);
            if (!std::isfinite(max) || max == 0.0f)
                raw = NAN;
        } else {
            raw = std::floor(v / s.k);
            if (!std::isfinite(s.k) || s.k == 0.0f)
                raw = NAN;
        }
        // A zero or undefined ratio, divisor or range has no raw value: the
        // edit is not recorded, so no invented value can reach the meter.
        if ((s.hasValueTable && s.divides && s.divisor == 0) || !std::isfinite(raw)) {
            qCDebug(lcView) << "No raw value for" << HiddenRegisters::shown(model, id, text).toString()
                            << "; edit not recorded";
            return;
        }
        info.editedValue = raw;
    } else if (info.readValue.userType() == QMetaType::Double) {
        // In the read value's own precision, so that retyping what was read is no edit.
        info.editedValue = text.toDouble();
    } else if (isFloating(info.readValue)) {
        info.editedValue = text.toFloat();
    } else if (isIntegral(info.readValue)) {
        info.editedValue = decimalInt(text);
    } else {
        info.editedValue = text;
    }
    qCDebug(lcView) << HiddenRegisters::shown(model, id, info.editedValue);
    showEditState(id, captionOf(edit));
}

void ViewUpdater::spinBoxValueChanged(QString valueStr)
{
    QObject *spin = sender();
    const int id = senderRegisterId(spin);
    if (id < 0)
        return;
    infoMap[id].editedValue = decimalInt(valueStr);
    showEditState(id, captionOf(spin));
}

void ViewUpdater::timeEditValueChanged(QDateTime dateTime)
{
    QObject *edit = sender();
    const int id = senderRegisterId(edit);
    if (id < 0)
        return;
    const QString text = FieldNumbers::dateTimeText(dateTime, DateTimeTexts::formatOf(infoMap.value(id).kind));
    qCDebug(lcView) << HiddenRegisters::shown(model, id, text).toString();
    const QString group = ItemProperties::text(edit, "dateTimeName");
    if (QObject *root = groupRoot()) {
        for (QDateTimeEdit *other : root->findChildren<QDateTimeEdit *>(QStringLiteral("value"))) {
            if (ItemProperties::text(other, "dateTimeName") != group)
                continue;
            const int otherId = senderRegisterId(other);
            if (otherId < 0 || !infoMap.contains(otherId))
                continue;
            if (infoMap.value(otherId).editedValue == QVariant(text))
                emit sendMsg(QStringLiteral("Same Date Time! Please Check!"));
        }
    }
    infoMap[id].editedValue = text;
    showEditState(id, captionOf(edit));
}
