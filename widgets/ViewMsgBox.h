#pragma once

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class ViewMsgBox;
}

// The meter window's notice and question box: an icon, a message and Ok/Cancel.
// show() for a progress notice, exec() for a question (1 Ok, 0 Cancel). A text longer
// than the drawn label holds makes the label, and the box with it, taller. A box shown
// while its window is still a window of its own (the meter window's "Connecting..."
// before the window is put into its tab) moves, when the window is put into another,
// to where a box of that window opens, centred over the window that now holds it.
class ViewMsgBox : public QDialog
{
    Q_OBJECT

public:
    explicit ViewMsgBox(QWidget *parent = nullptr);
    ~ViewMsgBox() override;

    void setText(const QString &text);
    // An image that cannot be loaded leaves an empty pixmap.
    void setIcon(const QString &filePath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTextHeight();

    QScopedPointer<Ui::ViewMsgBox> ui;
    // The form's geometry, which a long text only ever adds height to.
    int m_drawnLabelHeight = 0;
    int m_drawnButtonTop = 0;
    int m_drawnHeight = 0;
};
