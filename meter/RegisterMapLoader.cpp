#include "meter/RegisterMapLoader.h"

#include "meter/FamilyDescriptor.h"

void RegisterMapLoader::loadBase(const RegisterMap &base, RegisterMap &map)
{
    for (auto it = base.constBegin(); it != base.constEnd(); ++it)
        map.insert(it.key(), it.value());
}

void RegisterMapLoader::load(const RegisterMap &base, const RegisterPatchMap &patches, const QString &firmwareVersion,
                             RegisterMap &map, QMap<int, QVariant> &values)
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
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    return family && family->baseMap ? &family->baseMap() : nullptr;
}

const RegisterPatchMap *RegisterMapLoader::patchMap(int model)
{
    const FamilyDescriptor *family = FamilyRegistry::find(model);
    return family && family->patches ? &family->patches() : nullptr;
}
