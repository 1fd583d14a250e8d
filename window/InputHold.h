#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

class QWidget;

// Keeps the user's input (widgets/UserInput) away from the whole program while one of a
// meter window's actions stands between the press and its answer: a notice that passes by
// itself ("Clearing..."), the wait for a page read to end, and the question. Taken then,
// a tree click would open another page under the question, a Space on the button would
// start the action again, a click on another meter's tab would put the question over a
// page it does not write, and the menus, the update window and the main window's close
// would start what stops or ends the read the question waits for. Only the holding
// window's own boxes (its notice and its question, dialogs of their own) take input. From
// construction until release() or destruction. A close the window system asks for meanwhile
// (the title bar's close button) is kept, not lost: it is asked again once the hold ends.
class InputHold : public QObject
{
public:
    explicit InputHold(QWidget *window);
    ~InputHold() override;
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOwnBox(const QObject *receiver) const;

    QPointer<QWidget> m_window;
    bool m_holding = false;
    QVector<QPointer<QWidget>> m_closesAsked;
};
