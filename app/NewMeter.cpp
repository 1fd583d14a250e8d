#include "app/NewMeter.h"

#include "app/DeviceDialogForm.h"
#include "config/MeterListFile.h"

#include <QMessageBox>

#include "ui_NewMeter.h"

NewMeter::NewMeter(QWidget *parent) : QWidget(parent), ui(new Ui::NewMeter) { ui->setupUi(this); }

NewMeter::~NewMeter() = default;

void NewMeter::setupForm()
{
    codec = std::make_unique<SettingCodec>();
    DeviceDialogForm::prepareControls(ui.data(), this);
    ui->timeout_edit->setText(QStringLiteral("1000"));
    ui->scanrate_edit->setText(QStringLiteral("2000"));
    ui->baud_combo->setCurrentIndex(3);
    connect(ui->add_button, &QPushButton::clicked, this, &NewMeter::buttonAddDoneClickEvent);
}

void NewMeter::buttonAddDoneClickEvent()
{
    // A typed timeout or scan rate the field cannot hold is refused, not stored as 0.
    const QString refusal = DeviceDialogForm::typedRefusal(ui.data());
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Warning"), refusal);
        return;
    }
    const IniSetting setting = DeviceDialogForm::settingFromControls(ui.data(), *codec);
    const QString name = ui->name_edit->text();
    MeterListFile list;
    if (!list.addMeter(setting, name)) {
        // Nothing is written over a file that cannot be read; the entries stay for another try.
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             list.readProblem() + QStringLiteral(" The device is not added."));
        return;
    }
    close();
    signalInitialWindowUpdateEvent();
}

void NewMeter::signalInitialWindowUpdateEvent() { emit initialWindowUpdateSignal(); }
