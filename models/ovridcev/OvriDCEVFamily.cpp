#include "models/ovridcev/OvriDCEVFamily.h"

#include "meter/FamilyDescriptor.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVRegisterMap.h"

const QString ovriDCEVMinimumVersion = QStringLiteral("1.01");

void registerOvriDCEVFamily()
{
    FamilyDescriptor &d = FamilyRegistry::entry(MeterFamily::OvriDCEV);
    d.displayName = QStringLiteral("OvriDC-EV");
    d.keys = QMetaEnum::fromType<OvriDCEVModbusDefs::OvriDCEVModbus>();
    d.baseMap = &ovriDCEVRegisterMap;
    d.patches = &ovriDCEVRegisterPatches;
    d.minimumFirmware = ovriDCEVMinimumVersion;
    d.upgradeAdvice = QStringLiteral("!");
    d.parseFolder = QStringLiteral("OvriDCEV");
    d.sampleFirmware = QStringLiteral("1.05");
}
