#include "app/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void AfterFirstPaint::run(QWidget *window, QObject *context, std::function<void()> job)
{
    // Owned by the window: gone with it when it is deleted unpainted.
    new AfterFirstPaint(window, context, std::move(job));
}

AfterFirstPaint::AfterFirstPaint(QWidget *window, QObject *context, std::function<void()> job)
    : QObject(window), context(context), job(std::move(job))
{
    window->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // A zero timer runs once the event loop is back, after this paint event's frame has
        // been flushed; the context ends it when it goes first.
        QTimer::singleShot(0, context, std::move(job));
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}
