#include "app/SettingRefusal.h"

#include "entry/FieldRule.h"

namespace SettingRefusal {

QString ofText(const QString &caption, const QString &text, int lowest, int highest)
{
    return FieldRule::wholeNumber(lowest, highest).refusal(text).sentence(caption, text);
}

QString ofAddress(const QString &caption, const QString &address)
{
    return EntryRefusal::of(EntryRefusal::IpAddress).sentence(caption, address);
}

QString ofUsedValues(const IniSetting &setting)
{
    const auto ofNumber = [](const char *caption, int value, int lowest, int highest) {
        return ofText(QString::fromLatin1(caption), QString::number(value), lowest, highest);
    };
    QString refusal = ofNumber("Scan Rate", setting.modbusCommonSetting.scanRate, lowestScanRate, highestScanRate);
    if (!refusal.isEmpty())
        return refusal;
    if (setting.commonSetting.connectWay == 0)
        return ofNumber("Com Number", setting.modbusRTUSetting.comNum, lowestComNum, highestComNum);
    return ofNumber("Port Number", setting.modbusTCPSetting.portNum, lowestPortNum, highestPortNum);
}

} // namespace SettingRefusal
