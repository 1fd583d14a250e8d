#include "models/vantrelx/VantrelXV3RegisterMap.h"

namespace {

RegisterPatchMap buildVantrelXV3RegisterPatches()
{
    RegisterPatchMap patches;
    patches.insert(QStringLiteral("6.08"), {});
    patches.insert(QStringLiteral("6.13"), {});
    patches.insert(QStringLiteral("6.15"), {});
    return patches;
}

} // namespace

const RegisterPatchMap vantrelXV3RegisterPatches = buildVantrelXV3RegisterPatches();
