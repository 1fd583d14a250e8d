#include "widgets/DrawerButton.h"

DrawerButton::DrawerButton(QWidget *parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &DrawerButton::iconChange);
}

DrawerButton::~DrawerButton() = default;

void DrawerButton::setOffIcon(const QIcon &icon)
{
    m_offIcon = icon;
    setIcon(icon);
}

void DrawerButton::setOnIcon(const QIcon &icon) { m_onIcon = icon; }

void DrawerButton::setState(bool state)
{
    m_state = state;
    setIcon(m_state ? m_onIcon : m_offIcon);
    emit stateChanged(m_model, m_state);
}

void DrawerButton::setModel(MeterModel model) { m_model = model; }

void DrawerButton::iconChange(int /*state*/)
{
    m_state = !m_state;
    setIcon(m_state ? m_onIcon : m_offIcon);
    emit stateChanged(m_model, m_state);
}
