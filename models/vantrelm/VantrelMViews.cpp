#include "models/vantrelm/VantrelMViews.h"

#include "meter/FamilyDescriptor.h"
#include "models/vantrelm/VantrelMV4Organizer.h"
#include "models/vantrelm/VantrelMV4Restrictor.h"

void registerVantrelMViews()
{
    FamilyDescriptor &d = FamilyRegistry::entry(MeterFamily::VantrelMV4);
    d.createOrganizer = [](const QString &firmwareVersion) -> CommonOrganizer * {
        auto *o = new VantrelMV4Organizer(nullptr);
        o->organize(firmwareVersion);
        return o;
    };
    d.createRestrictor = []() -> CommonRestrictor * {
        auto *r = new VantrelMV4Restrictor;
        r->initRestrictionTables();
        return r;
    };
}
