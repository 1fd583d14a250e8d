#include "app/UpdateMeter.h"

#include "app/DeviceDialogForm.h"
#include "config/MeterListFile.h"

#include <QDebug>

#include "ui_UpdateMeter.h"
#include "app/AppLogging.h"

UpdateMeter::UpdateMeter(QWidget *parent) : QWidget(parent), ui(new Ui::UpdateMeter) { ui->setupUi(this); }

UpdateMeter::~UpdateMeter() = default;

void UpdateMeter::setRow(int newRow) { row = newRow; }

void UpdateMeter::loadDevice()
{
    codec = std::make_unique<SettingCodec>();
    DeviceDialogForm::prepareControls(ui.data(), this);

    MeterListFile list;
    const auto devices = list.meterList();
    if (row < 0 || row >= devices.size()) {
        // The file changed after the table was built: there is nothing to edit.
        qCDebug(lcApp).noquote() << "The meter you select does not exist.";
        close();
        signalInitialWindowUpdateEvent();
        return;
    }
    const QString name = devices.at(row).first;
    const IniSetting &s = devices.at(row).second;
    loadedName = name;

    DeviceDialogForm::selectText(ui->model_combo, codec->modelToText(s.commonSetting.meterModel));
    DeviceDialogForm::selectText(ui->connectway_combo, codec->connectWayToText(s.commonSetting.connectWay));
    ui->name_edit->setText(name);
    ui->timeout_edit->setText(QString::number(s.modbusCommonSetting.timeout));
    ui->scanrate_edit->setText(QString::number(s.modbusCommonSetting.scanRate));
    // Add/Done stores what the serial and network controls hold, so they show the saved
    // values; otherwise an edit would overwrite them with the defaults.
    ui->com_spin->setValue(s.modbusRTUSetting.comNum);
    ui->slave_spin->setValue(s.modbusRTUSetting.slaveAddress);
    DeviceDialogForm::selectText(ui->baud_combo, QString::number(s.modbusRTUSetting.baudRate));
    if (s.modbusRTUSetting.parity >= 0 && s.modbusRTUSetting.parity < ui->parity_combo->count())
        ui->parity_combo->setCurrentIndex(s.modbusRTUSetting.parity);
    ui->ip_edit->setText(s.modbusTCPSetting.ipAddress);
    ui->unit_spin->setValue(s.modbusTCPSetting.unitId);
    ui->port_spin->setValue(s.modbusTCPSetting.portNum);

    connect(ui->add_button, &QPushButton::clicked, this, &UpdateMeter::buttonAddDoneClickEvent);
}

void UpdateMeter::buttonAddDoneClickEvent()
{
    const IniSetting setting = DeviceDialogForm::settingFromControls(ui.data(), *codec);
    const QString name = ui->name_edit->text();
    MeterListFile list;
    list.updateMeter(row, setting, name, loadedName);
    close();
    signalInitialWindowUpdateEvent();
}

void UpdateMeter::signalInitialWindowUpdateEvent() { emit initialWindowUpdateSignal(); }
