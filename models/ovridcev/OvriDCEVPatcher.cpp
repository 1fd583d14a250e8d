#include "models/ovridcev/OvriDCEVPatcher.h"

OvriDCEVPatcher::OvriDCEVPatcher(QObject *parent)
    : CommonOrganizer(parent)
{
}

OvriDCEVPatcher::~OvriDCEVPatcher() = default;

int OvriDCEVPatcher::registerPatches()
{
    patchMap.clear();
    clearAll();
    return 0;
}

QMap<QString, OvriDCEVPatcher::PagePatchFunction> OvriDCEVPatcher::getPatchMap() const
{
    return patchMap;
}

void OvriDCEVPatcher::clearAll()
{
    clearPatchContainers();
}
