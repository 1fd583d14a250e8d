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

// The edit dialog shows a saved value also where its list or range does not hold it (a
// model the add dialog does not offer, a speed off the list, a number outside a spin box's
// range): Add/Done stores what the controls hold, so a value they cannot show would be
// overwritten by an edit of another field.

// Selects the item with exactly this text, added to the list when it is not there.
inline void showText(QComboBox *combo, const QString &text)
{
    int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// The range widened as far as the value needs.
inline void showValue(QSpinBox *spin, int value)
{
    spin->setRange(qMin(spin->minimum(), value), qMax(spin->maximum(), value));
    spin->setValue(value);
}

// An address the input mask cannot hold as saved (no address, a host name) is shown
// without the mask.
inline void showAddress(QLineEdit *edit, const SettingCodec &codec, const QString &address)
{
    edit->setText(address);
    if (codec.normalizeIpAddress(edit->text()) != codec.normalizeIpAddress(address)) {
        edit->setInputMask(QString());
        edit->setText(address);
    }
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
