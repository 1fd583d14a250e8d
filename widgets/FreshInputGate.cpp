#include "widgets/FreshInputGate.h"

#include "widgets/UserInput.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

FreshInputGate::FreshInputGate(QWidget *box) : QObject(box), m_box(box)
{
    m_box->installEventFilter(this);
    watchChildren();
}

void FreshInputGate::watchChildren()
{
    // Buttons a box creates later (a message box sets its buttons up before it is shown)
    // are taken in at each show.
    for (QWidget *child : m_box->findChildren<QWidget *>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

void FreshInputGate::openWhenDrawn()
{
    if (m_open || m_opening)
        return;
    m_opening = true;
    // Drawn is not yet seen: a second key of a quick pair, or the second click of a double
    // click whose first pressed the button that asks, comes within the platform's
    // double-click interval and would answer a box the user never read.
    const int show = m_shows;
    QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this, [this, show]() {
        // Whatever the window system took before now came before: handled while still shut,
        // also when the program was too busy to look at its input in time.
        const QPointer<FreshInputGate> alive(this);
        QGuiApplication::sync();
        if (!alive)
            return;
        m_opening = false;
        m_open = show == m_shows && m_box->isVisible();
        if (!m_open && m_box->isVisible())
            m_box->update(); // shown again meanwhile: opens on its next drawing
    });
}

bool FreshInputGate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        if (event->type() == QEvent::Show) {
            ++m_shows;
            m_open = false;
            watchChildren();
        } else if (event->type() == QEvent::Hide) {
            m_open = false;
        } else if (event->type() == QEvent::Paint) {
            openWhenDrawn();
        }
    }
    if (!UserInput::isUserInput(event))
        return false;
    if (!m_open)
        return UserInput::refuse(event);
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    return keyEvent && static_cast<QKeyEvent *>(event)->isAutoRepeat();
}
