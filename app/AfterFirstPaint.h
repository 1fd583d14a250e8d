#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a job once a window's first frame is on its way to the screen. The job waits for the
// window's first paint event and then for the event loop: a paint event comes while the
// frame is drawn, which is handed to the display (and flushed) before the loop runs the
// next timer. Work that need not be done before the user sees the window then no longer
// holds the frame up.
class AfterFirstPaint : public QObject
{
public:
    // The job runs once, unless context is gone by then; nothing runs when the window is
    // deleted before its first paint.
    static void run(QWidget *window, QObject *context, std::function<void()> job);

private:
    AfterFirstPaint(QWidget *window, QObject *context, std::function<void()> job);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QObject *context;
    std::function<void()> job;
};
