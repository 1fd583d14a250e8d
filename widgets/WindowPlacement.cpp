#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Before a window is first shown its frame is unknown; this much is kept free around it,
// about what a window manager's title bar and borders take.
const QMargins frameReserve(2, 36, 2, 2);

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
    if (known.isNull() || known.left() < 0 || known.top() < 0 || known.right() < 0 || known.bottom() < 0)
        return frameReserve;
    return known;
}

QScreen *screenFor(const QWidget *window, const QWidget *owner)
{
    if (owner && owner->screen())
        return owner->screen();
    if (window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

QRect frameInside(const QRect &area, const QRect &wanted)
{
    QRect frame(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

void placeInsideScreen(QWidget *window, const QWidget *owner)
{
    const QScreen *screen = screenFor(window, owner);
    if (window->isVisible() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    QRect wanted(window->pos(), window->size().grownBy(margins));
    // A window that opens again keeps the place it had (or was moved to by the user).
    if (!window->testAttribute(Qt::WA_Moved)) {
        const bool overOwner = owner && owner->isVisible() && owner->screen() == screen;
        wanted.moveCenter(overOwner ? owner->frameGeometry().center() : area.center());
    }
    const QRect frame = frameInside(area, wanted);
    if (frame.size() != wanted.size())
        window->resize(frame.size().shrunkBy(margins).expandedTo(window->minimumSize()));
    window->move(frame.topLeft());
}
