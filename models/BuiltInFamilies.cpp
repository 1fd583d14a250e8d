#include "models/BuiltInFamilies.h"

#include "models/ovridcev/OvriDCEVViews.h"
#include "models/vantrelm/VantrelMViews.h"
#include "models/vantrelx/VantrelXViews.h"

void registerBuiltInFamilies()
{
    registerBuiltInFamilyMaps();
    registerVantrelXViews();
    registerVantrelMViews();
    registerOvriDCEVViews();
}
