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

} // namespace

void NotReadItems::mark(QWidget *root)
{
    if (!root)
        return;
    for (QComboBox *combo : editors<QComboBox>(root))
        combo->setCurrentIndex(-1);
    for (QLineEdit *edit : editors<QLineEdit>(root))
        edit->clear();
    for (QSpinBox *spin : editors<QSpinBox>(root)) {
        spin->setSpecialValueText(blankValueText);
        spin->setValue(spin->minimum());
    }
    for (QDateTimeEdit *edit : editors<QDateTimeEdit>(root)) {
        edit->setSpecialValueText(blankValueText);
        edit->setDateTime(edit->minimumDateTime());
    }
    for (QCheckBox *box : editors<QCheckBox>(root)) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
    for (QButtonGroup *group : editors<QButtonGroup>(root)) {
        // An exclusive group keeps one button checked; let go for a moment, all are cleared.
        const bool exclusive = group->exclusive();
        group->setExclusive(false);
        for (QAbstractButton *button : group->buttons())
            button->setChecked(false);
        group->setExclusive(exclusive);
    }
    for (QLabel *label : editors<QLabel>(root))
        label->clear();
}
