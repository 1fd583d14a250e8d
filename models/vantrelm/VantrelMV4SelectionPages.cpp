#include "meter/RegisterMapLoader.h"
#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelm/VantrelMV4RegisterMap.h"
#include "models/vantrelx/VantrelXV3ParameterClasses.h"
#include "models/vantrelx/VantrelXV3SelectionPages.h"

// The selection pages are the VantrelX pages on the same keys; only the
// catalogue is the VantrelM one, on the VantrelM register map.
QVector<PageRecord> vantrelMSelectionPages(const PageItemFactory &f, const QString &firmwareVersion)
{
    RegisterMap map;
    QMap<int, QVariant> values;
    RegisterMapLoader::load(vantrelMV4RegisterMap(), vantrelMV4RegisterPatches(), firmwareVersion, map, values);
    return vantrelXSelectionPagesWith(f, ParameterCatalogue(ParameterCatalogue::VantrelM, f.properties(), map));
}
