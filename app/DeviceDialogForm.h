#pragma once

#include "app/SettingRefusal.h"
#include "config/SettingCodec.h"
#include "meter/IniSetting.h"

#include <QComboBox>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStringList>

#include <cmath>
#include <iterator>
#include <limits>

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
// range, a text where a number belongs): a member the user does not change is written back
// as it stands in the file (changedMembers), so the dialog shows what stands there.

// The text a saved value stands as in the file: a text as it is, a number as written
// (9600.5), anything else in its JSON form; fallback for an absent member or null.
inline QString savedText(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return fallback;
    }
}

// A whole number a spin box can hold (a JSON number without a fraction, within 32 bits).
inline bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() + 1.0
        && d <= std::numeric_limits<int>::max();
}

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

// The saved value in a spin box: a whole number as its value, anything else (a text, a
// fraction) in its own words, on a step below the range that stands for it until the
// user steps or types a number.
inline void showSaved(QSpinBox *spin, const QJsonValue &saved, int readValue)
{
    if (saved.isUndefined() || isWholeNumber(saved)) {
        showValue(spin, readValue);
        return;
    }
    const int standIn = spin->minimum() - 1;
    spin->setMinimum(standIn);
    spin->setSpecialValueText(savedText(saved, QString()));
    spin->setValue(standIn);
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

// The saved members the dialog's fields show, in the order of controlStates.
struct SavedField
{
    const char *group; // the member's object, or empty for the device object itself
    const char *key;
};
inline constexpr SavedField savedFields[] = {
    {"", "model"},
    {"", "connectWay"},
    {"modbusCommonSetting", "timeout"},
    {"modbusCommonSetting", "scanRate"},
    {"modbusRTUSetting", "comNum"},
    {"modbusRTUSetting", "slaveAddress"},
    {"modbusRTUSetting", "baudRate"},
    {"modbusRTUSetting", "parity"},
    {"modbusTCPSetting", "ipAddress"},
    {"modbusTCPSetting", "unitId"},
    {"modbusTCPSetting", "portNum"},
};
enum SavedFieldIndex { ModelField, WayField, TimeoutField, ScanRateField, AddressField = 8 };

// What each field shows, as the user sees it (an address with its blanks).
template <class Form>
QStringList controlStates(const Form *form)
{
    return {form->model_combo->currentText(), form->connectway_combo->currentText(),
            form->timeout_edit->text(),       form->scanrate_edit->text(),
            form->com_spin->text(),           form->slave_spin->text(),
            form->baud_combo->currentText(),  form->parity_combo->currentText(),
            form->ip_edit->displayText(),     form->unit_spin->text(),
            form->port_spin->text()};
}

// The members of written whose field shows something else now than when the dialog
// opened (before, after: controlStates); an unchanged field's member is left out.
inline QJsonObject changedMembers(const QJsonObject &written, const QStringList &before, const QStringList &after)
{
    QJsonObject changes;
    for (int i = 0; i < int(std::size(savedFields)) && i < before.size() && i < after.size(); ++i) {
        if (before.at(i) == after.at(i))
            continue;
        const QString group = QString::fromLatin1(savedFields[i].group);
        const QString key = QString::fromLatin1(savedFields[i].key);
        if (group.isEmpty()) {
            changes.insert(key, written.value(key));
            continue;
        }
        QJsonObject part = changes.value(group).toObject();
        part.insert(key, written.value(group).toObject().value(key));
        changes.insert(group, part);
    }
    return changes;
}

// Why a typed timeout, scan rate or address is not taken: of the fields changed since the dialog
// opened (before, after: controlStates), or of both when before is empty (a new device).
// Empty when both are taken.
template <class Form>
QString typedRefusal(const Form *form, const QStringList &before = QStringList())
{
    const QStringList after = controlStates(form);
    const auto changed = [&](int field) { return before.isEmpty() || before.value(field) != after.value(field); };
    if (changed(TimeoutField)) {
        const QString refusal = SettingRefusal::ofText(form->timeout_label->text(), form->timeout_edit->text(),
                                                       SettingRefusal::lowestTimeout, SettingRefusal::highestTimeout);
        if (!refusal.isEmpty())
            return refusal;
    }
    if (changed(ScanRateField)) {
        const QString refusal = SettingRefusal::ofText(form->scanrate_label->text(), form->scanrate_edit->text(),
                                                       SettingRefusal::lowestScanRate, SettingRefusal::highestScanRate);
        if (!refusal.isEmpty())
            return refusal;
    }
    // A blank left between two digits of a group would fall out of the stored address.
    const QString address = form->ip_edit->addressText();
    if (changed(AddressField) && !form->ip_edit->inputMask().isEmpty() && address.contains(QLatin1Char('_')))
        return SettingRefusal::ofAddress(form->ip_label->text(), address);
    return QString();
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
