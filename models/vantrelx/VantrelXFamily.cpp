#include "models/vantrelx/VantrelXFamily.h"

#include "meter/FamilyDescriptor.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"

const QString vantrelXV3MinimumVersion = QStringLiteral("6.06");

namespace {

// Which menu pages a VantrelX model lacks follows from its edition and variant.
QVector<QString> vantrelXHiddenPages(const ModelInfo &modelInfo)
{
    const QString independentWiring = QStringLiteral("Independent Wiring");
    const QString independentWiringReading = QStringLiteral("Independent Wiring Reading");
    const QString waveform = QStringLiteral("Waveform");
    const QString eventLog = QStringLiteral("Event Log");
    const QString dataLog = QStringLiteral("Data Log");
    const QString touSetting = QStringLiteral("TOU Setting");
    const QString touReading = QStringLiteral("TOU Reading");
    const int variant = modelInfo.variant;

    switch (modelInfo.edition) {
    case 0:
        if (variant == 0)
            return {waveform, eventLog};
        if (variant == 2)
            return {dataLog, waveform, eventLog, touSetting, touReading};
        return {};
    case 1:
        return {independentWiring, independentWiringReading, waveform, eventLog};
    case 2:
        switch (variant) {
        case 3:
            return {independentWiring, independentWiringReading, dataLog, waveform, eventLog,
                    touSetting, touReading};
        case 4:
            return {independentWiring, independentWiringReading, waveform, eventLog, touSetting,
                    touReading};
        case 5:
            return {independentWiring, independentWiringReading, waveform, eventLog};
        case 6:
            return {independentWiring, independentWiringReading, touSetting, touReading};
        default:
            return {independentWiring, independentWiringReading};
        }
    default:
        return {};
    }
}

} // namespace

void registerVantrelXFamily()
{
    FamilyDescriptor &d = FamilyRegistry::entry(MeterFamily::VantrelXV3);
    d.displayName = QStringLiteral("VantrelX-V3");
    d.keys = QMetaEnum::fromType<VantrelXV3ModbusDefs::VantrelXV3Modbus>();
    d.baseMap = &vantrelXV3RegisterMap;
    d.patches = &vantrelXV3RegisterPatches;
    d.minimumFirmware = vantrelXV3MinimumVersion;
    d.upgradeAdvice = QStringLiteral(" or use Quorvane!");
    d.parseFolder = QStringLiteral("VantrelXV3");
    d.modelCode = QStringLiteral("AHB");
    d.modelName = QStringLiteral("VantrelX-V3");
    d.iconPath = QStringLiteral("://Resource/Icons/60/VantrelX_60x60-72.png");
    d.sampleFirmware = QStringLiteral("6.15");
    d.hiddenPages = vantrelXHiddenPages;
}
