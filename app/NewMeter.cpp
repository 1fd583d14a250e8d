#include "app/NewMeter.h"

#include "app/DeviceDialogForm.h"
#include "config/MeterListFile.h"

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
    const IniSetting setting = DeviceDialogForm::settingFromControls(ui.data(), *codec);
    const QString name = ui->name_edit->text();
    MeterListFile list;
    list.addMeter(setting, name);
    close();
    signalInitialWindowUpdateEvent();
}

void NewMeter::signalInitialWindowUpdateEvent() { emit initialWindowUpdateSignal(); }
