#include "models/vantrelx/VantrelXV3Patcher.h"

#include "models/vantrelx/VantrelXV3SelectionPages.h"
#include "pages/PageKind.h"

VantrelXV3Patcher::VantrelXV3Patcher(QObject *parent)
    : CommonOrganizer(parent)
{
}

VantrelXV3Patcher::~VantrelXV3Patcher() = default;

int VantrelXV3Patcher::registerPatches()
{
    patchMap.clear();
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

QVector<QString> VantrelXV3Patcher::patch615(const ItemPropertyMap &itemProperties)
{
    clearAll();
    const PageItemFactory f(itemProperties);
    QVector<QString> names;
    QMap<QString, ParaSelectDefinition> customRead, dataLogs;
    for (const PageRecord &page : vantrelXSelectionPages615(f)) {
        (page.info.pageKind == PageKind::SettingPara ? customRead : dataLogs).insert(page.name, page.selection);
        names.append(page.name);
    }
    paraSelectMap = customRead;
    dataLogSelectMap = dataLogs;
    return names;
}
