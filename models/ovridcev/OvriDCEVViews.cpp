#include "models/ovridcev/OvriDCEVViews.h"

#include "meter/FamilyDescriptor.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "models/ovridcev/OvriDCEVRestrictor.h"

void registerOvriDCEVViews()
{
    FamilyDescriptor &d = FamilyRegistry::entry(MeterFamily::OvriDCEV);
    d.createOrganizer = [](const QString &firmwareVersion) -> CommonOrganizer * {
        auto *o = new OvriDCEVOrganizer(nullptr);
        o->organize(firmwareVersion);
        return o;
    };
    d.createRestrictor = []() -> CommonRestrictor * {
        auto *r = new OvriDCEVRestrictor;
        r->initRestrictionTables();
        return r;
    };
}
