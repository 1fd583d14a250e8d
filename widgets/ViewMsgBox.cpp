#include "widgets/ViewMsgBox.h"

#include "ui_ViewMsgBox.h"
#include "widgets/FreshInputGate.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPixmap>

ViewMsgBox::ViewMsgBox(QWidget *parent) : QDialog(parent), ui(new Ui::ViewMsgBox)
{
    ui->setupUi(this);
    m_drawnLabelHeight = ui->msg_label->height();
    m_drawnButtonTop = ui->button_box->y();
    m_drawnHeight = height();
    m_gate = new FreshInputGate(this);
    if (parent)
        parent->installEventFilter(this);
}

// A dialog is placed over its parent's window when it is shown. The meter window shows
// its first notice before the main window takes it into a tab, so that notice was placed
// over the meter window alone, hidden and not yet sized by the tab; placed again once the
// window has its place, it stands where every later box of the tab opens.
bool ViewMsgBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::ParentChange && isVisible()) {
        adjustPosition(parentWidget());
        // As after the placement on show: a later show places the box again.
        setAttribute(Qt::WA_Moved, false);
    }
    return QDialog::eventFilter(watched, event);
}

ViewMsgBox::~ViewMsgBox() = default;

void ViewMsgBox::setText(const QString &text)
{
    ui->msg_label->setText(text);
    fitTextHeight();
}

void ViewMsgBox::setIcon(const QString &filePath) { ui->icon_label->setPixmap(QPixmap(filePath)); }

void ViewMsgBox::setPassingNotice(bool passing)
{
    m_passingNotice = passing;
    // Hidden and disabled: a button that kept the focus would still take Return.
    ui->button_box->setVisible(!passing);
    ui->button_box->setEnabled(!passing);
}

void ViewMsgBox::setCancelOnly(bool cancelOnly)
{
    ui->button_box->setStandardButtons(cancelOnly ? QDialogButtonBox::Cancel
                                                  : QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

bool ViewMsgBox::takesInput() const { return m_gate->isOpen(); }

void ViewMsgBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A question is made active by its modal run; a warning shown without blocking is not,
    // and the keys would go on to the window under it. The notice that passes by itself
    // takes no answer and leaves the keyboard where it is.
    if (!m_passingNotice)
        activateWindow();
}

void ViewMsgBox::keyPressEvent(QKeyEvent *event)
{
    // Return, Enter and Escape would answer it; the notice ends by itself.
    if (m_passingNotice) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ViewMsgBox::closeEvent(QCloseEvent *event)
{
    if (m_passingNotice) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The label was drawn for short notices; the longer warnings wrap to more lines than
// its height holds. The label keeps its drawn size as the least and grows downwards to
// its wrapped text, and the buttons and the dialog move down with it, so no line of a
// warning is lost. A shorter text returns the box to its drawn size.
void ViewMsgBox::fitTextHeight()
{
    QLabel *label = ui->msg_label;
    const int textHeight = label->heightForWidth(label->width());
    const int grow = qMax(0, textHeight - m_drawnLabelHeight);
    label->resize(label->width(), m_drawnLabelHeight + grow);
    ui->button_box->move(ui->button_box->x(), m_drawnButtonTop + grow);
    resize(width(), m_drawnHeight + grow);
}
