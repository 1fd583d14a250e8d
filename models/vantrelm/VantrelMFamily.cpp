#include "models/vantrelm/VantrelMFamily.h"

#include "meter/FamilyDescriptor.h"
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4RegisterMap.h"

const QString vantrelMV4MinimumVersion = QStringLiteral("6.13");

namespace {

// Variant 8 has no event recording.
QVector<QString> vantrelMHiddenPages(const ModelInfo &modelInfo)
{
    if (modelInfo.variant == 8)
        return {QStringLiteral("Event Setting"), QStringLiteral("Event Log")};
    return {};
}

} // namespace

void registerVantrelMFamily()
{
    FamilyDescriptor &d = FamilyRegistry::entry(MeterFamily::VantrelMV4);
    d.displayName = QStringLiteral("VantrelM-V4");
    d.keys = QMetaEnum::fromType<VantrelMV4ModbusDefs::VantrelMV4Modbus>();
    d.baseMap = &vantrelMV4RegisterMap;
    d.patches = &vantrelMV4RegisterPatches;
    d.minimumFirmware = vantrelMV4MinimumVersion;
    d.upgradeAdvice = QStringLiteral("!");
    d.parseFolder = QStringLiteral("VantrelMV4");
    d.modelCode = QStringLiteral("CLD");
    d.modelName = QStringLiteral("VantrelM-V4");
    d.iconPath = QStringLiteral("://Resource/Icons/60/VantrelM_60x60-72.png");
    d.sampleFirmware = QStringLiteral("6.15");
    d.hiddenPages = vantrelMHiddenPages;
}
