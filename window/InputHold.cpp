#include "window/InputHold.h"

#include "widgets/UserInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

InputHold::InputHold(QWidget *window) : m_window(window)
{
    if (m_window && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_holding = true;
    }
}

InputHold::~InputHold() { release(); }

void InputHold::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || !watched->isWidgetType() || !UserInput::isUserInput(event))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // isAncestorOf stays within one window: the notice and the question are not held.
    const bool held = widget == m_window || m_window->isAncestorOf(widget);
    return held && UserInput::refuse(event);
}
