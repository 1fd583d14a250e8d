// Edit rules: items that refill, re-range, enable or disable other items of
// the page, carried as rule properties on the source item's editor.
#include "view/ViewUpdater.h"

#include "pages/ItemKind.h"
#include "view/CommonRestrictor.h"
#include "view/ItemProperties.h"
#include "widgets/TextFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>

using namespace ItemProperties;

namespace {

// A combo box was sized for the options it was built with; options that follow the
// wiring, CT type or module can be longer (a list built empty gets "None", "Vab"), so its
// width grows until every new option shows whole. It never shrinks.
void widenToShow(QComboBox *combo, const QStringList &options)
{
    // Equal minimum and maximum mean a fixed width. Such a box is fixed again by fixWidthShowing,
    // starting from its present width, instead of getting a larger minimum alone.
    if (combo->minimumWidth() == combo->maximumWidth()) {
        fixWidthShowing(combo, combo->width(), options);
        return;
    }
    // An empty option list leaves this at 0, so the minimum below stays as it is.
    int needed = 0;
    for (const QString &option : options)
        needed = qMax(needed, widthShowing(combo, option));
    // A box with a minimum of 80 goes to 120 when an option needs 120, and stays at 80 when the
    // longest needs 60.
    if (combo->minimumWidth() < needed)
        combo->setMinimumWidth(needed);
}

// Replaces a combo box's options and keeps its text when the new list has it.
void refillCombo(QComboBox *combo, const QStringList &options)
{
    // Read before clear(), which empties the current text. Signals stay on during the refill, so a
    // rule wired to this combo box runs again and ends on the final selection.
    const QString previous = combo->currentText();
    combo->clear();
    combo->addItems(options);
    widenToShow(combo, options);
    // The match is exact and case-sensitive. When the old text is gone the selection stays where
    // adding the items left it, normally on the first option.
    const int index = combo->findText(previous);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// Keeps the order of the array. A rule without an entry for the looked-up value arrives here as an
// empty array and gives an empty list, which refillCombo turns into an empty combo box.
QStringList arrayTexts(const QJsonArray &array)
{
    QStringList texts;
    for (int i = 0; i < array.size(); ++i)
        texts.append(elementText(array, i));
    return texts;
}

} // namespace

// The editor has to be of the widget class that belongs to the kind, because the casts yield null
// for any other. The container serves the combo box branch alone, where the caption is looked up.
// Kinds outside this switch can be targets of a rule but do not start one.
void ViewUpdater::wireRules(int kind, QWidget *container, QObject *editor)
{
    switch (kind) {
    case ItemKind::BitCheckBox:
        wireBitCheckBoxRules(qobject_cast<QCheckBox *>(editor));
        break;
    case ItemKind::Radio: {
        auto *group = qobject_cast<QButtonGroup *>(editor);
        if (has(group, "enableSpecialRestriction")) {
            // idClicked comes from clicks and not from setChecked, so a button checked by code
            // does not run the rule. The direct call covers the button checked at wiring time;
            // with none checked the id is -1 and the rule is asked for the entry "-1".
            connect(group, &QButtonGroup::idClicked, this,
                    [this, group](int id) { enableSpecialRestriction(id, group); });
            enableSpecialRestriction(group->checkedId(), group);
        }
        break;
    }
    case ItemKind::ComboBox:
        wireComboBoxRules(container, qobject_cast<QComboBox *>(editor));
        break;
    case ItemKind::LineEdit: {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (has(edit, "rangeSpecialRestriction")) {
            connect(edit, &QLineEdit::textChanged, this,
                    [this, edit](const QString &text) { rangeSpecialRestriction(text, edit); });
            rangeSpecialRestriction(edit->text(), edit);
        }
        break;
    }
    case ItemKind::SpinBox:
        wireSpinBoxRules(qobject_cast<QSpinBox *>(editor));
        break;
    default:
        break;
    }
}

// Each rule also runs once right away, so the page starts in the state its read values imply.
void ViewUpdater::wireBitCheckBoxRules(QCheckBox *box)
{
    // A box may carry both rules. The enabling one is connected and run first, so for a target
    // named in both the disabling rule has the last word, at the start and on later changes alike.
    if (has(box, "andEnableRestriction")) {
        connect(box, &QCheckBox::stateChanged, this, [this, box](int state) { checkEnableRestriction(state, box); });
        checkEnableRestriction(box->checkState(), box);
    }
    if (has(box, "andDisableRestriction")) {
        connect(box, &QCheckBox::stateChanged, this, [this, box](int state) { checkDisableRestriction(state, box); });
        checkDisableRestriction(box->checkState(), box);
    }
}

// A combo box follows one rule at most, the first it carries in this order.
void ViewUpdater::wireComboBoxRules(QWidget *container, QComboBox *combo)
{
    if (has(combo, "valueSpecialRestriction")) {
        connect(combo, &QComboBox::currentTextChanged, this,
                [this, combo](const QString &text) { valueSpecialRestriction(text, combo); });
        valueSpecialRestriction(combo->currentText(), combo);
    } else if (has(combo, "enableSpecialRestriction")) {
        connect(combo, &QComboBox::currentTextChanged, this,
                [this, combo](const QString &text) { enableSpecialRestriction(text, combo); });
        enableSpecialRestriction(combo->currentText(), combo);
    } else if (has(combo, "andDisableRestriction")) {
        // The signal's text is ignored because the rule reads the current text from the combo box
        // itself.
        connect(combo, &QComboBox::currentTextChanged, this,
                [this, combo](const QString &) { checkDisableRestriction(combo); });
        checkDisableRestriction(combo);
    } else if (has(combo, "temporaryDisable")) {
        // No signal is connected here, so a later change of the text does not lift this.
        combo->setDisabled(true);
    } else {
        // Reached by combo boxes without any of the rule properties above; one that carries a rule
        // keeps the options it was built with unless another item's rule refills it.
        refillFittedOptions(container, combo);
    }
}

// Options that follow the meter's wiring, CT type or fitted modules, chosen by the item's caption.
void ViewUpdater::refillFittedOptions(QWidget *container, QComboBox *combo)
{
    // A missing caption gives an empty text, which matches none of the branches, and the options
    // stay as built.
    const auto *caption = container->findChild<QLabel *>(QStringLiteral("name"));
    const QString captionText = caption ? caption->text() : QString();
    if (captionText.contains(QLatin1String("Input Channel"))) {
        // The channel captions match by a part of the text, while the two CT captions below must
        // match whole, so "CT1" or "CT2 Ratio" would not be refilled.
        refillCombo(combo, restrictor->voltageChannelOptions());
    } else if (captionText == QLatin1String("CT2") || captionText == QLatin1String("CT42")) {
        refillCombo(combo, restrictor->currentOptions());
    } else if (captionText.contains(QLatin1String("AO Type")) || captionText.contains(QLatin1String("AI Type"))) {
        // The combo box names its module slot in a property of its own. For a slot without a
        // module the built options stay, since there is no module whose ranges could replace them.
        const QString slotName = text(combo, "ioType");
        if (isModuleFitted(slotName, restrictor->moduleSlots()))
            refillCombo(combo, restrictor->moduleRangeOptions(slotName));
    }
}

void ViewUpdater::wireSpinBoxRules(QSpinBox *spin)
{
    // The two rules are independent here, unlike those of a combo box: a spin box can set the
    // range of some items and enable others.
    if (has(spin, "valueSpecialRestriction")) {
        connect(spin, &QSpinBox::textChanged, this,
                [this, spin](const QString &text) { valueSpecialRestriction(text, spin); });
        valueSpecialRestriction(spin->text(), spin);
    }
    if (has(spin, "enableSpecialRestriction")) {
        connect(spin, &QSpinBox::textChanged, this,
                [this, spin](const QString &text) { enableSpecialRestriction(text, spin); });
        enableSpecialRestriction(spin->text(), spin);
    }
}

// The rule object holds one register key under "target" and, under each source text, the options
// for it. With {"target": T, "A": ["x", "y"]}, choosing "A" leaves x and y in T's list. A text
// without an entry empties the list, and a target that is not on the page ends the rule quietly.
void ViewUpdater::valueSpecialRestriction(QString value, QComboBox *combo)
{
    const QJsonObject rule = object(combo, "valueSpecialRestriction");
    QWidget *container = targetContainer(rule.value(QLatin1String("target")).toString());
    auto *target = container ? container->findChild<QComboBox *>(QStringLiteral("value")) : nullptr;
    if (!target)
        return;
    refillCombo(target, arrayTexts(rule.value(value).toArray()));
}

// Here "target" is an array, and the value itself is the new upper limit, with no table in
// between. A value of 12 gives each target found the range 0 to 12 and the tool tip "Range :
// 0~12".
void ViewUpdater::valueSpecialRestriction(QString value, QSpinBox *spin)
{
    const QJsonObject rule = object(spin, "valueSpecialRestriction");
    const int top = decimalInt(value);
    const QJsonArray targets = rule.value(QLatin1String("target")).toArray();
    for (int i = 0; i < targets.size(); ++i) {
        QWidget *container = targetContainer(elementText(targets, i));
        auto *target = container ? container->findChild<QSpinBox *>(QStringLiteral("value")) : nullptr;
        if (!target)
            continue;
        // setRange pulls a value above the new top down to it: a target showing 20 changes to 12
        // and signals that change like an edit.
        target->setRange(0, top);
        target->setToolTip(QStringLiteral("Range : 0~") + QString::number(top, 10));
    }
}

// Two parallel arrays: flag i, listed under the current text, belongs to target i. Skipping a
// target must therefore not shift the index.
void ViewUpdater::enableSpecialRestriction(QString value, QComboBox *combo)
{
    const QJsonObject rule = object(combo, "enableSpecialRestriction");
    const QJsonArray targets = rule.value(QLatin1String("target")).toArray();
    const QJsonArray flags = rule.value(value).toArray();
    for (int i = 0; i < targets.size(); ++i) {
        const QString key = elementText(targets, i);
        // value() looks the register up without inserting it. That matters because other code
        // walks infoMap by position, and an extra entry would shift what follows it.
        if (infoMap.value(registerIdOf(key)).kind != ItemKind::LineEdit)
            continue;
        QWidget *container = targetContainer(key);
        if (auto *edit = container ? container->findChild<QLineEdit *>(QStringLiteral("value")) : nullptr)
            edit->setEnabled(elementFlag(flags, i));
    }
}

// The same pairing of targets and flags as for a combo box, but the flags are listed under the
// decimal text of the button id, so button 2 reads the entry "2". More kinds of target are served,
// each found by its own widget class.
void ViewUpdater::enableSpecialRestriction(int id, QButtonGroup *buttonGrp)
{
    const QJsonObject rule = object(buttonGrp, "enableSpecialRestriction");
    const QJsonArray targets = rule.value(QLatin1String("target")).toArray();
    const QJsonArray flags = rule.value(QString::number(id, 10)).toArray();
    for (int i = 0; i < targets.size(); ++i) {
        const QString key = elementText(targets, i);
        QWidget *container = targetContainer(key);
        if (!container)
            continue;
        QWidget *editor = nullptr;
        switch (infoMap.value(registerIdOf(key)).kind) {
        case ItemKind::LineEdit:
        case ItemKind::IpEdit:
            editor = container->findChild<QLineEdit *>(QStringLiteral("value"));
            break;
        case ItemKind::ComboBox:
            editor = container->findChild<QComboBox *>(QStringLiteral("value"));
            break;
        case ItemKind::BitCheckBox:
            editor = container->findChild<QCheckBox *>(QStringLiteral("value"));
            break;
        // A target of another kind keeps its state, and its flag is passed over with it.
        default:
            break;
        }
        if (editor)
            editor->setEnabled(elementFlag(flags, i));
    }
}

// The rule lists register keys under "0", "1", "2" and so on. With a value of 2, targets under "0"
// to "2" are enabled and those under "3" are disabled. A second spin box named by
// "crossCheckTarget" can add its own conditions to the same targets.
void ViewUpdater::enableSpecialRestriction(QString value, QSpinBox *spin)
{
    // Per target register: enabled while every number it is listed under is at
    // most the value of the spin box that lists it.
    QMap<int, bool> flags;
    QVector<QPair<int, bool>> settings; // in listing order, for the single-source form
    auto walk = [this, &flags, &settings](const QJsonObject &rule, int current) {
        // The number of members bounds the count, so the keys have to run from "0" without a gap;
        // one beyond the count would not be reached.
        const int members = rule.size();
        for (int k = 0; k < members; ++k) {
            const QJsonArray keys = rule.value(QString::number(k, 10)).toArray();
            for (int i = 0; i < keys.size(); ++i) {
                const int id = registerIdOf(elementText(keys, i));
                const bool allowed = k <= current;
                // A refusal sticks. A register listed under 1 and 3 at a value of 2 is first
                // allowed, then refused, and stays refused whatever is walked later.
                auto it = flags.find(id);
                if (it == flags.end())
                    flags.insert(id, allowed);
                else if (!allowed)
                    it.value() = false;
                settings.append({id, allowed});
            }
        }
    };
    // Takes a register id, already resolved by the walk, where the other rules take a key. Spin
    // boxes and the two date or time kinds are switched; an item of another kind, or one not on
    // the page, is left alone.
    auto apply = [this](int id, bool enabled) {
        QWidget *container = itemContainer(pageArea, id);
        if (!container)
            return;
        const int kind = infoMap.value(id).kind;
        QWidget *editor = nullptr;
        if (kind == ItemKind::SpinBox)
            editor = container->findChild<QSpinBox *>(QStringLiteral("value"));
        else if (kind == ItemKind::DateMonthDay || kind == ItemKind::TimeHourMinute)
            editor = container->findChild<QDateTimeEdit *>(QStringLiteral("value"));
        if (editor)
            editor->setEnabled(enabled);
    };

    const QJsonObject rule = object(spin, "enableSpecialRestriction");
    const int current = decimalInt(value);
    if (!has(spin, "crossCheckTarget")) {
        walk(rule, current);
        // A register listed twice is set twice and the last setting stands. The numbers rise
        // during the walk, so that is its largest number, the strictest condition, and the outcome
        // equals the merged flags.
        for (const auto &setting : settings)
            apply(setting.first, setting.second);
        return;
    }
    walk(rule, current);
    // The other spin box is measured by its own rule against its own present value. If this one
    // stands at 3 and the other at 1, a register both list under 2 ends up disabled. Without the
    // other box on the page this rule decides alone.
    QWidget *otherContainer = targetContainer(text(spin, "crossCheckTarget"));
    if (auto *other = otherContainer ? otherContainer->findChild<QSpinBox *>(QStringLiteral("value")) : nullptr)
        walk(object(other, "enableSpecialRestriction"), other->value());
    // Applied after both walks, so no editor is enabled by one rule and disabled again by the
    // other along the way.
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        apply(it.key(), it.value());
}

void ViewUpdater::rangeSpecialRestriction(QString /*value*/, QLineEdit * /*edit*/)
{
    // Carrying the rule changes no item.
}

void ViewUpdater::checkDisableRestriction(int state, QCheckBox *check)
{
    const QJsonArray targets = object(check, "andDisableRestriction").value(QLatin1String("target")).toArray();
    for (int i = 0; i < targets.size(); ++i) {
        QWidget *container = targetContainer(elementText(targets, i));
        if (!container)
            continue;
        // Just a full check turns the target's box off; a partially checked source acts here like
        // an unchecked one.
        if (auto *box = container->findChild<QCheckBox *>(QStringLiteral("value")))
            box->setEnabled(state != Qt::Checked);
        if (targets.size() == 3)
            container->setEnabled(false);
    }
}

void ViewUpdater::checkDisableRestriction(QComboBox *check)
{
    // The word may stand anywhere in the text, but in this spelling: "reverse" does not count.
    const bool reverse = check->currentText().contains(QLatin1String("Reverse"), Qt::CaseSensitive);
    const QJsonArray targets = object(check, "andDisableRestriction").value(QLatin1String("target")).toArray();
    for (int i = 0; i < targets.size(); ++i) {
        // Switches the whole container, so the caption greys out with the editor. An editor
        // disabled on its own stays disabled when its container is enabled again.
        if (QWidget *container = targetContainer(elementText(targets, i)))
            container->setEnabled(!reverse);
    }
}

void ViewUpdater::checkEnableRestriction(int state, QCheckBox *check)
{
    const QJsonObject rule = object(check, "andEnableRestriction");
    // A partially checked source counts as on here. The boxes under "checkTarget" can then only
    // take the permission away: with the source checked and one of two such boxes unchecked, the
    // targets are disabled.
    bool allowed = state != Qt::Unchecked;
    const QJsonArray checkTargets = rule.value(QLatin1String("checkTarget")).toArray();
    for (int i = 0; i < checkTargets.size(); ++i) {
        QWidget *container = targetContainer(elementText(checkTargets, i));
        auto *box = container ? container->findChild<QCheckBox *>(QStringLiteral("value")) : nullptr;
        // A box that is not on the page does not count against the targets.
        if (box && box->checkState() == Qt::Unchecked)
            allowed = false;
    }
    const QJsonArray targets = rule.value(QLatin1String("target")).toArray();
    for (int i = 0; i < targets.size(); ++i) {
        QWidget *container = targetContainer(elementText(targets, i));
        if (auto *box = container ? container->findChild<QCheckBox *>(QStringLiteral("value")) : nullptr)
            box->setEnabled(allowed);
    }
}
