#include "models/vantrelm/VantrelMViews.h"

#include "meter/FamilyDescriptor.h"
#include "models/vantrelm/VantrelMV4Restrictor.h"

void registerVantrelMViews()
{
    FamilyDescriptor &d = FamilyRegistry::entry(MeterFamily::VantrelMV4);
    d.createRestrictor = []() -> CommonRestrictor * {
        auto *r = new VantrelMV4Restrictor;
        r->initRestrictionTables();
        return r;
    };
}
