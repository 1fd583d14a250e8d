#include "widgets/UserInput.h"

#include <QEvent>

bool UserInput::isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    // Typed text too: what an input method commits for the keys typed through it, and
    // text dropped from another program. A refused drag is left unaccepted: no drop.
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return event->spontaneous();
    default:
        return false;
    }
}

bool UserInput::refuse(QEvent *event)
{
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}
