#include "models/vantrelx/VantrelXV3Restrictor.h"

#include "models/vantrelx/VantrelXV3ModbusDefs.h"

VantrelXV3Restrictor::VantrelXV3Restrictor()
    : VantrelRestrictor(VantrelRegisterIds::of<VantrelXV3ModbusDefs>())
{
}

VantrelXV3Restrictor::~VantrelXV3Restrictor() = default;

void VantrelXV3Restrictor::initRestrictionTables()
{
    VantrelRestrictor::initRestrictionTables();
}
