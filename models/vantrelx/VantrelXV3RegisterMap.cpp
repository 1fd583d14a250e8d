#include "models/vantrelx/VantrelXV3RegisterMap.h"

#include "models/vantrelx/VantrelXV3ModbusDefs.h"

namespace {

using K = VantrelXV3ModbusDefs;

struct RegisterRow
{
    int id;
    RegisterDefinition definition;
};

const RegisterRow deviceInformationRows[] = {
    {K::VESKOR_SERIAL_NUMBER, {0xF040, 16, 3, 0, 0}},
    {K::VESKOR_MODEL_INITIAL, {0xF000, 2, 3, 0, 0}},
    {K::VESKOR_MODEL_NAME, {0xF050, 16, 3, 0, 0}},
    {K::VESKOR_DISPLAY, {0xF071, 1, 3, 0, 1}},
    {K::VESKOR_CT_NUMBER, {0xF073, 1, 3, 0, 1}},
    {K::VESKOR_CT2_SPEC, {0xF1F0, 1, 3, 0, 1}},
    {K::VESKOR_CT2, {0x1009, 1, 3, 0, 1}},
    {K::VESKOR_FUNC_TYPE, {0xF070, 1, 3, 0, 1}},
    {K::SERIAL_NUMBER, {0xF040, 16, 3, 0, 0}},
    {K::HARDWARE_VERSION, {0xF002, 2, 3, 0, 0}},
    {K::FIRMWARE_VERSION, {0xF004, 2, 3, 0, 0}},
    {K::RELEASE_DATE, {0xF006, 3, 3, 0, 28}},
    {K::MODEL_NAME, {0xF050, 16, 3, 0, 0}},
    {K::MODEL_INITIAL, {0xF000, 2, 3, 0, 0}},
};

template <size_t N>
void insertRows(RegisterMap &map, const RegisterRow (&rows)[N])
{
    for (const RegisterRow &row : rows)
        map.insert(row.id, row.definition);
}

RegisterMap buildVantrelXV3RegisterMap()
{
    RegisterMap map;
    insertRows(map, deviceInformationRows);
    return map;
}

} // namespace

const RegisterMap vantrelXV3RegisterMap = buildVantrelXV3RegisterMap();
