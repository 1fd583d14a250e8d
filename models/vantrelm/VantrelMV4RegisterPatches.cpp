#include "models/vantrelm/VantrelMV4RegisterMap.h"

namespace {

RegisterPatchMap buildVantrelMV4RegisterPatches()
{
    RegisterPatchMap patches;
    patches.insert(QStringLiteral("6.15"), {});
    return patches;
}

} // namespace

const RegisterPatchMap vantrelMV4RegisterPatches = buildVantrelMV4RegisterPatches();
