#include "models/vantrelx/VantrelXViews.h"

#include "meter/FamilyDescriptor.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "models/vantrelx/VantrelXV3Restrictor.h"

void registerVantrelXViews()
{
    FamilyDescriptor &d = FamilyRegistry::entry(MeterFamily::VantrelXV3);
    d.createOrganizer = [](const QString &firmwareVersion) -> CommonOrganizer * {
        auto *o = new VantrelXV3Organizer(nullptr);
        o->organize(firmwareVersion);
        return o;
    };
    d.createRestrictor = []() -> CommonRestrictor * {
        auto *r = new VantrelXV3Restrictor;
        r->initRestrictionTables();
        return r;
    };
}
