#include "meter/RegisterMapLoader.h"

#include "models/ovridcev/OvriDCEVRegisterMap.h"

#ifdef QV_HAVE_VANTRELX
#include "models/vantrelx/VantrelXV3RegisterMap.h"
#endif
#ifdef QV_HAVE_VANTRELM
#include "models/vantrelm/VantrelMV4RegisterMap.h"
#endif

void RegisterMapLoader::loadBase(const RegisterMap &base, RegisterMap &map)
{
    for (auto it = base.constBegin(); it != base.constEnd(); ++it)
        map.insert(it.key(), it.value());
}

void RegisterMapLoader::load(const RegisterMap &base, const RegisterPatchMap &patches,
                             const QString &firmwareVersion, RegisterMap &map,
                             QMap<int, QVariant> &values)
{
    for (auto it = base.constBegin(); it != base.constEnd(); ++it) {
        values.insert(it.key(), QVariant());
        map.insert(it.key(), it.value());
    }
    // QMap iterates its QString keys in QString order, which is the text order wanted.
    for (auto it = patches.constBegin(); it != patches.constEnd(); ++it) {
        if (firmwareVersion < it.key())
            continue;
        for (const RegisterPatch &patch : it.value()) {
            if (patch.operation == RegisterPatch::Add || patch.operation == RegisterPatch::Replace) {
                values.insert(patch.registerId, QVariant());
                map.insert(patch.registerId, patch.definition);
            } else {
                values.remove(patch.registerId);
                map.remove(patch.registerId);
            }
        }
    }
}

const RegisterMap *RegisterMapLoader::baseMap(int model)
{
    switch (model) {
#ifdef QV_HAVE_VANTRELX
    case 0:
        return &vantrelXV3RegisterMap;
#endif
#ifdef QV_HAVE_VANTRELM
    case 1:
        return &vantrelMV4RegisterMap;
#endif
    case 2:
        return &ovriDCEVRegisterMap;
    default:
        return nullptr;
    }
}

const RegisterPatchMap *RegisterMapLoader::patchMap(int model)
{
    switch (model) {
#ifdef QV_HAVE_VANTRELX
    case 0:
        return &vantrelXV3RegisterPatches;
#endif
#ifdef QV_HAVE_VANTRELM
    case 1:
        return &vantrelMV4RegisterPatches;
#endif
    case 2:
        return &ovriDCEVRegisterPatches;
    default:
        return nullptr;
    }
}
