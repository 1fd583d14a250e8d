#include "models/vantrelx/VantrelXV3Patcher.h"

#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3PatchPages.h"
#include "models/vantrelx/VantrelXV3SelectionPages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "pages/PagePatch.h"

// Each patch derives the pages it changes from the built-in records and states
// only the differences; the organizer's merge still receives whole pages.

namespace {

using K = VantrelXV3ModbusDefs;
const QString setting = QStringLiteral("Setting");
const QString reading = QStringLiteral("Reading");
const QString independentWiring = QStringLiteral("Independent Wiring");
const QString independentWiringReading = QStringLiteral("Independent Wiring Reading");

// The menu from "6.13" on: the independent-wiring setting page after "General"
// and its readings after "TOU Reading".
QVector<NavigationEntry> menu613()
{
    QVector<NavigationEntry> menu = vantrelXMenu();
    menu = PagePatch::insertMenuEntryAfter(menu, setting, QStringLiteral("General"), {setting, independentWiring, {}});
    menu = PagePatch::insertMenuEntryAfter(menu, reading, QStringLiteral("TOU Reading"),
                                           {reading, independentWiringReading,
                                            {"Independent Wiring System", "Independent Wiring Real-Time",
                                             "Independent Wiring Demand", "Independent Wiring Energy"}});
    return menu;
}

} // namespace

VantrelXV3Patcher::VantrelXV3Patcher(QObject *parent)
    : CommonOrganizer(parent)
{
}

VantrelXV3Patcher::~VantrelXV3Patcher() = default;

int VantrelXV3Patcher::registerPatches()
{
    // Inserting an existing version replaces its function: a second call
    // leaves the same three entries.
    patchMap.insert(QStringLiteral("6.08"), &VantrelXV3Patcher::patch608);
    patchMap.insert(QStringLiteral("6.13"), &VantrelXV3Patcher::patch613);
    patchMap.insert(QStringLiteral("6.15"), &VantrelXV3Patcher::patch615);
    clearAll();
    return 0;
}

QMap<QString, VantrelXV3Patcher::PagePatchFunction> VantrelXV3Patcher::getPatchMap() const
{
    return patchMap;
}

void VantrelXV3Patcher::clearAll()
{
    clearPatchContainers();
}

QVector<QString> VantrelXV3Patcher::patch608(const ItemPropertyMap &itemProperties)
{
    clearAll();
    const PageItemFactory f(itemProperties);
    const QString main = QStringLiteral("Main");
    PageRecord general = vantrelXGeneralPage(f);
    general = PagePatch::insertReadBlockBefore(general, {0x1680, 6, 3}, {0x10F4, 4, 3});
    general = PagePatch::insertLayoutRow(general, main, 4, {"I Phase Selection;2*2"});
    general = PagePatch::insertGroupAfter(general, main, QStringLiteral("SOE"),
                                          f.group("I Phase Selection", {f.items(ItemKind::ComboBox, {K::IA_PHASE, K::IB_PHASE, K::IC_PHASE, K::IN_PHASE})}));
    // The page keeps its built-in margins.
    general.margins = {};
    add(general);
    return {general.name};
}

QVector<QString> VantrelXV3Patcher::patch613(const ItemPropertyMap &itemProperties)
{
    clearAll();
    const PageItemFactory f(itemProperties);
    navigationList = menu613();
    initialPageList = PagePatch::insertPageAfter(vantrelXInitialPages(), QStringLiteral("General"), independentWiring);
    QVector<QString> names;
    for (const PageRecord &page : vantrelXIndependentWiringPages(f)) {
        add(page);
        names.append(page.name);
    }
    return names;
}

QVector<QString> VantrelXV3Patcher::patch615(const ItemPropertyMap &itemProperties)
{
    clearAll();
    const PageItemFactory f(itemProperties);
    navigationList = PagePatch::appendMenuPage(menu613(), reading, independentWiringReading,
                                               QStringLiteral("Independent Wiring Max/Min"));

    const PageRecord maxMin = vantrelXMaxMin615(vantrelXMaxMinPage(f));
    const PageRecord independentMaxMin = vantrelXIndependentWiringMaxMinPage(f);
    add(maxMin);
    add(independentMaxMin);
    QVector<QString> names{maxMin.name, independentMaxMin.name};

    // The selection pages change their catalogues only; they keep their
    // built-in page kinds and read blocks, so only the selection is handed on.
    for (const PageRecord &page : vantrelXSelectionPages615(f)) {
        if (page.info.pageKind == PageKind::SettingPara)
            paraSelectMap.insert(page.name, page.selection);
        else
            dataLogSelectMap.insert(page.name, page.selection);
        names.append(page.name);
    }
    return names;
}
