#include "meter/FamilyDescriptor.h"

#include <QMap>

namespace {

QMap<MeterModel, FamilyDescriptor> &descriptors()
{
    static QMap<MeterModel, FamilyDescriptor> map;
    return map;
}

} // namespace

FamilyDescriptor &FamilyRegistry::entry(MeterModel family)
{
    auto it = descriptors().find(family);
    if (it == descriptors().end()) {
        it = descriptors().insert(family, FamilyDescriptor());
        it->family = family;
    }
    return it.value();
}

const FamilyDescriptor *FamilyRegistry::find(MeterModel family)
{
    const auto &map = descriptors();
    const auto it = map.constFind(family);
    return it == map.constEnd() ? nullptr : &it.value();
}

QList<MeterModel> FamilyRegistry::families() { return descriptors().keys(); }
