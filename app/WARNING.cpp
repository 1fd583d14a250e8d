#include "app/WARNING.h"

#include "config/MeterListFile.h"

#include "ui_WARNING.h"

WARNING::WARNING(QWidget *parent) : QWidget(parent), ui(new Ui::WARNING)
{
    ui->setupUi(this);
    connect(ui->Remove, &QPushButton::clicked, this, &WARNING::removeConfirmed);
    connect(ui->Cancel, &QPushButton::clicked, this, &WARNING::removeCancelled);
    ui->Remove->setText(QStringLiteral("Yes"));
    ui->Cancel->setText(QStringLiteral("No"));
    ui->textEdit->setReadOnly(true);
}

WARNING::~WARNING() = default;

void WARNING::setRow(int row) { deviceRow = row; }

void WARNING::setDeviceName(const QString &deviceName) { name = deviceName; }

void WARNING::showQuestion()
{
    ui->textEdit->setText(QStringLiteral("Are you sure you want to remove the device \"") + name
                          + QStringLiteral("\"?"));
}

void WARNING::removeConfirmed()
{
    // The list may have changed since the question was asked: the name makes sure the
    // device at that row is still the one the user was asked about.
    MeterListFile list;
    list.removeMeter(deviceRow, name);
    emit initialWindowUpdateSignal();
    hide();
}

void WARNING::removeCancelled() { hide(); }
