#include "window/InputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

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
    if (!m_window || !watched->isWidgetType() || !isUserInput(event))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // isAncestorOf stays within one window: the notice and the question are not held.
    return widget == m_window || m_window->isAncestorOf(widget);
}
