#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4PageEdits.h"
#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = VantrelMV4ModbusDefs;
using namespace ItemKind;

const QString mainSection = QStringLiteral("Main");

// The VantrelM meter measures the neutral current and its demand in registers
// of their own from 0x2198 and has no plain IN_1S on this page.
PageRecord realTimeMetering(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Real-Time Metering");
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x4000, 72}, {0x45F0, 2}, {0x4600, 6}, {0x2198, 60}})};
    p.layout = {{mainSection, {{"Basic;5*3"}, {"Power;4*3"}, {"Advanced;2*4"}, {"Demand;2*4"}}}};
    p.margins = f.equalMargins(10);
    p.sections = {{mainSection, {
        f.group("Basic", {f.items(Label, {
            K::UA_1S, K::UAB_1S, K::IA_1S,
            K::UB_1S, K::UBC_1S, K::IB_1S,
            K::UC_1S, K::UCA_1S, K::IC_1S,
            K::UAVG_1S, K::ULAVG_1S, K::IAVG_1S,
            K::IN_CALC_MV4_1S, K::IN_MEAS_MV4_1S, K::ITOTAL_MV4_1S,
        })}),
        f.group("Power", {f.items(Label, {
            K::PA_1S, K::QA_1S, K::SA_1S,
            K::PB_1S, K::QB_1S, K::SB_1S,
            K::PC_1S, K::QC_1S, K::SC_1S,
            K::P_1S, K::Q_1S, K::S_1S,
        })}),
        f.group("Advanced", {f.run(Label, K::PFA_1S, K::PF_1S), f.items(Label, {
            K::FREQ_1S, K::UNBAL_U_1S, K::UNBAL_I_1S, K::LOAD_TYPE_1S,
        })}),
        f.group("Demand", {f.items(Label, {
            K::IA_DMD_1S, K::IB_DMD_1S, K::IC_DMD_1S, K::IN_DMD_MV4_1S,
            K::P_DMD_1S, K::Q_DMD_1S, K::S_DMD_1S,
        }), f.items(Button, {K::DEMAND_CLEAR})}),
    }}};
    return p;
}

// Total, phase and four-quadrant energies; the VantrelM meter keeps the net
// apparent energy and the active and apparent quadrant energies from 0x2080.
PageRecord realTimeEnergy(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Real-Time Energy");
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x4048, 18}, {0x4620, 30}, {0x4900, 48}, {0x2080, 48}, {0x1016, 1}})};
    p.layout = {{mainSection, {{"Total;5*3"}, {"Phase;6*3"}, {"Four-Quadrant;3*4"}}}};
    p.margins = f.equalMargins(10);
    p.sections = {{mainSection, {
        f.group("Total", {f.items(Label, {
            K::EP_IMP_1S, K::EQ_IMP_1S, K::ES_IMP_1S,
            K::EP_EXP_1S, K::EQ_EXP_1S, K::ES_EXP_1S,
            K::EP_TOTAL_1S, K::EQ_TOTAL_1S, K::ES_TOTAL_1S,
            K::EP_NET_1S, K::EQ_NET_1S, K::ES_NET_MV4_1S,
        }), f.items(Button, {K::ENERGY_CLEAR})}),
        f.group("Phase", {f.items(Label, {
            K::EPA_IMP_1S, K::EPB_IMP_1S, K::EPC_IMP_1S,
            K::EPA_EXP_1S, K::EPB_EXP_1S, K::EPC_EXP_1S,
            K::EQA_IMP_1S, K::EQB_IMP_1S, K::EQC_IMP_1S,
            K::EQA_EXP_1S, K::EQB_EXP_1S, K::EQC_EXP_1S,
            K::ESA_IMP_1S, K::ESB_IMP_1S, K::ESC_IMP_1S,
            K::ESA_EXP_1S, K::ESB_EXP_1S, K::ESC_EXP_1S,
        })}),
        // One kind of energy to a grid row, quadrants 1 to 4.
        f.group("Four-Quadrant", {
            f.run(Label, K::EP_Q1_MV4_1S, K::EP_Q4_MV4_1S),
            f.items(Label, {K::EQ_Q1_1S, K::EQ_Q2_1S, K::EQ_Q3_1S, K::EQ_Q4_1S}),
            f.run(Label, K::ES_Q1_MV4_1S, K::ES_Q4_MV4_1S),
        }),
    }}};
    return p;
}

// The independent-wiring tables. Each shows first, in its "Setting" frame, how
// the inputs are assigned to voltage channels and summations. Cells whose
// quantity the meter does not have hold a placeholder: a register id outside
// the page's blocks that only keys the cell.
ItemGroup independentWiringLabels(const PageItemFactory &f)
{
    return f.group("Label", {f.items(Label, {K::V_ID_IA, K::V_ID_IB, K::V_ID_IC, K::V_ID_IN, K::SUMMATION1_CHA, K::SUMMATION2_CHA})});
}

const QStringList channelHeaders{"Parameter", "Input Channel 1", "Input Channel 2", "Input Channel 3", "Input Channel 4", "Summation 1", "Summation 2"};

PageRecord independentWiringTable(const PageItemFactory &f, const QString &name, const QVector<PageReadInfo> &blocks,
                                  const QStringList &headers, const QVector<ItemGroup> &rows)
{
    PageRecord p;
    p.name = name;
    p.info = {PageKind::ReadingTable, blocks};
    ReadingTableDefinition table;
    table.title = QStringLiteral("Main");
    table.headers = headers;
    table.rows = QVector<ItemGroup>{independentWiringLabels(f)} + rows;
    p.readingTables = {table};
    return p;
}

PageRecord independentWiringSystem(const PageItemFactory &f)
{
    return independentWiringTable(f, QStringLiteral("Independent Wiring System"), f.holdingBlocks({{0x1430, 9}, {0x4000, 18}}),
        {"Parameter", "Phase A", "Phase B", "Phase C", "Average"}, {
        f.group("Line-to-Neutral Voltage", {f.items(PlainCell, {K::UA_1S, K::UB_1S, K::UC_1S, K::UAVG_1S})}),
        f.group("Line-to-Line Voltage", {f.items(PlainCell, {K::UAB_1S, K::UBC_1S, K::UCA_1S, K::ULAVG_1S})}),
        f.group("Frequency", {f.items(NoWidget, {K::IO32_DI1_COUNT, K::IO32_DI2_COUNT, K::IO32_DI3_COUNT}), f.items(PlainCell, {K::FREQ_1S})}),
    });
}

PageRecord independentWiringRealTime(const PageItemFactory &f)
{
    return independentWiringTable(f, QStringLiteral("Independent Wiring Real-Time"), f.holdingBlocks({{0x1430, 9}, {0x2600, 64}, {0x4012, 54}}),
        channelHeaders, {
        f.group("Current", {f.items(PlainCell, {K::IA_1S, K::IB_1S, K::IC_1S, K::IN_1S, K::IAVG_1S, K::IAVG_SUM2_IIC_1S})}),
        f.group("Active Power", {f.items(PlainCell, {K::PA_1S, K::PB_1S, K::PC_1S, K::PN_IIC_1S, K::P_1S, K::P_SUM2_IIC_1S})}),
        f.group("Reactive Power", {f.items(PlainCell, {K::QA_1S, K::QB_1S, K::QC_1S, K::QN_IIC_1S, K::Q_1S, K::Q_SUM2_IIC_1S})}),
        f.group("Apparent Power", {f.items(PlainCell, {K::SA_1S, K::SB_1S, K::SC_1S, K::SN_IIC_1S, K::S_1S, K::S_SUM2_IIC_1S})}),
        f.group("Power Factor", {f.items(PlainCell, {K::PFA_1S, K::PFB_1S, K::PFC_1S, K::PFN_IIC_1S, K::PF_1S, K::PF_SUM2_IIC_1S})}),
        f.group("Load Type", {f.items(PlainCell, {K::LOAD_TYPE_A_IIC_1S, K::LOAD_TYPE_B_IIC_1S, K::LOAD_TYPE_C_IIC_1S, K::LOAD_TYPE_N_IIC_1S, K::LOAD_TYPE_1S, K::LOAD_TYPE_SUM2_IIC_1S})}),
    });
}

PageRecord independentWiringDemand(const PageItemFactory &f)
{
    return independentWiringTable(f, QStringLiteral("Independent Wiring Demand"), f.holdingBlocks({{0x1430, 9}, {0x2600, 64}, {0x4042, 6}, {0x4600, 6}}),
        channelHeaders, {
        f.group("Current Demand", {f.items(PlainCell, {K::IA_DMD_1S, K::IB_DMD_1S, K::IC_DMD_1S, K::IN_DMD_DUP_IIC_1S}), f.items(NoWidget, {K::IO32_DI1_COUNT, K::IO32_DI2_COUNT})}),
        f.group("Active Power Demand", {f.items(PlainCell, {K::PA_DMD_IIC_1S, K::PB_DMD_IIC_1S, K::PC_DMD_IIC_1S, K::PN_DMD_IIC_1S, K::P_DMD_1S, K::P_DMD_SUM2_IIC_1S})}),
        f.group("Reactive Power Demand", {f.items(PlainCell, {K::QA_DMD_IIC_1S, K::QB_DMD_IIC_1S, K::QC_DMD_IIC_1S, K::QN_DMD_IIC_1S, K::Q_DMD_1S, K::Q_DMD_SUM2_IIC_1S})}),
        f.group("Apparent Power Demand", {f.items(PlainCell, {K::SA_DMD_IIC_1S, K::SB_DMD_IIC_1S, K::SC_DMD_IIC_1S, K::SN_DMD_IIC_1S, K::S_DMD_1S, K::S_DMD_SUM2_IIC_1S})}),
        f.group("Button", {f.items(Button, {K::DEMAND_CLEAR})}),
    });
}

PageRecord independentWiringEnergy(const PageItemFactory &f)
{
    return independentWiringTable(f, QStringLiteral("Independent Wiring Energy"), f.holdingBlocks({{0x1430, 9}, {0x2500, 46}, {0x4048, 18}, {0x4620, 30}}),
        channelHeaders, {
        f.group("Import Active Energy", {f.items(PlainCell, {K::EPA_IMP_1S, K::EPB_IMP_1S, K::EPC_IMP_1S, K::EPN_IMP_IIC_1S, K::EP_IMP_1S, K::EP_IMP_SUM2_IIC_1S})}),
        f.group("Export Active Energy", {f.items(PlainCell, {K::EPA_EXP_1S, K::EPB_EXP_1S, K::EPC_EXP_1S, K::EPN_EXP_IIC_1S, K::EP_EXP_1S, K::EP_EXP_SUM2_IIC_1S})}),
        f.group("Total Active Energy", {f.items(NoWidget, {K::IO21_DI1_COUNT, K::IO21_DI2_COUNT, K::IO21_DI3_COUNT, K::IO21_DI4_COUNT}), f.items(PlainCell, {K::EP_TOTAL_1S, K::EP_TOTAL_SUM2_IIC_1S})}),
        f.group("Net Active Energy", {f.items(NoWidget, {K::IO31_DI1_COUNT, K::IO31_DI2_COUNT, K::IO31_DI3_COUNT, K::IO31_DI4_COUNT}), f.items(PlainCell, {K::EP_NET_1S, K::EP_NET_SUM2_IIC_1S})}),
        f.group("Import Reactive Energy", {f.items(PlainCell, {K::EQA_IMP_1S, K::EQB_IMP_1S, K::EQC_IMP_1S, K::EQN_IMP_IIC_1S, K::EQ_IMP_1S, K::EQ_IMP_SUM2_IIC_1S})}),
        f.group("Export Reactive Energy", {f.items(PlainCell, {K::EQA_EXP_1S, K::EQB_EXP_1S, K::EQC_EXP_1S, K::EQN_EXP_IIC_1S, K::EQ_EXP_1S, K::EQ_EXP_SUM2_IIC_1S})}),
        f.group("Total Reactive Energy", {f.items(NoWidget, {K::IO22_DI1_COUNT, K::IO22_DI2_COUNT, K::IO22_DI3_COUNT, K::IO22_DI4_COUNT}), f.items(PlainCell, {K::EQ_TOTAL_1S, K::EQ_TOTAL_SUM2_IIC_1S})}),
        f.group("Net Reactive Energy", {f.items(NoWidget, {K::IO32_DI1_COUNT, K::IO32_DI2_COUNT, K::IO32_DI3_COUNT, K::IO32_DI4_COUNT}), f.items(PlainCell, {K::EQ_NET_1S, K::EQ_NET_SUM2_IIC_1S})}),
        f.group("Total Apparent Energy", {f.items(NoWidget, {K::IO11_DI1_COUNT, K::IO11_DI2_COUNT, K::IO11_DI3_COUNT, K::IO11_DI4_COUNT}), f.items(PlainCell, {K::ES_TOTAL_1S, K::ES_TOTAL_SUM2_IIC_1S})}),
        f.group("Button", {f.items(Button, {K::ENERGY_CLEAR})}),
    });
}

// The VantrelX I/O module reading page with the raw values of the analogue
// output and input beside their real values, and equal margins.
PageRecord ioModuleReading(const PageRecord &vantrelX, const PageItemFactory &f, int module)
{
    PageRecord p = vantrelX;
    p.margins = f.equalMargins(10);
    const bool first = module == 1;
    for (GroupLayout &section : p.layout) {
        for (QVector<QString> &row : section.rows) {
            for (QString &cell : row) {
                if (cell == QLatin1String("AO;1*2"))
                    cell = QStringLiteral("AO;2*2");
                else if (cell == QLatin1String("AI;1*2"))
                    cell = QStringLiteral("AI;2*2");
            }
        }
    }
    for (SectionGroups &section : p.sections) {
        for (ItemGroup &group : section.groups) {
            if (group.name == QLatin1String("AO"))
                group.items = f.items(Label, {first ? K::IO21_AO1_SIM : K::IO22_AO1_SIM, first ? K::IO21_AO2_SIM : K::IO22_AO2_SIM}) + group.items;
            else if (group.name == QLatin1String("AI"))
                group.items = f.items(Label, {first ? K::IO31_AI1_SIM : K::IO32_AI1_SIM, first ? K::IO31_AI2_SIM : K::IO32_AI2_SIM}) + group.items;
        }
    }
    return p;
}

} // namespace

QVector<PageRecord> vantrelMReadingPages(const PageItemFactory &f)
{
    // Every VantrelX reading page, those whose VantrelM registers differ replaced or derived.
    QVector<PageRecord> pages;
    for (const PageRecord &page : vantrelXReadingPages(f)) {
        if (page.name == QLatin1String("Real-Time Metering"))
            pages.append(realTimeMetering(f));
        else if (page.name == QLatin1String("Real-Time Energy"))
            pages.append(realTimeEnergy(f));
        else if (page.name == QLatin1String("I/O Module 1 Reading"))
            pages.append(ioModuleReading(page, f, 1));
        else if (page.name == QLatin1String("I/O Module 2 Reading"))
            pages.append(ioModuleReading(page, f, 2));
        else
            pages.append(page);
    }
    pages << independentWiringSystem(f) << independentWiringRealTime(f) << independentWiringDemand(f)
          << independentWiringEnergy(f);
    return pages;
}
