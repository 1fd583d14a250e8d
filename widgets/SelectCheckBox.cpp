#include "widgets/SelectCheckBox.h"

SelectCheckBox::SelectCheckBox(QWidget *parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::stateChanged, this, &SelectCheckBox::sendTag);
}

void SelectCheckBox::setTag(const QVariant &tag) { m_tag = tag; }

void SelectCheckBox::sendTag(int state)
{
    if (state == Qt::Checked)
        emit addTag(m_tag);
    else
        emit removeTag(m_tag);
}
