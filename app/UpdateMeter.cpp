#include "app/UpdateMeter.h"

#include "app/DeviceDialogForm.h"
#include "config/MeterListFile.h"

#include <QDebug>
#include <QMessageBox>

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

    DeviceDialogForm::showText(ui->model_combo, codec->modelToText(s.commonSetting.meterModel));
    DeviceDialogForm::showText(ui->connectway_combo, codec->connectWayToText(s.commonSetting.connectWay));
    ui->name_edit->setText(name);
    ui->timeout_edit->setText(QString::number(s.modbusCommonSetting.timeout));
    ui->scanrate_edit->setText(QString::number(s.modbusCommonSetting.scanRate));
    DeviceDialogForm::showValue(ui->com_spin, s.modbusRTUSetting.comNum);
    DeviceDialogForm::showValue(ui->slave_spin, s.modbusRTUSetting.slaveAddress);
    DeviceDialogForm::showText(ui->baud_combo, QString::number(s.modbusRTUSetting.baudRate));
    if (s.modbusRTUSetting.parity >= 0 && s.modbusRTUSetting.parity < ui->parity_combo->count())
        ui->parity_combo->setCurrentIndex(s.modbusRTUSetting.parity);
    DeviceDialogForm::showAddress(ui->ip_edit, *codec, s.modbusTCPSetting.ipAddress);
    DeviceDialogForm::showValue(ui->unit_spin, s.modbusTCPSetting.unitId);
    DeviceDialogForm::showValue(ui->port_spin, s.modbusTCPSetting.portNum);

    connect(ui->add_button, &QPushButton::clicked, this, &UpdateMeter::buttonAddDoneClickEvent);
}

void UpdateMeter::buttonAddDoneClickEvent()
{
    const IniSetting setting = DeviceDialogForm::settingFromControls(ui.data(), *codec);
    const QString name = ui->name_edit->text();
    MeterListFile list;
    if (!list.updateMeter(row, setting, name, loadedName)) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             list.readProblem() + QStringLiteral(" The device is not changed."));
        return;
    }
    close();
    signalInitialWindowUpdateEvent();
}

void UpdateMeter::signalInitialWindowUpdateEvent() { emit initialWindowUpdateSignal(); }
