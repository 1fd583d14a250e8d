#pragma once

#include <QObject>

class QWidget;

// Lets a box be answered only by what the user did once it could have read it. A key
// pressed or a click made before (during a notice that stood there before it, or while the
// box was still being shown) may reach the box only after it appears, and so may the
// second key of a quick pair or the second click of a double click: none must answer a
// question the user never saw. Every user input (widgets/UserInput) for the box and its
// children is dropped until the platform's double-click interval has passed since the box
// was drawn and what the window system took up to then is handled. A key held down since
// before (its auto-repeat) answers nothing either. Owned by the box; from each show of it on.
class FreshInputGate : public QObject
{
    Q_OBJECT

public:
    explicit FreshInputGate(QWidget *box);

    // Whether a key or a click now reaches the box.
    bool isOpen() const { return m_open; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchChildren();
    void openWhenDrawn();

    QWidget *m_box;
    bool m_open = false;
    bool m_opening = false;
    int m_shows = 0;
};
