#pragma once

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class ViewMsgBox;
}

// The meter window's notice and question box: an icon, a message and Ok/Cancel.
// show() for a progress notice, exec() for a question (1 Ok, 0 Cancel).
class ViewMsgBox : public QDialog
{
    Q_OBJECT

public:
    explicit ViewMsgBox(QWidget *parent = nullptr);
    ~ViewMsgBox() override;

    void setText(const QString &text);
    // An image that cannot be loaded leaves an empty pixmap.
    void setIcon(const QString &filePath);

private:
    QScopedPointer<Ui::ViewMsgBox> ui;
};
