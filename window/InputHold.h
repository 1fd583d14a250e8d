#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the user's input (widgets/UserInput) away from a meter window while one of its
// actions stands between the press and its question: a notice that passes by itself
// ("Clearing...") or the wait for a page read to end. Taken then, a tree click would open
// another page under the question, and a Space on the button would start the action again;
// the question would then write what another page showed, or come twice. The window's own
// boxes are windows of their own and keep their input. From construction until release()
// or destruction.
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
    QPointer<QWidget> m_window;
    bool m_holding = false;
};
