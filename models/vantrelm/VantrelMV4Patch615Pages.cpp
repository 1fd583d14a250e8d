#include "meter/RegisterMapLoader.h"
#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelm/VantrelMV4PatchPages.h"
#include "models/vantrelm/VantrelMV4RegisterMap.h"
#include "models/vantrelx/VantrelXV3ParameterClasses.h"
#include "models/vantrelx/VantrelXV3PatchPages.h"
#include "pages/PagePatch.h"

// From firmware "6.15" on every maximum and minimum record is a two-register
// value followed by its six-register time stamp, the family's own from 0x5000
// and the independent input channels' from 0x52E0, as on VantrelX.

namespace {

const QString firmware615 = QStringLiteral("6.15");

} // namespace

QVector<NavigationEntry> vantrelMMenu615(const QVector<NavigationEntry> &builtInMenu)
{
    return PagePatch::appendMenuPage(builtInMenu, QStringLiteral("Reading"), QStringLiteral("Independent Wiring Reading"),
                                     QStringLiteral("Independent Wiring Max/Min"));
}

PageRecord vantrelMMaxMin615(const PageRecord &builtInMaxMin)
{
    return vantrelXMaxMin615(builtInMaxMin);
}

PageRecord vantrelMIndependentWiringMaxMin615(const PageItemFactory &f)
{
    PageRecord page = vantrelXIndependentWiringMaxMinPage(f);
    // The VantrelM firmware ends the read with the block of the input channels'
    // demand minima once more; its second answer replaces the first.
    page.info.readBlocks.append({0x5498, 88, 3});
    return page;
}

QVector<PageRecord> vantrelMSelectionPages615(const PageItemFactory &f)
{
    RegisterMap map;
    QMap<int, QVariant> values;
    RegisterMapLoader::load(vantrelMV4RegisterMap(), vantrelMV4RegisterPatches(), firmware615, map, values);
    const ParameterCatalogue catalogue(ParameterCatalogue::VantrelM, f.properties(), map);

    QVector<PageRecord> pages = vantrelMSelectionPages(f, firmware615);
    catalogue.use615Catalogues(pages);
    return pages;
}
