#include "models/vantrelm/VantrelMV4Restrictor.h"

#include "models/vantrelm/VantrelMV4ModbusDefs.h"

VantrelMV4Restrictor::VantrelMV4Restrictor()
    : VantrelRestrictor(VantrelRegisterIds::of<VantrelMV4ModbusDefs>())
{
}

VantrelMV4Restrictor::~VantrelMV4Restrictor() = default;

void VantrelMV4Restrictor::initRestrictionTables()
{
    VantrelRestrictor::initRestrictionTables();
}
