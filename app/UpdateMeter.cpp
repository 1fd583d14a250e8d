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
    // Each field shows its member as it stands in the file, also where the setting read
    // from it took a fallback (a model or parity text the program does not know, a number
    // written as a text or with a fraction).
    const QJsonObject saved = list.savedObjects().value(row);
    const auto member = [&saved](const char *group, const char *key) {
        const QString k = QString::fromLatin1(key);
        return *group ? saved.value(QString::fromLatin1(group)).toObject().value(k) : saved.value(k);
    };
    using namespace DeviceDialogForm;
    showText(ui->model_combo, savedText(member("", "model"), codec->modelToText(s.commonSetting.meterModel)));
    showText(ui->connectway_combo,
             savedText(member("", "connectWay"), codec->connectWayToText(s.commonSetting.connectWay)));
    ui->name_edit->setText(name);
    ui->timeout_edit->setText(
        savedText(member("modbusCommonSetting", "timeout"), QString::number(s.modbusCommonSetting.timeout)));
    ui->scanrate_edit->setText(
        savedText(member("modbusCommonSetting", "scanRate"), QString::number(s.modbusCommonSetting.scanRate)));
    showSaved(ui->com_spin, member("modbusRTUSetting", "comNum"), s.modbusRTUSetting.comNum);
    showSaved(ui->slave_spin, member("modbusRTUSetting", "slaveAddress"), s.modbusRTUSetting.slaveAddress);
    showText(ui->baud_combo,
             savedText(member("modbusRTUSetting", "baudRate"), QString::number(s.modbusRTUSetting.baudRate)));
    showText(ui->parity_combo,
             savedText(member("modbusRTUSetting", "parity"), parityTexts().value(s.modbusRTUSetting.parity)));
    showAddress(ui->ip_edit, *codec, savedText(member("modbusTCPSetting", "ipAddress"), QString()));
    showSaved(ui->unit_spin, member("modbusTCPSetting", "unitId"), s.modbusTCPSetting.unitId);
    showSaved(ui->port_spin, member("modbusTCPSetting", "portNum"), s.modbusTCPSetting.portNum);
    shownStates = controlStates(ui.data());

    connect(ui->add_button, &QPushButton::clicked, this, &UpdateMeter::buttonAddDoneClickEvent);
}

void UpdateMeter::buttonAddDoneClickEvent()
{
    const QString refusal = DeviceDialogForm::typedRefusal(ui.data(), shownStates);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Warning"), refusal);
        return;
    }
    const IniSetting setting = DeviceDialogForm::settingFromControls(ui.data(), *codec);
    const QString name = ui->name_edit->text();
    MeterListFile list;
    // Only what the user changed is written; every other member stays as it stands.
    const QJsonObject changes = DeviceDialogForm::changedMembers(list.deviceObject(setting, name), shownStates,
                                                                 DeviceDialogForm::controlStates(ui.data()));
    if (!list.updateMeterMembers(row, changes, name, loadedName)) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             list.readProblem() + QStringLiteral(" The device is not changed."));
        return;
    }
    close();
    signalInitialWindowUpdateEvent();
}

void UpdateMeter::signalInitialWindowUpdateEvent() { emit initialWindowUpdateSignal(); }
