#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3PatchPages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

// Independent wiring, from firmware "6.13" on: the meter measures each current
// input against a voltage channel of its own and sums chosen inputs in two
// summation channels.

namespace {

using K = VantrelXV3ModbusDefs;
const QString main = QStringLiteral("Main");

PageRecord independentWiringSettingPage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Independent Wiring");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x142F, 1}, {0x1009, 1}, {0x1022, 2}, {0x1430, 9}, {0x1439, 1}})};
    page.margins = f.equalMargins(5);
    page.layout = {{main, {
        {"Enable;1*1"},
        {"CT;3*2"},
        {"Voltage Channel ID;2*2"},
        {"Summation Channel 1 Config;2*2"},
        {"Summation Channel 2 Config;2*2"},
    }}};
    page.sections = {{main, {
        // The calibration flag has no widget: it is read with the page so that
        // its value is among the page's values.
        f.group("Enable", {f.items(ItemKind::Radio, {K::INDEPENDENT_ENABLE}), f.items(ItemKind::NoWidget, {K::IN_CALIB_FLAG})}),
        f.group("CT", {
            f.items(ItemKind::LineEdit, {K::CT_A1, K::CT_B1, K::CT_C1, K::CT_N1}),
            f.items(ItemKind::ComboBox, {K::CT2, K::CT42}),
        }),
        f.group("Voltage Channel ID", {f.items(ItemKind::ComboBox, {K::V_ID_IA, K::V_ID_IB, K::V_ID_IC, K::V_ID_IN})}),
        // The four inputs of a summation channel are bits of one register.
        f.group("Summation Channel 1 Config", {f.items(ItemKind::BitCheckBox, {K::SUMMATION1_CHA, K::SUMMATION1_CHB, K::SUMMATION1_CHC, K::SUMMATION1_CHN})}),
        f.group("Summation Channel 2 Config", {f.items(ItemKind::BitCheckBox, {K::SUMMATION2_CHA, K::SUMMATION2_CHB, K::SUMMATION2_CHC, K::SUMMATION2_CHN})}),
    }}};
    return page;
}

// The status area of every independent-wiring table: which voltage channel
// each input uses and what the summations hold.
ItemGroup statusLabels(const PageItemFactory &f)
{
    return f.group("Label", {f.items(ItemKind::Label, {K::V_ID_IA, K::V_ID_IB, K::V_ID_IC, K::V_ID_IN, K::SUMMATION1_CHA, K::SUMMATION2_CHA})});
}

// A table row of cells. Columns without a quantity hold placeholders: ids of
// I/O-module DI counters that these pages never read.
ItemGroup row(const PageItemFactory &f, const char *name, std::initializer_list<int> cells)
{
    return f.group(QString::fromLatin1(name), {f.items(ItemKind::PlainCell, cells)});
}

PageItem placeholder(const PageItemFactory &f, int id)
{
    return f.item(id, ItemKind::NoWidget);
}

PageItem cell(const PageItemFactory &f, int id)
{
    return f.item(id, ItemKind::PlainCell);
}

ItemGroup mixedRow(const char *name, QVector<PageItem> cells)
{
    return {QString::fromLatin1(name), cells};
}

const QStringList channelHeaders = {"Parameter", "Input Channel 1", "Input Channel 2", "Input Channel 3", "Input Channel 4", "Summation 1", "Summation 2"};

PageRecord tablePage(const char *name, QVector<PageReadInfo> blocks, QStringList headers, QVector<ItemGroup> rows)
{
    PageRecord page;
    page.name = QString::fromLatin1(name);
    page.info = {PageKind::ReadingTable, blocks};
    page.readingTables = {{main, headers, rows}};
    return page;
}

PageRecord systemPage(const PageItemFactory &f)
{
    return tablePage("Independent Wiring System", f.holdingBlocks({{0x1430, 9}, {0x4000, 18}}),
                     {"Parameter", "Phase A", "Phase B", "Phase C", "Average"}, {
        statusLabels(f),
        row(f, "Line-to-Neutral Voltage", {K::UA_1S, K::UB_1S, K::UC_1S, K::UAVG_1S}),
        row(f, "Line-to-Line Voltage", {K::UAB_1S, K::UBC_1S, K::UCA_1S, K::ULAVG_1S}),
        mixedRow("Frequency", {placeholder(f, K::IO32_DI1_COUNT), placeholder(f, K::IO32_DI2_COUNT), placeholder(f, K::IO32_DI3_COUNT), cell(f, K::FREQ_1S)}),
    });
}

PageRecord realTimePage(const PageItemFactory &f)
{
    return tablePage("Independent Wiring Real-Time", f.holdingBlocks({{0x1430, 9}, {0x2600, 64}, {0x4012, 54}}), channelHeaders, {
        statusLabels(f),
        row(f, "Current", {K::IA_1S, K::IB_1S, K::IC_1S, K::IN_1S, K::IAVG_1S, K::IAVG_SUM2_IIC_1S}),
        row(f, "Active Power", {K::PA_1S, K::PB_1S, K::PC_1S, K::PN_IIC_1S, K::P_1S, K::P_SUM2_IIC_1S}),
        row(f, "Reactive Power", {K::QA_1S, K::QB_1S, K::QC_1S, K::QN_IIC_1S, K::Q_1S, K::Q_SUM2_IIC_1S}),
        row(f, "Apparent Power", {K::SA_1S, K::SB_1S, K::SC_1S, K::SN_IIC_1S, K::S_1S, K::S_SUM2_IIC_1S}),
        row(f, "Power Factor", {K::PFA_1S, K::PFB_1S, K::PFC_1S, K::PFN_IIC_1S, K::PF_1S, K::PF_SUM2_IIC_1S}),
        row(f, "Load Type", {K::LOAD_TYPE_A_IIC_1S, K::LOAD_TYPE_B_IIC_1S, K::LOAD_TYPE_C_IIC_1S, K::LOAD_TYPE_N_IIC_1S, K::LOAD_TYPE_1S, K::LOAD_TYPE_SUM2_IIC_1S}),
    });
}

PageRecord demandPage(const PageItemFactory &f)
{
    return tablePage("Independent Wiring Demand", f.holdingBlocks({{0x1430, 9}, {0x2600, 64}, {0x4042, 6}, {0x4600, 6}}), channelHeaders, {
        statusLabels(f),
        mixedRow("Current Demand", {cell(f, K::IA_DMD_1S), cell(f, K::IB_DMD_1S), cell(f, K::IC_DMD_1S), cell(f, K::IN_DMD_DUP_IIC_1S), placeholder(f, K::IO32_DI1_COUNT), placeholder(f, K::IO32_DI2_COUNT)}),
        row(f, "Active Power Demand", {K::PA_DMD_IIC_1S, K::PB_DMD_IIC_1S, K::PC_DMD_IIC_1S, K::PN_DMD_IIC_1S, K::P_DMD_1S, K::P_DMD_SUM2_IIC_1S}),
        row(f, "Reactive Power Demand", {K::QA_DMD_IIC_1S, K::QB_DMD_IIC_1S, K::QC_DMD_IIC_1S, K::QN_DMD_IIC_1S, K::Q_DMD_1S, K::Q_DMD_SUM2_IIC_1S}),
        row(f, "Apparent Power Demand", {K::SA_DMD_IIC_1S, K::SB_DMD_IIC_1S, K::SC_DMD_IIC_1S, K::SN_DMD_IIC_1S, K::S_DMD_1S, K::S_DMD_SUM2_IIC_1S}),
        f.group("Button", {f.items(ItemKind::Button, {K::DEMAND_CLEAR})}),
    });
}

// An energy row that exists only for the summations: the four input-channel
// columns hold the placeholders given.
ItemGroup summationOnlyRow(const PageItemFactory &f, const char *name, std::initializer_list<int> placeholders,
                           int summation1, int summation2)
{
    QVector<PageItem> cells;
    for (int id : placeholders)
        cells.append(placeholder(f, id));
    cells.append(cell(f, summation1));
    cells.append(cell(f, summation2));
    return mixedRow(name, cells);
}

PageRecord energyPage(const PageItemFactory &f)
{
    return tablePage("Independent Wiring Energy", f.holdingBlocks({{0x1430, 9}, {0x2500, 46}, {0x4048, 18}, {0x4620, 30}}), channelHeaders, {
        statusLabels(f),
        row(f, "Import Active Energy", {K::EPA_IMP_1S, K::EPB_IMP_1S, K::EPC_IMP_1S, K::EPN_IMP_IIC_1S, K::EP_IMP_1S, K::EP_IMP_SUM2_IIC_1S}),
        row(f, "Export Active Energy", {K::EPA_EXP_1S, K::EPB_EXP_1S, K::EPC_EXP_1S, K::EPN_EXP_IIC_1S, K::EP_EXP_1S, K::EP_EXP_SUM2_IIC_1S}),
        summationOnlyRow(f, "Total Active Energy", {K::IO21_DI1_COUNT, K::IO21_DI2_COUNT, K::IO21_DI3_COUNT, K::IO21_DI4_COUNT}, K::EP_TOTAL_1S, K::EP_TOTAL_SUM2_IIC_1S),
        summationOnlyRow(f, "Net Active Energy", {K::IO31_DI1_COUNT, K::IO31_DI2_COUNT, K::IO31_DI3_COUNT, K::IO31_DI4_COUNT}, K::EP_NET_1S, K::EP_NET_SUM2_IIC_1S),
        row(f, "Import Reactive Energy", {K::EQA_IMP_1S, K::EQB_IMP_1S, K::EQC_IMP_1S, K::EQN_IMP_IIC_1S, K::EQ_IMP_1S, K::EQ_IMP_SUM2_IIC_1S}),
        row(f, "Export Reactive Energy", {K::EQA_EXP_1S, K::EQB_EXP_1S, K::EQC_EXP_1S, K::EQN_EXP_IIC_1S, K::EQ_EXP_1S, K::EQ_EXP_SUM2_IIC_1S}),
        summationOnlyRow(f, "Total Reactive Energy", {K::IO22_DI1_COUNT, K::IO22_DI2_COUNT, K::IO22_DI3_COUNT, K::IO22_DI4_COUNT}, K::EQ_TOTAL_1S, K::EQ_TOTAL_SUM2_IIC_1S),
        summationOnlyRow(f, "Net Reactive Energy", {K::IO32_DI1_COUNT, K::IO32_DI2_COUNT, K::IO32_DI3_COUNT, K::IO32_DI4_COUNT}, K::EQ_NET_1S, K::EQ_NET_SUM2_IIC_1S),
        summationOnlyRow(f, "Total Apparent Energy", {K::IO11_DI1_COUNT, K::IO11_DI2_COUNT, K::IO11_DI3_COUNT, K::IO11_DI4_COUNT}, K::ES_TOTAL_1S, K::ES_TOTAL_SUM2_IIC_1S),
        f.group("Button", {f.items(ItemKind::Button, {K::ENERGY_CLEAR})}),
    });
}

} // namespace

QVector<PageRecord> vantrelXIndependentWiringPages(const PageItemFactory &f)
{
    return {independentWiringSettingPage(f), systemPage(f), realTimePage(f), demandPage(f), energyPage(f)};
}
