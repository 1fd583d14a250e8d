#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3ReadingPagesInternal.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

// The numeric reading pages: grouped value labels laid out by their layout
// strings, one group to a layout row.
namespace {

using K = VantrelXV3ModbusDefs;
using namespace ItemKind;

const QString mainSection = QStringLiteral("Main");

PageRecord realTimeMetering(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Real-Time Metering");
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x4000, 72}, {0x45F0, 2}, {0x4600, 6}})};
    p.layout = {{mainSection, {{"Basic;4*3"}, {"Power;4*3"}, {"Advanced;3*4"}, {"Demand;2*4"}}}};
    p.margins = f.equalMargins(10);
    p.sections = {{mainSection, {
        f.group("Basic", {f.items(Label, {
            K::UA_1S, K::UAB_1S, K::IA_1S,
            K::UB_1S, K::UBC_1S, K::IB_1S,
            K::UC_1S, K::UCA_1S, K::IC_1S,
            K::UAVG_1S, K::ULAVG_1S, K::IAVG_1S,
        })}),
        f.group("Power", {f.items(Label, {
            K::PA_1S, K::QA_1S, K::SA_1S,
            K::PB_1S, K::QB_1S, K::SB_1S,
            K::PC_1S, K::QC_1S, K::SC_1S,
            K::P_1S, K::Q_1S, K::S_1S,
        })}),
        f.group("Advanced", {f.items(Label, {
            K::PFA_1S, K::PFB_1S, K::PFC_1S, K::PF_1S,
            K::FREQ_1S, K::UNBAL_U_1S, K::UNBAL_I_1S, K::LOAD_TYPE_1S,
            K::IN_1S,
        })}),
        f.group("Demand", {f.items(Label, {
            K::IA_DMD_1S, K::IB_DMD_1S, K::IC_DMD_1S, K::P_DMD_1S,
            K::Q_DMD_1S, K::S_DMD_1S,
        }), f.items(Button, {K::DEMAND_CLEAR})}),
    }}};
    return p;
}

PageRecord highSpeedMetering(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("High-Speed Metering");
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x3000, 60}})};
    p.layout = {{mainSection, {{"Basic;4*3"}, {"Power;4*3"}, {"Advanced;2*3"}}}};
    p.margins = f.equalMargins(10);
    p.sections = {{mainSection, {
        f.group("Basic", {f.items(Label, {
            K::UA_100MS, K::UAB_100MS, K::IA_100MS,
            K::UB_100MS, K::UBC_100MS, K::IB_100MS,
            K::UC_100MS, K::UCA_100MS, K::IC_100MS,
            K::UAVG_100MS, K::ULAVG_100MS, K::IAVG_100MS,
        })}),
        f.group("Power", {f.items(Label, {
            K::PA_100MS, K::QA_100MS, K::SA_100MS,
            K::PB_100MS, K::QB_100MS, K::SB_100MS,
            K::PC_100MS, K::QC_100MS, K::SC_100MS,
            K::P_100MS, K::Q_100MS, K::S_100MS,
        })}),
        f.group("Advanced", {f.items(Label, {
            K::PFA_100MS, K::PFB_100MS, K::PFC_100MS,
            K::PF_100MS, K::FREQ_100MS, K::IN_100MS,
        })}),
    }}};
    return p;
}

PageRecord realTimeEnergy(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Real-Time Energy");
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x4048, 18}, {0x4620, 30}, {0x4900, 48}})};
    p.layout = {{mainSection, {{"Total;4*3"}, {"Phase;7*3"}, {"Four-Quadrant;4*4"}}}};
    p.margins = f.equalMargins(10);
    p.sections = {{mainSection, {
        f.group("Total", {f.items(Label, {
            K::EP_IMP_1S, K::EQ_IMP_1S, K::ES_IMP_1S,
            K::EP_EXP_1S, K::EQ_EXP_1S, K::ES_EXP_1S,
            K::EP_TOTAL_1S, K::EQ_TOTAL_1S, K::ES_TOTAL_1S,
            K::EP_NET_1S, K::EQ_NET_1S,
        }), f.items(Button, {K::ENERGY_CLEAR})}),
        f.group("Phase", {f.items(Label, {
            K::EPA_IMP_1S, K::EPB_IMP_1S, K::EPC_IMP_1S,
            K::EPA_EXP_1S, K::EPB_EXP_1S, K::EPC_EXP_1S,
            K::EQA_IMP_1S, K::EQB_IMP_1S, K::EQC_IMP_1S,
            K::EQA_EXP_1S, K::EQB_EXP_1S, K::EQC_EXP_1S,
            K::ESA_IMP_1S, K::ESB_IMP_1S, K::ESC_IMP_1S,
            K::ESA_EXP_1S, K::ESB_EXP_1S, K::ESC_EXP_1S,
            K::ESA_1S, K::ESB_1S, K::ESC_1S,
        })}),
        // One quadrant to a grid row: the total, then phases A, B and C.
        f.group("Four-Quadrant", {f.items(Label, {
            K::EQ_Q1_1S, K::EQA_Q1_1S, K::EQB_Q1_1S, K::EQC_Q1_1S,
            K::EQ_Q2_1S, K::EQA_Q2_1S, K::EQB_Q2_1S, K::EQC_Q2_1S,
            K::EQ_Q3_1S, K::EQA_Q3_1S, K::EQB_Q3_1S, K::EQC_Q3_1S,
            K::EQ_Q4_1S, K::EQA_Q4_1S, K::EQB_Q4_1S, K::EQC_Q4_1S,
        })}),
    }}};
    return p;
}

PageRecord thd(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("THD");
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x405A, 110}, {0x40E6, 71}})};
    p.layout = {{mainSection, {{"Total;4*2"}, {"Voltage;4*3"}, {"Current;3*3"}}}};
    p.margins = f.equalMargins(10);
    p.sections = {{mainSection, {
        f.group("Total", {f.items(Label, {
            K::THD_V1_3S, K::THD_I1_3S,
            K::THD_V2_3S, K::THD_I2_3S,
            K::THD_V3_3S, K::THD_I3_3S,
            K::THD_VAVG_3S, K::THD_IAVG_3S,
        })}),
        f.group("Voltage", {f.items(Label, {
            K::THD_V1_ODD_3S, K::THD_V2_ODD_3S, K::THD_V3_ODD_3S,
            K::THD_V1_EVEN_3S, K::THD_V2_EVEN_3S, K::THD_V3_EVEN_3S,
            K::THD_V1_THFF_3S, K::THD_V2_THFF_3S, K::THD_V3_THFF_3S,
            K::THD_V1_FACT_3S, K::THD_V2_FACT_3S, K::THD_V3_FACT_3S,
        })}),
        f.group("Current", {f.items(Label, {
            K::THD_I1_ODD_3S, K::THD_I2_ODD_3S, K::THD_I3_ODD_3S,
            K::THD_I1_EVEN_3S, K::THD_I2_EVEN_3S, K::THD_I3_EVEN_3S,
            K::THD_I1_K_3S, K::THD_I2_K_3S, K::THD_I3_K_3S,
        })}),
    }}};
    return p;
}

// The keys of the three I/O modules that one "I/O Module n Reading" page shows:
// a relay and digital-input module (IOx1), a digital-input and analog-output
// module (IOx2) and a relay, digital-input and analog-input module (IOx3).
struct IoModuleKeys
{
    QString relaySection, outputSection, inputSection;
    int relay1, relay1Control, relay2, relay2Control;
    int relayDiState1, relayDiState6, relayDiCount1, relayDiCount6;
    int outDiState1, outDiState4, outDiCount1, outDiCount4, ao1, ao2;
    int inRelay1, inRelay1Control, inRelay2, inRelay2Control;
    int inDiState1, inDiState4, inDiCount1, inDiCount4, ai1, ai2;
};

const IoModuleKeys ioModules[2] = {
    {QStringLiteral("MDX-IO11"), QStringLiteral("MDX-IO21"), QStringLiteral("MDX-IO31"),
     K::IO11_RO1, K::IO11_RO1_CONTROL, K::IO11_RO2, K::IO11_RO2_CONTROL,
     K::IO11_DI1_STATE, K::IO11_DI6_STATE, K::IO11_DI1_COUNT, K::IO11_DI6_COUNT,
     K::IO21_DI1_STATE, K::IO21_DI4_STATE, K::IO21_DI1_COUNT, K::IO21_DI4_COUNT, K::IO21_AO1_REAL, K::IO21_AO2_REAL,
     K::IO31_RO1, K::IO31_RO1_CONTROL, K::IO31_RO2, K::IO31_RO2_CONTROL,
     K::IO31_DI1_STATE, K::IO31_DI4_STATE, K::IO31_DI1_COUNT, K::IO31_DI4_COUNT, K::IO31_AI1_REAL, K::IO31_AI2_REAL},
    {QStringLiteral("MDX-IO12"), QStringLiteral("MDX-IO22"), QStringLiteral("MDX-IO32"),
     K::IO12_RO1, K::IO12_RO1_CONTROL, K::IO12_RO2, K::IO12_RO2_CONTROL,
     K::IO12_DI1_STATE, K::IO12_DI6_STATE, K::IO12_DI1_COUNT, K::IO12_DI6_COUNT,
     K::IO22_DI1_STATE, K::IO22_DI4_STATE, K::IO22_DI1_COUNT, K::IO22_DI4_COUNT, K::IO22_AO1_REAL, K::IO22_AO2_REAL,
     K::IO32_RO1, K::IO32_RO1_CONTROL, K::IO32_RO2, K::IO32_RO2_CONTROL,
     K::IO32_DI1_STATE, K::IO32_DI4_STATE, K::IO32_DI1_COUNT, K::IO32_DI4_COUNT, K::IO32_AI1_REAL, K::IO32_AI2_REAL},
};

PageRecord ioModuleReading(const PageItemFactory &f, int module)
{
    const IoModuleKeys &k = ioModules[module - 1];
    PageRecord p;
    p.name = QStringLiteral("I/O Module %1 Reading").arg(module);
    // Both pages read the relay coils and input states of both module sets whole.
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{module == 1 ? 0x4349 : 0x4365, 28}, {0x4381, 24}})
                                           + QVector<PageReadInfo>{{0x0000, 8, 1}, {0x0000, 28, 2}}};
    p.layout = {
        {k.relaySection, {{"RO State;2*2"}, {"DI State;2*3"}, {"DI Count;2*3"}}},
        {k.outputSection, {{"DI State;2*2"}, {"DI Count;2*2"}, {"AO;1*2"}}},
        {k.inputSection, {{"RO State;2*2"}, {"DI State;2*2"}, {"DI Count;2*2"}, {"AI;1*2"}}},
    };
    p.margins = {10, 10, 15, 10, 10, 10};
    p.sections = {
        {k.relaySection, {
            f.group("RO State", {{f.item(k.relay1, ReadingLabel), f.item(k.relay1Control, Button),
                                  f.item(k.relay2, ReadingLabel), f.item(k.relay2Control, Button)}}),
            f.group("DI State", {f.run(ReadingLabel, k.relayDiState1, k.relayDiState6)}),
            f.group("DI Count", {f.run(Label, k.relayDiCount1, k.relayDiCount6)}),
        }},
        {k.outputSection, {
            f.group("DI State", {f.run(ReadingLabel, k.outDiState1, k.outDiState4)}),
            f.group("DI Count", {f.run(Label, k.outDiCount1, k.outDiCount4)}),
            f.group("AO", {f.items(Label, {k.ao1, k.ao2})}),
        }},
        {k.inputSection, {
            f.group("RO State", {{f.item(k.inRelay1, ReadingLabel), f.item(k.inRelay1Control, Button),
                                  f.item(k.inRelay2, ReadingLabel), f.item(k.inRelay2Control, Button)}}),
            f.group("DI State", {f.run(ReadingLabel, k.inDiState1, k.inDiState4)}),
            f.group("DI Count", {f.run(Label, k.inDiCount1, k.inDiCount4)}),
            f.group("AI", {f.items(Label, {k.ai1, k.ai2})}),
        }},
    };
    return p;
}

PageRecord systemStatus(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("System Status");
    p.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x103F, 7}, {0x101F, 24}, {0xFF00, 1}})};
    p.layout = {{mainSection, {{"Device Clock;3*2"}, {"Device Run-Time;1*1"}, {"Status;4*2"}, {"Profibus;1*1"}}}};
    p.margins = {5, 10, 15, 10, 20, 20};
    p.sections = {{mainSection, {
        // The clock editor shows the meter's time, so it takes the properties of
        // the register shown beside it.
        f.group("Device Clock", {{f.item(K::METER_TIME, Label),
                                  f.itemWithPropertiesOf(K::METER_WRITE_TIME, Clock, K::METER_TIME)}}),
        f.group("Device Run-Time", {f.items(Label, {K::DEVICE_RUNTIME})}),
        f.group("Status", {f.items(Label, {
            K::IO11_STATUS, K::IO12_STATUS,
            K::IO21_STATUS, K::IO22_STATUS,
            K::IO31_STATUS, K::IO32_STATUS,
        }), f.items(ReadingLabel, {K::SEAL_STATUS})}),
        f.group("Profibus", {f.items(Label, {K::PROFIBUS_ADDR})}),
    }}};
    return p;
}

} // namespace

QVector<PageRecord> vantrelXNumberReadingPages(const PageItemFactory &f)
{
    return {
        realTimeMetering(f),
        highSpeedMetering(f),
        realTimeEnergy(f),
        thd(f),
        ioModuleReading(f, 1),
        ioModuleReading(f, 2),
        systemStatus(f),
    };
}
