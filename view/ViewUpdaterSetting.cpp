// Setting pages: showing read values through the value tables, bit strings and
// dependent scaling, and the limits that follow the meter's wiring and CT type.
#include "view/ViewUpdater.h"

#include "pages/ItemKind.h"
#include "view/CommonRestrictor.h"
#include "pages/DateTimeTexts.h"
#include "view/ItemProperties.h"
#include "view/NotReadItems.h"
#include "widgets/RealDoubleValidator.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

using namespace ItemProperties;

namespace {

// The text of a value label by the first value table it carries.
QString labelText(const QLabel *label, const QVariant &value)
{
    if (has(label, "intToStringTable"))
        return entryText(object(label, "intToStringTable"), QString::number(toInt(value), 10));
    for (const char *key : {"stringToStringTable", "bitToStringTable"}) {
        if (!has(label, key))
            continue;
        const QJsonObject table = object(label, key);
        const QString k = toText(value);
        return table.contains(k) ? entryText(table, k) : QStringLiteral("N/A");
    }
    if (isFloating(value))
        return fixed(toDouble(value), 3);
    return toText(value);
}

// Selects an option of a non-editable combo box by its text; a text the list
// lacks leaves the selection as it was.
void selectText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void showCombo(QComboBox *combo, const QVariant &value)
{
    if (has(combo, "intToStringTable")) {
        selectText(combo, entryText(object(combo, "intToStringTable"), QString::number(toInt(value), 10)));
        return;
    }
    if (has(combo, "rawToStringTable")) {
        if (!has(combo, "bitPosition"))
            return;
        const QJsonObject table = object(combo, "rawToStringTable");
        const QString key = bitField(toText(value), integer(combo, "bitPosition"));
        const bool known = table.contains(key);
        combo->setEnabled(known);
        selectText(combo, known ? entryText(table, key) : QStringLiteral("N/A"));
        return;
    }
    if (has(combo, "stringToStringTable")) {
        const QJsonObject table = object(combo, "stringToStringTable");
        const QString key = toText(value);
        const bool known = table.contains(key);
        combo->setEnabled(known);
        selectText(combo, known ? entryText(table, key) : QStringLiteral("N/A"));
    }
}

} // namespace

ViewUpdater::DependentScaling ViewUpdater::dependentScaling(const QObject *edit) const
{
    DependentScaling s;
    const int dependentId = registerIdOf(text(edit, "dependent"));
    s.dependentValue = toInt(infoMap.value(dependentId).editedValue);
    s.key = QString::number(s.dependentValue, 10);

    QString ratioName;
    if (has(edit, "primaryTable")) {
        ratioName = entryText(object(edit, "primaryTable"), s.key);
        s.k = restrictor->primaryRatios().byName(ratioName, 1.0f);
    }
    // Alarm limits of low-current CTs are set in units of a fifth of the ratio.
    const int ctType = restrictor->meterMode().ctType;
    if (pageName == QLatin1String("Alarm") && (ctType == 1 || ctType == 2)
        && (ratioName == QLatin1String("currentPrimary") || ratioName == QLatin1String("currentNPrimary")
            || ratioName == QLatin1String("powerPrimary")))
        s.k = s.k / 5.0f;

    if (has(edit, "valueTable")) {
        s.hasValueTable = true;
        QString entry = entryText(object(edit, "valueTable"), s.key);
        if (entry.contains(QLatin1Char('/'))) {
            entry.remove(QLatin1Char('/'));
            s.divides = true;
            s.divisor = decimalInt(entry);
            s.decimals = qMax(0, entry.length() - 1);
        }
    }
    if (has(edit, "rangeTable")) {
        const QString entry = entryText(object(edit, "rangeTable"), s.key);
        const int tilde = entry.indexOf(QLatin1Char('~'));
        if (tilde >= 0) {
            s.hasRange = true;
            s.rangeMin = entry.left(tilde);
            s.rangeMax = entry.mid(tilde + 1);
        }
    }
    s.fixedRange = has(edit, "fixedRangeTable") && has(edit, "rangeTable");
    return s;
}

void ViewUpdater::fillLineEdit(QLineEdit *edit, QWidget *container, const QVariant &value)
{
    if (has(edit, "dependent")) {
        const DependentScaling s = dependentScaling(edit);
        float x = toFloat(value);
        if (s.hasValueTable) {
            // A divisor of 0 has no meaningful reading: show 0 rather than infinity.
            if (s.divides)
                x = s.divisor != 0 ? x / static_cast<float>(s.divisor) : 0.0f;
            x = x * s.k;
        }
        if (has(edit, "rangeTable") && s.hasRange) {
            const float minScaled = s.rangeMin.toFloat() * s.k;
            const float maxScaled = s.rangeMax.toFloat() * s.k;
            const QString minText = general(minScaled);
            const QString maxText = general(maxScaled);
            auto *validator = new RealDoubleValidator(minText.toDouble(), maxText.toDouble(), s.decimals, edit);
            validator->setNotation(QDoubleValidator::StandardNotation);
            const QValidator *old = edit->validator();
            edit->setValidator(validator);
            if (old && old->parent() == edit)
                delete old;
            if (s.fixedRange) {
                edit->setToolTip(QStringLiteral("Range : ") + minText + QStringLiteral("~") + maxText);
                const float stepped = maxText.toFloat() * x / 4096.0f;
                edit->setText(fixed(stepped, s.decimals));
                return;
            }
            const float resolution = s.k / static_cast<float>(s.divisor);
            edit->setToolTip(QStringLiteral("Range : ") + minText + QStringLiteral("~") + maxText
                             + QStringLiteral(", Resolution : ") + general(resolution));
        }
        // A 4096-step item without a usable range has no reading to show.
        if (!s.fixedRange)
            edit->setText(fixed(x, s.decimals));
        return;
    }

    // A text field takes what is typed or pasted whole: a text longer than its register
    // holds stands in the field and is refused at the update, never cut to fit.
    if (isFloating(value)) {
        // As many decimals as the field takes: a whole-number setting shows none.
        const auto *doubleValidator = qobject_cast<const QDoubleValidator *>(edit->validator());
        int decimals = doubleValidator ? doubleValidator->decimals() : 3;
        if (qobject_cast<const QIntValidator *>(edit->validator()))
            decimals = 0;
        edit->setText(fixed(toDouble(value), decimals));
    } else {
        edit->setText(toText(value));
    }

    const auto *caption = container->findChild<QLabel *>(QStringLiteral("name"));
    const QString captionText = caption ? caption->text() : QString();
    if (captionText == QLatin1String("Rated Voltage")) {
        if (auto *intValidator = qobject_cast<QIntValidator *>(const_cast<QValidator *>(edit->validator()))) {
            const int limit = restrictor->voltageLimit();
            intValidator->setTop(limit);
            edit->setToolTip(QStringLiteral("Range : ") + QString::number(intValidator->bottom(), 10)
                             + QStringLiteral("~") + QString::number(limit, 10));
        }
    } else if (captionText == QLatin1String("Rated Current")) {
        if (auto *doubleValidator = qobject_cast<QDoubleValidator *>(const_cast<QValidator *>(edit->validator()))) {
            const float factor = restrictor->ctFactor();
            const float bottom = static_cast<float>(doubleValidator->bottom());
            doubleValidator->setTop(factor);
            edit->setToolTip(QStringLiteral("Range : ") + general(bottom) + QStringLiteral("~") + general(factor));
        }
    } else if (captionText == QLatin1String("CT1") || captionText == QLatin1String("CT41")) {
        // The text of a transformer with a 1 A or 5 A secondary, whose primary the field
        // takes from 1 to 50000. A field of another range (an OvriDC EV's CT1 takes 1 to
        // 65535) keeps its own tool tip: the range shown is the range the field applies,
        // and the one its refusal names.
        const auto *intValidator = qobject_cast<const QIntValidator *>(edit->validator());
        if (intValidator && intValidator->bottom() == 1 && intValidator->top() == 50000)
            edit->setToolTip(QStringLiteral("Range : 1~50000 or 5~50000"));
    }
}

namespace {

// Items the independent wiring locks ("isIICLocked") cannot be changed while it is on.
void lockWhileIndependent(QWidget *container)
{
    if (auto *caption = container->findChild<QLabel *>(QStringLiteral("name")))
        caption->setEnabled(false);
}

void showRadio(QWidget *container, const QVariant &value, bool locked)
{
    auto *group = container->findChild<QButtonGroup *>(QStringLiteral("value"));
    if (!group)
        return;
    if (QAbstractButton *button = group->button(toInt(value)))
        button->setChecked(true);
    if (locked && has(group, "isIICLocked")) {
        for (QAbstractButton *button : group->buttons())
            button->setEnabled(false);
        lockWhileIndependent(container);
    }
}

void showComboItem(QWidget *container, const QVariant &value, bool locked)
{
    auto *combo = container->findChild<QComboBox *>(QStringLiteral("value"));
    if (!combo)
        return;
    showCombo(combo, value);
    if (locked && has(combo, "isIICLocked")) {
        combo->setEnabled(false);
        lockWhileIndependent(container);
    }
}

// A text that does not parse in the kind's format leaves the editor as it was.
void showDateTime(QWidget *container, int kind, const QVariant &value)
{
    if (auto *edit = container->findChild<QDateTimeEdit *>(QStringLiteral("value"))) {
        const QDateTime time = DateTimeTexts::parse(kind, toText(value));
        if (time.isValid()) {
            edit->setSpecialValueText(QString()); // no longer marked as not read
            edit->setDateTime(time);
        }
    }
}

// Module sections: the title says whether the slot holds a module. The title as
// built is kept, so a later fill replaces the mark rather than adding another
// (and still reads the slot name from the title's end).
void markModuleSections(QWidget *page, const QVector<ModuleSlot> &moduleList)
{
    if (!page)
        return;
    for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("mainLabel"), Qt::FindChildrenRecursively)) {
        QVariant original = label->property("moduleTitle");
        if (!original.isValid()) {
            if (!label->text().contains(QLatin1String("MDX-IO")))
                continue;
            original = label->text();
            label->setProperty("moduleTitle", original);
        }
        const QString title = original.toString();
        const bool fitted = ViewUpdater::isModuleFitted(title.right(4), moduleList);
        label->setText(title + QStringLiteral(" ")
                       + (fitted ? QStringLiteral("<font color=\"#3CB371\">(Available)</font>")
                                 : QStringLiteral("<font color=\"#DC143C\">(Unavailable)</font>")));
    }
}

} // namespace

void ViewUpdater::showSettingValue(QWidget *container, int kind, const QVariant &v, bool locked)
{
    switch (kind) {
    case ItemKind::Label:
        if (auto *label = container->findChild<QLabel *>(QStringLiteral("value")))
            label->setText(labelText(label, v));
        break;
    // The marks of an item not read (NotReadItems) go with its first value. The state is
    // set whole: setChecked on a box left partially checked changes it unseen, the mark
    // staying on screen until the box is drawn for another reason.
    case ItemKind::CheckBox:
        if (auto *box = container->findChild<QCheckBox *>(QStringLiteral("value"))) {
            box->setCheckState(toInt(v) != 0 ? Qt::Checked : Qt::Unchecked);
            box->setTristate(false);
        }
        break;
    case ItemKind::BitCheckBox:
        if (auto *box = container->findChild<QCheckBox *>(QStringLiteral("value"))) {
            box->setCheckState(bitValue(toText(v), integer(box, "bitPosition")) != 0 ? Qt::Checked : Qt::Unchecked);
            box->setTristate(false);
        }
        break;
    case ItemKind::Radio:
        showRadio(container, v, locked);
        break;
    case ItemKind::BitRadio:
        if (auto *group = container->findChild<QButtonGroup *>(QStringLiteral("value"))) {
            if (QAbstractButton *button = group->button(bitValue(toText(v), integer(group, "bitPosition"))))
                button->setChecked(true);
        }
        break;
    case ItemKind::ComboBox:
    case ItemKind::BitComboBox:
        showComboItem(container, v, locked);
        break;
    case ItemKind::LineEdit:
        if (auto *edit = container->findChild<QLineEdit *>(QStringLiteral("value")))
            fillLineEdit(edit, container, v);
        break;
    case ItemKind::IpEdit:
        if (auto *edit = container->findChild<QLineEdit *>(QStringLiteral("value")))
            edit->setText(toText(v));
        break;
    case ItemKind::SpinBox:
        if (auto *spin = container->findChild<QSpinBox *>(QStringLiteral("value"))) {
            spin->setSpecialValueText(QString());
            spin->setValue(toInt(v));
        }
        break;
    case ItemKind::DateTimeMonthDayHourMinute:
    case ItemKind::DateMonthDay:
    case ItemKind::TimeHourMinute:
    case ItemKind::DateTimeDayTime:
        showDateTime(container, kind, v);
        break;
    default:
        break;
    }
}

void ViewUpdater::updateSettingPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    const QVector<ModuleSlot> moduleList = restrictor->moduleSlots();
    const MeterMode mode = restrictor->meterMode();
    const bool locked = mode.independentOff == 0;

    for (const ModbusValuePair &pair : values) {
        const int id = pair.first;
        const QVariant &v = pair.second;
        if (QWidget *container = itemContainer(page, id)) {
            // A register the meter sent nothing for shows as not read, never as the value
            // an invalid one converts to (the first choice of a list, a zero).
            if (v.isValid())
                showSettingValue(container, infoMap.value(id).kind, v, locked);
            else
                NotReadItems::mark(container);
        }
        ItemInfo &info = infoMap[id];
        info.readValue = v;
        info.editedValue = v;
    }
    markModuleSections(page, moduleList);
}
