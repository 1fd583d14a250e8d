#include "widgets/ViewMsgBox.h"

#include "ui_ViewMsgBox.h"

#include <QPixmap>

ViewMsgBox::ViewMsgBox(QWidget *parent) : QDialog(parent), ui(new Ui::ViewMsgBox) { ui->setupUi(this); }

ViewMsgBox::~ViewMsgBox() = default;

void ViewMsgBox::setText(const QString &text) { ui->msg_label->setText(text); }

void ViewMsgBox::setIcon(const QString &filePath) { ui->icon_label->setPixmap(QPixmap(filePath)); }
