#include "models/vantrelm/VantrelMV4Patcher.h"

VantrelMV4Patcher::VantrelMV4Patcher(QObject *parent)
    : CommonOrganizer(parent)
{
}

VantrelMV4Patcher::~VantrelMV4Patcher() = default;

int VantrelMV4Patcher::registerPatches()
{
    // No version patch yet: every firmware version gets the built-in model.
    patchMap.clear();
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
