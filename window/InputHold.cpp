#include "window/InputHold.h"

#include "widgets/UserInput.h"

#include <QCoreApplication>
#include <QDialog>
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
    // The closes refused while holding come now, as the program's own: each window asks
    // what its close asks (the main window its exit question).
    for (const QPointer<QWidget> &asked : qAsConst(m_closesAsked)) {
        if (asked)
            QMetaObject::invokeMethod(asked, &QWidget::close, Qt::QueuedConnection);
    }
    m_closesAsked.clear();
}

bool InputHold::isOwnBox(const QObject *receiver) const
{
    // A shortcut goes to its action or shortcut object: it belongs to the widget it is in.
    while (receiver && !receiver->isWidgetType())
        receiver = receiver->parent();
    if (!receiver)
        return false;
    const QWidget *top = static_cast<const QWidget *>(receiver)->window();
    if (!qobject_cast<const QDialog *>(top) || top == m_window->window())
        return false;
    for (const QObject *owner = top->parent(); owner; owner = owner->parent()) {
        if (owner == m_window)
            return true;
    }
    return false;
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    // The window system's window hands each event on to its widgets, where it is held or not.
    if (!m_window || watched->isWindowType() || !UserInput::isUserInput(event))
        return false;
    if (isOwnBox(watched))
        return false;
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        auto *closing = static_cast<QWidget *>(watched);
        if (!m_closesAsked.contains(closing))
            m_closesAsked.append(closing);
    }
    return UserInput::refuse(event);
}
