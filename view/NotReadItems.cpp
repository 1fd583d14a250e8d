#include "view/NotReadItems.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Shown in place of a spin box's or a date-time editor's value while it holds its minimum:
// a blank, so that nothing of it reads as a value.
const QString blankValueText = QStringLiteral(" ");

template <class Editor>
QList<Editor *> editors(QWidget *root)
{
    return root->findChildren<Editor *>(QStringLiteral("value"));
}

void blank(QSpinBox *spin)
{
    spin->setSpecialValueText(blankValueText);
    spin->setValue(spin->minimum());
}

void blank(QDateTimeEdit *edit)
{
    edit->setSpecialValueText(blankValueText);
    edit->setDateTime(edit->minimumDateTime());
}

void uncheckAll(QButtonGroup *group)
{
    // An exclusive group keeps one button checked; let go for a moment, all are cleared.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(exclusive);
}

// A parameter-selection or data-log setting page names its controls itself. Its lists
// take no choice: an empty chosen list would read as a meter that logs nothing, and a
// choice made there could not be told from the meter's.
void markSelection(QWidget *root)
{
    for (const char *name : {"sectorSpin", "intervalSpin"})
        if (auto *spin = root->findChild<QSpinBox *>(QString::fromLatin1(name)))
            blank(spin);
    for (const char *name : {"afterEdit", "startEdit", "endEdit"})
        if (auto *edit = root->findChild<QDateTimeEdit *>(QString::fromLatin1(name)))
            blank(edit);
    if (auto *group = root->findChild<QButtonGroup *>(QStringLiteral("timeButtonGrp")))
        uncheckAll(group);
    if (auto *trees = root->findChild<QWidget *>(QStringLiteral("treeWidget")))
        trees->setEnabled(false);
}

} // namespace

void NotReadItems::mark(QWidget *root)
{
    if (!root)
        return;
    for (QComboBox *combo : editors<QComboBox>(root))
        combo->setCurrentIndex(-1);
    for (QLineEdit *edit : editors<QLineEdit>(root))
        edit->clear();
    for (QSpinBox *spin : editors<QSpinBox>(root))
        blank(spin);
    for (QDateTimeEdit *edit : editors<QDateTimeEdit>(root))
        blank(edit);
    for (QCheckBox *box : editors<QCheckBox>(root)) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
    for (QButtonGroup *group : editors<QButtonGroup>(root))
        uncheckAll(group);
    for (QLabel *label : editors<QLabel>(root))
        label->clear();
    markSelection(root);
}
