#pragma once

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class ViewMsgBox;
}

// The meter window's notice and question box: an icon, a message and Ok/Cancel.
// show() for a progress notice or a warning, exec() for a question (1 Ok, 0 Cancel); a key
// or click that came before the box was on screen answers nothing. A box with its buttons
// takes the keyboard when it appears, so that Return and Escape close a warning as they
// answer a question, also without a window manager to give it the focus. A text longer
// than the drawn label holds makes the label, and the box with it, taller. A box shown
// while its window is still a window of its own (the meter window's "Connecting..."
// before the window is put into its tab) moves, when the window is put into another,
// to where a box of that window opens, centred over the window that now holds it.
class FreshInputGate;

class ViewMsgBox : public QDialog
{
    Q_OBJECT

public:
    explicit ViewMsgBox(QWidget *parent = nullptr);
    ~ViewMsgBox() override;

    void setText(const QString &text);
    // An image that cannot be loaded leaves an empty pixmap.
    void setIcon(const QString &filePath);
    // A notice that passes by itself ("Clearing..."): no buttons, and no key answers or
    // closes it. Off again, the box has its Ok and Cancel.
    void setPassingNotice(bool passing);
    bool isPassingNotice() const { return m_passingNotice; }
    // A notice the user may end (a wait that can be given up): Cancel only, Esc answers it
    // as Cancel. Off again, the box has its Ok and Cancel.
    void setCancelOnly(bool cancelOnly);
    // Whether a key or click now answers the box: only once it has been on screen, so
    // that nothing done before it appeared answers it.
    bool takesInput() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fitTextHeight();

    QScopedPointer<Ui::ViewMsgBox> ui;
    // The form's geometry, which a long text only ever adds height to.
    int m_drawnLabelHeight = 0;
    int m_drawnButtonTop = 0;
    int m_drawnHeight = 0;
    bool m_passingNotice = false;
    FreshInputGate *m_gate = nullptr;
};
