#pragma once

#include "config/SettingCodec.h"
#include "meter/IniSetting.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>

// What the add-device and the edit-device dialog share: their forms are the same but for
// the window's name, so these work on either form class.
namespace DeviceDialogForm {

inline QStringList modelTexts() { return {QStringLiteral("VANTRELXV3"), QStringLiteral("VANTRELMV4")}; }
inline QStringList connectWayTexts() { return {QStringLiteral("MODBUS_RTU"), QStringLiteral("MODBUS_TCP")}; }
inline QStringList baudTexts()
{
    return {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"),
            QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("76800"), QStringLiteral("115200")};
}
inline QStringList parityTexts()
{
    return {QStringLiteral("NONE1"), QStringLiteral("NONE2"), QStringLiteral("ODD"), QStringLiteral("EVEN")};
}

// Choice lists, tool tips and the scan-rate validator; afterwards every combo shows its
// first item.
template <class Form>
void prepareControls(Form *form, QObject *validatorOwner)
{
    form->model_combo->addItems(modelTexts());
    form->connectway_combo->addItems(connectWayTexts());
    form->timeout_edit->setToolTip(QStringLiteral("Range: 1000 ~ 30000"));
    form->scanrate_edit->setValidator(new QIntValidator(2000, 30000, validatorOwner));
    form->scanrate_edit->setToolTip(QStringLiteral("Range: 2000 ~ 30000"));
    form->baud_combo->addItems(baudTexts());
    form->parity_combo->addItems(parityTexts());
}

// Selects the item with exactly this text; an unknown text leaves the combo as it is.
inline void selectText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// The setting the controls hold. The customize part keeps its defaults: the saved
// device list does not hold it.
template <class Form>
IniSetting settingFromControls(const Form *form, const SettingCodec &codec)
{
    IniSetting s;
    s.commonSetting.meterModel = codec.modelFromText(form->model_combo->currentText());
    s.commonSetting.connectWay = codec.connectWayFromText(form->connectway_combo->currentText());
    s.modbusCommonSetting.timeout = form->timeout_edit->text().toInt();
    s.modbusCommonSetting.scanRate = form->scanrate_edit->text().toInt();
    s.modbusRTUSetting.comNum = form->com_spin->value();
    s.modbusRTUSetting.slaveAddress = form->slave_spin->value();
    s.modbusRTUSetting.baudRate = form->baud_combo->currentText().toInt();
    s.modbusRTUSetting.parity = codec.parityFromText(form->parity_combo->currentText());
    // With an input mask, text() holds the typed characters and the mask's dots only.
    s.modbusTCPSetting.ipAddress = codec.normalizeIpAddress(form->ip_edit->text());
    s.modbusTCPSetting.unitId = form->unit_spin->value();
    s.modbusTCPSetting.portNum = form->port_spin->value();
    return s;
}

} // namespace DeviceDialogForm
