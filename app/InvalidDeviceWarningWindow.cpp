#include "app/InvalidDeviceWarningWindow.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>

#include "ui_InvalidDeviceWarningWindow.h"

InvalidDeviceWarningWindow::InvalidDeviceWarningWindow(QWidget *parent)
    : QWidget(parent), ui(new Ui::InvalidDeviceWarningWindow)
{
    ui->setupUi(this);
}

InvalidDeviceWarningWindow::~InvalidDeviceWarningWindow() = default;

void InvalidDeviceWarningWindow::setWarningText(const QString &text)
{
    ui->label->setText(text);
    ui->label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

QString InvalidDeviceWarningWindow::warningText() const { return ui->label->text(); }

void InvalidDeviceWarningWindow::showRefusal(const QString &text)
{
    auto *window = new InvalidDeviceWarningWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWarningText(text);
    // The refusal answers the device dialog the user is working in.
    placeInsideScreen(window, QApplication::activeWindow());
    window->show();
}
