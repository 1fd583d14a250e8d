#include "models/vantrelx/VantrelXV3Patcher.h"

VantrelXV3Patcher::VantrelXV3Patcher(QObject *parent)
    : CommonOrganizer(parent)
{
}

VantrelXV3Patcher::~VantrelXV3Patcher() = default;

int VantrelXV3Patcher::registerPatches()
{
    patchMap.clear();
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
