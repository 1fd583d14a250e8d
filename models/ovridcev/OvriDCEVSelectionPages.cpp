#include "models/ovridcev/OvriDCEVPages.h"

#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = OvriDCEVModbusDefs;

// The selectable parameters, by class. Each entry's start address and width
// come from the register map; the meter takes a parameter by its address.
const QVector<int> basicMeteringKeys{
    K::U_200MS,
    K::I1_200MS,
    K::I2_200MS,
    K::I_SUM_200MS,
    K::P1_200MS,
    K::P2_200MS,
    K::P_SUM_200MS,
    K::RF_U_200MS,
    K::RF_I1_200MS,
    K::RF_I2_200MS,
};

const QVector<int> demandMeteringKeys{
    K::DMD_I1_200MS,
    K::DMD_I2_200MS,
    K::DMD_I_SUM_200MS,
    K::DMD_P1_200MS,
    K::DMD_P2_200MS,
    K::DMD_P_SUM_200MS,
};

const QVector<int> integerMeteringKeys{
    K::U_INT_200MS,
    K::I1_INT_200MS,
    K::I2_INT_200MS,
    K::I_SUM_INT_200MS,
    K::P1_INT_200MS,
    K::P2_INT_200MS,
    K::P_SUM_INT_200MS,
    K::RF_U_INT_200MS,
    K::RF_I1_INT_200MS,
    K::RF_I2_INT_200MS,
    K::DMD_I1_INT_200MS,
    K::DMD_I2_INT_200MS,
    K::DMD_I_SUM_INT_200MS,
    K::DMD_P1_INT_200MS,
    K::DMD_P2_INT_200MS,
    K::DMD_P_SUM_INT_200MS,
};

const QVector<int> energyKeys{
    K::E1_IMP_1S,
    K::E1_EXP_1S,
    K::E1_NET_1S,
    K::E1_TOTAL_1S,
    K::E2_IMP_1S,
    K::E2_EXP_1S,
    K::E2_NET_1S,
    K::E2_TOTAL_1S,
    K::E_SUM_IMP_1S,
    K::E_SUM_EXP_1S,
    K::E_SUM_NET_1S,
    K::E_SUM_TOTAL_1S,
    K::C1_IMP_1S,
    K::C1_EXP_1S,
    K::C1_NET_1S,
    K::C1_TOTAL_1S,
    K::C2_IMP_1S,
    K::C2_EXP_1S,
    K::C2_NET_1S,
    K::C2_TOTAL_1S,
    K::C_SUM_IMP_1S,
    K::C_SUM_EXP_1S,
    K::C_SUM_NET_1S,
    K::C_SUM_TOTAL_1S,
};

// The catalogue of "Custom Read" and data logs 1 to 3.
QVector<ParaCatalogueClass> fullCatalogue(const PageItemFactory &f, const RegisterMap &map)
{
    return {
        {"Real-Time Metering (float)", f.catalogue(map, basicMeteringKeys + demandMeteringKeys)},
        {"Real-Time Metering (int)", f.catalogue(map, integerMeteringKeys)},
        {"Energy", f.catalogue(map, energyKeys)},
    };
}

// Data log 4 has room for the basic values only.
QVector<ParaCatalogueClass> dataLog4Catalogue(const PageItemFactory &f, const RegisterMap &map)
{
    return {
        {"Real-Time Metering (float)", f.catalogue(map, basicMeteringKeys)},
    };
}

// The selection handlers write the whole selection through the write-all
// register, the page's highest id.
PageRecord customRead(const PageItemFactory &f, const RegisterMap &map)
{
    PageRecord page;
    page.name = QStringLiteral("Custom Read");
    page.info = {PageKind::SettingPara, f.holdingBlocks({{0x6B00, 41}})};
    page.selection = {40, fullCatalogue(f, map), {
        f.group("Read Sequence", {f.items(ItemKind::NoWidget, {K::CUSTOM_SET_BYTE}), f.run(ItemKind::NoWidget, K::CUSTOM_SET_1, K::CUSTOM_SET_40), f.items(ItemKind::NoWidget, {K::CUSTOM_WRITE_ALL})}),
    }};
    return page;
}

// The selection and setting registers of one data log.
struct DataLogSetKeys
{
    int setFirst, setLast, writeAll1, writeAll2;
    int reg, sec, interval, mode, startTime, endTime, clear;
};

const DataLogSetKeys dataLogSetKeys[4] = {
    {K::LOG1_SET_1, K::LOG1_SET_114, K::LOG1_WRITE_ALL_1, K::LOG1_WRITE_ALL_2,
     K::LOG1_REG, K::LOG1_SEC, K::LOG1_INTERVAL, K::LOG1_MODE, K::LOG1_START_TIME, K::LOG1_END_TIME, K::LOG1_CLEAR},
    {K::LOG2_SET_1, K::LOG2_SET_114, K::LOG2_WRITE_ALL_1, K::LOG2_WRITE_ALL_2,
     K::LOG2_REG, K::LOG2_SEC, K::LOG2_INTERVAL, K::LOG2_MODE, K::LOG2_START_TIME, K::LOG2_END_TIME, K::LOG2_CLEAR},
    {K::LOG3_SET_1, K::LOG3_SET_114, K::LOG3_WRITE_ALL_1, K::LOG3_WRITE_ALL_2,
     K::LOG3_REG, K::LOG3_SEC, K::LOG3_INTERVAL, K::LOG3_MODE, K::LOG3_START_TIME, K::LOG3_END_TIME, K::LOG3_CLEAR},
    {K::LOG4_SET_1, K::LOG4_SET_38, K::LOG4_WRITE_ALL_1, K::LOG4_WRITE_ALL_2,
     K::LOG4_REG, K::LOG4_SEC, K::LOG4_INTERVAL, K::LOG4_MODE, K::LOG4_START_TIME, K::LOG4_END_TIME, K::LOG4_CLEAR},
};

// The settings block (registers per record, sectors, interval, selection)
// and the timing block (mode, start and end time, clear) of each log.
const QVector<PageReadInfo> dataLogSetBlocks[4] = {
    PageItemFactory::holdingBlocks({{0x1100, 119}, {0x11B2, 8}}),
    PageItemFactory::holdingBlocks({{0x11C0, 119}, {0x1272, 8}}),
    PageItemFactory::holdingBlocks({{0x1280, 119}, {0x1332, 8}}),
    PageItemFactory::holdingBlocks({{0x1500, 119}, {0x15B2, 8}}),
};

// Every data-log setting page has the same shape, with its own keys. The two
// write-all registers are the page's two highest ids.
PageRecord dataLog(int log, int maxSpace, const QVector<ParaCatalogueClass> &catalogue, const PageItemFactory &f)
{
    const DataLogSetKeys &k = dataLogSetKeys[log - 1];
    PageRecord page;
    page.name = QStringLiteral("Data Log %1").arg(log);
    page.info = {PageKind::SettingDataLog, dataLogSetBlocks[log - 1]};
    page.selection = {maxSpace, catalogue, {
        f.group("Read Sequence", {f.run(ItemKind::NoWidget, k.setFirst, k.setLast), f.items(ItemKind::NoWidget, {k.writeAll1, k.writeAll2})}),
        f.group("Basic Setting", {f.items(ItemKind::NoWidget, {k.reg, k.sec})}),
        f.group("Record Setting", {f.items(ItemKind::NoWidget, {k.interval, k.mode, k.startTime, k.endTime})}),
        f.group(QStringLiteral("Clear Data Log %1").arg(log), {f.items(ItemKind::Button, {k.clear})}),
    }};
    return page;
}

} // namespace

QVector<PageRecord> ovriDCEVSelectionPages(const PageItemFactory &f, const RegisterMap &registerMap)
{
    return {
        customRead(f, registerMap),
        dataLog(1, 114, fullCatalogue(f, registerMap), f),
        dataLog(2, 114, fullCatalogue(f, registerMap), f),
        dataLog(3, 114, fullCatalogue(f, registerMap), f),
        dataLog(4, 38, dataLog4Catalogue(f, registerMap), f),
    };
}
