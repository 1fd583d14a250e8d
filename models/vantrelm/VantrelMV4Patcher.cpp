#include "models/vantrelm/VantrelMV4Patcher.h"

#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelm/VantrelMV4PatchPages.h"
#include "pages/PageKind.h"
#include "pages/PagesLogging.h"

// Each patch derives the pages it changes from the built-in records and states
// only the differences; the organizer's merge still receives whole pages.

namespace {

PageRecord builtInPage(const QVector<PageRecord> &pages, const QString &name)
{
    for (const PageRecord &page : pages) {
        if (page.name == name)
            return page;
    }
    qCWarning(lcPages) << "VantrelM page patch: no built-in page" << name;
    return {};
}

} // namespace

VantrelMV4Patcher::VantrelMV4Patcher(QObject *parent)
    : CommonOrganizer(parent)
{
}

VantrelMV4Patcher::~VantrelMV4Patcher() = default;

int VantrelMV4Patcher::registerPatches()
{
    patchMap.insert(QStringLiteral("6.15"), &VantrelMV4Patcher::patch615);
    clearAll();
    return 0;
}

QMap<QString, VantrelMV4Patcher::PagePatchFunction> VantrelMV4Patcher::getPatchMap() const
{
    return patchMap;
}

void VantrelMV4Patcher::clearAll()
{
    clearPatchContainers();
}

QVector<QString> VantrelMV4Patcher::patch615(const ItemPropertyMap &itemProperties)
{
    clearAll();
    const PageItemFactory f(itemProperties);
    const QVector<PageRecord> builtInReading = vantrelMReadingPages(f);

    navigationList = vantrelMMenu615(vantrelMMenu());

    const PageRecord maxMin = vantrelMMaxMin615(builtInPage(builtInReading, QStringLiteral("Max/Min")));
    const PageRecord independentMaxMin = vantrelMIndependentWiringMaxMin615(f);
    add(maxMin);
    add(independentMaxMin);
    QVector<QString> names{maxMin.name, independentMaxMin.name};

    // The selection pages change their catalogues only: their page info is
    // not patched, so the merge keeps the built-in kind and read blocks.
    for (const PageRecord &page : vantrelMSelectionPages615(f)) {
        if (page.info.pageKind == PageKind::SettingPara)
            paraSelectMap.insert(page.name, page.selection);
        else
            dataLogSelectMap.insert(page.name, page.selection);
        names.append(page.name);
    }

    // The data-log reading pages stay as built in: their fields follow the
    // selection of the setting pages at run time. They are not among the
    // names returned, so the merge leaves the organizer's own.
    for (const PageRecord &page : builtInReading) {
        if (page.info.pageKind == PageKind::ReadingDataLog)
            dataLogReadMap.insert(page.name, page.logGroups);
    }
    return names;
}
