#include "models/BuiltInFamilies.h"

#include "models/ovridcev/OvriDCEVFamily.h"
#include "models/vantrelm/VantrelMFamily.h"
#include "models/vantrelx/VantrelXFamily.h"

void registerBuiltInFamilyMaps()
{
    registerVantrelXFamily();
    registerVantrelMFamily();
    registerOvriDCEVFamily();
}
