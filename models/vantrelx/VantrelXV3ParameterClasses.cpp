#include "models/vantrelx/VantrelXV3ParameterClasses.h"

#include "models/vantrelx/VantrelXV3ModbusDefs.h"

#include <cstddef>

namespace {

using K = VantrelXV3ModbusDefs;

// The parameter classes, one register key a line, in display order. Where a
// class has a "(float)" and an "(int)" form, the n-th key of the one names
// the same quantity as the n-th key of the other.

// "Real-Time Metering", also "Real-Time Metering (float)"
const int realTimeMetering[] = {
    K::FREQ_1S,
    K::UA_1S,
    K::UB_1S,
    K::UC_1S,
    K::UAVG_1S,
    K::UAB_1S,
    K::UBC_1S,
    K::UCA_1S,
    K::ULAVG_1S,
    K::IA_1S,
    K::IB_1S,
    K::IC_1S,
    K::IAVG_1S,
    K::IN_1S,
    K::PA_1S,
    K::PB_1S,
    K::PC_1S,
    K::P_1S,
    K::QA_1S,
    K::QB_1S,
    K::QC_1S,
    K::Q_1S,
    K::SA_1S,
    K::SB_1S,
    K::SC_1S,
    K::S_1S,
    K::PFA_1S,
    K::PFB_1S,
    K::PFC_1S,
    K::PF_1S,
    K::UNBAL_U_1S,
    K::UNBAL_I_1S,
    K::LOAD_TYPE_1S,
};

// "Real-Time Metering (int)"
const int realTimeMeteringInt[] = {
    K::FREQ_INT_100MS,
    K::UA_INT_100MS,
    K::UB_INT_100MS,
    K::UC_INT_100MS,
    K::UAVG_INT_100MS,
    K::UAB_INT_100MS,
    K::UBC_INT_100MS,
    K::UCA_INT_100MS,
    K::ULAVG_INT_100MS,
    K::IA_INT_100MS,
    K::IB_INT_100MS,
    K::IC_INT_100MS,
    K::IAVG_INT_100MS,
    K::IN_INT_100MS,
    K::PA_INT_100MS,
    K::PB_INT_100MS,
    K::PC_INT_100MS,
    K::P_INT_100MS,
    K::QA_INT_100MS,
    K::QB_INT_100MS,
    K::QC_INT_100MS,
    K::Q_INT_100MS,
    K::SA_INT_100MS,
    K::SB_INT_100MS,
    K::SC_INT_100MS,
    K::S_INT_100MS,
    K::PFA_INT_100MS,
    K::PFB_INT_100MS,
    K::PFC_INT_100MS,
    K::PF_INT_100MS,
    K::UNBAL_U_INT_100MS,
    K::UNBAL_I_INT_100MS,
    K::LOAD_TYPE_INT_100MS,
};

// "Demand", also "Demand (float)"
const int demand[] = {
    K::P_DMD_1S,
    K::Q_DMD_1S,
    K::S_DMD_1S,
    K::IA_DMD_1S,
    K::IB_DMD_1S,
    K::IC_DMD_1S,
};

// "Demand (int)"
const int demandInt[] = {
    K::P_DMD_INT_100MS,
    K::Q_DMD_INT_100MS,
    K::S_DMD_INT_100MS,
    K::IA_DMD_INT_100MS,
    K::IB_DMD_INT_100MS,
    K::IC_DMD_INT_100MS,
};

// "Energy"
const int energy[] = {
    K::EP_IMP_1S,
    K::EP_EXP_1S,
    K::EQ_IMP_1S,
    K::EQ_EXP_1S,
    K::EP_TOTAL_1S,
    K::EP_NET_1S,
    K::EQ_TOTAL_1S,
    K::EQ_NET_1S,
    K::EPA_IMP_1S,
    K::EPA_EXP_1S,
    K::EPB_IMP_1S,
    K::EPB_EXP_1S,
    K::EPC_IMP_1S,
    K::EPC_EXP_1S,
    K::EQA_IMP_1S,
    K::EQA_EXP_1S,
    K::EQB_IMP_1S,
    K::EQB_EXP_1S,
    K::EQC_IMP_1S,
    K::EQC_EXP_1S,
};

// "THD": each THFF key is offered before its FACT key, at the lower address
// of the pair (see catalogueAddresses).
const int thd[] = {
    K::THD_V1_3S,
    K::THD_V2_3S,
    K::THD_V3_3S,
    K::THD_VAVG_3S,
    K::THD_I1_3S,
    K::THD_I2_3S,
    K::THD_I3_3S,
    K::THD_IAVG_3S,
    K::THD_V1_ODD_3S,
    K::THD_V1_EVEN_3S,
    K::THD_V1_THFF_3S,
    K::THD_V1_FACT_3S,
    K::THD_V2_ODD_3S,
    K::THD_V2_EVEN_3S,
    K::THD_V2_THFF_3S,
    K::THD_V2_FACT_3S,
    K::THD_V3_ODD_3S,
    K::THD_V3_EVEN_3S,
    K::THD_V3_THFF_3S,
    K::THD_V3_FACT_3S,
    K::THD_I1_ODD_3S,
    K::THD_I1_EVEN_3S,
    K::THD_I1_K_3S,
    K::THD_I2_ODD_3S,
    K::THD_I2_EVEN_3S,
    K::THD_I2_K_3S,
    K::THD_I3_ODD_3S,
    K::THD_I3_EVEN_3S,
    K::THD_I3_K_3S,
};

// "Harmonic Volts AN/AB": orders 2 to 63
const int harmonicV1[] = {
    K::V1_HR_2_3S,
    K::V1_HR_3_3S,
    K::V1_HR_4_3S,
    K::V1_HR_5_3S,
    K::V1_HR_6_3S,
    K::V1_HR_7_3S,
    K::V1_HR_8_3S,
    K::V1_HR_9_3S,
    K::V1_HR_10_3S,
    K::V1_HR_11_3S,
    K::V1_HR_12_3S,
    K::V1_HR_13_3S,
    K::V1_HR_14_3S,
    K::V1_HR_15_3S,
    K::V1_HR_16_3S,
    K::V1_HR_17_3S,
    K::V1_HR_18_3S,
    K::V1_HR_19_3S,
    K::V1_HR_20_3S,
    K::V1_HR_21_3S,
    K::V1_HR_22_3S,
    K::V1_HR_23_3S,
    K::V1_HR_24_3S,
    K::V1_HR_25_3S,
    K::V1_HR_26_3S,
    K::V1_HR_27_3S,
    K::V1_HR_28_3S,
    K::V1_HR_29_3S,
    K::V1_HR_30_3S,
    K::V1_HR_31_3S,
    K::V1_HR_32_3S,
    K::V1_HR_33_3S,
    K::V1_HR_34_3S,
    K::V1_HR_35_3S,
    K::V1_HR_36_3S,
    K::V1_HR_37_3S,
    K::V1_HR_38_3S,
    K::V1_HR_39_3S,
    K::V1_HR_40_3S,
    K::V1_HR_41_3S,
    K::V1_HR_42_3S,
    K::V1_HR_43_3S,
    K::V1_HR_44_3S,
    K::V1_HR_45_3S,
    K::V1_HR_46_3S,
    K::V1_HR_47_3S,
    K::V1_HR_48_3S,
    K::V1_HR_49_3S,
    K::V1_HR_50_3S,
    K::V1_HR_51_3S,
    K::V1_HR_52_3S,
    K::V1_HR_53_3S,
    K::V1_HR_54_3S,
    K::V1_HR_55_3S,
    K::V1_HR_56_3S,
    K::V1_HR_57_3S,
    K::V1_HR_58_3S,
    K::V1_HR_59_3S,
    K::V1_HR_60_3S,
    K::V1_HR_61_3S,
    K::V1_HR_62_3S,
    K::V1_HR_63_3S,
};

// "Harmonic Volts BN/CA"
const int harmonicV2[] = {
    K::V2_HR_2_3S,
    K::V2_HR_3_3S,
    K::V2_HR_4_3S,
    K::V2_HR_5_3S,
    K::V2_HR_6_3S,
    K::V2_HR_7_3S,
    K::V2_HR_8_3S,
    K::V2_HR_9_3S,
    K::V2_HR_10_3S,
    K::V2_HR_11_3S,
    K::V2_HR_12_3S,
    K::V2_HR_13_3S,
    K::V2_HR_14_3S,
    K::V2_HR_15_3S,
    K::V2_HR_16_3S,
    K::V2_HR_17_3S,
    K::V2_HR_18_3S,
    K::V2_HR_19_3S,
    K::V2_HR_20_3S,
    K::V2_HR_21_3S,
    K::V2_HR_22_3S,
    K::V2_HR_23_3S,
    K::V2_HR_24_3S,
    K::V2_HR_25_3S,
    K::V2_HR_26_3S,
    K::V2_HR_27_3S,
    K::V2_HR_28_3S,
    K::V2_HR_29_3S,
    K::V2_HR_30_3S,
    K::V2_HR_31_3S,
    K::V2_HR_32_3S,
    K::V2_HR_33_3S,
    K::V2_HR_34_3S,
    K::V2_HR_35_3S,
    K::V2_HR_36_3S,
    K::V2_HR_37_3S,
    K::V2_HR_38_3S,
    K::V2_HR_39_3S,
    K::V2_HR_40_3S,
    K::V2_HR_41_3S,
    K::V2_HR_42_3S,
    K::V2_HR_43_3S,
    K::V2_HR_44_3S,
    K::V2_HR_45_3S,
    K::V2_HR_46_3S,
    K::V2_HR_47_3S,
    K::V2_HR_48_3S,
    K::V2_HR_49_3S,
    K::V2_HR_50_3S,
    K::V2_HR_51_3S,
    K::V2_HR_52_3S,
    K::V2_HR_53_3S,
    K::V2_HR_54_3S,
    K::V2_HR_55_3S,
    K::V2_HR_56_3S,
    K::V2_HR_57_3S,
    K::V2_HR_58_3S,
    K::V2_HR_59_3S,
    K::V2_HR_60_3S,
    K::V2_HR_61_3S,
    K::V2_HR_62_3S,
    K::V2_HR_63_3S,
};

// "Harmonic Volts CN/BC"
const int harmonicV3[] = {
    K::V3_HR_2_3S,
    K::V3_HR_3_3S,
    K::V3_HR_4_3S,
    K::V3_HR_5_3S,
    K::V3_HR_6_3S,
    K::V3_HR_7_3S,
    K::V3_HR_8_3S,
    K::V3_HR_9_3S,
    K::V3_HR_10_3S,
    K::V3_HR_11_3S,
    K::V3_HR_12_3S,
    K::V3_HR_13_3S,
    K::V3_HR_14_3S,
    K::V3_HR_15_3S,
    K::V3_HR_16_3S,
    K::V3_HR_17_3S,
    K::V3_HR_18_3S,
    K::V3_HR_19_3S,
    K::V3_HR_20_3S,
    K::V3_HR_21_3S,
    K::V3_HR_22_3S,
    K::V3_HR_23_3S,
    K::V3_HR_24_3S,
    K::V3_HR_25_3S,
    K::V3_HR_26_3S,
    K::V3_HR_27_3S,
    K::V3_HR_28_3S,
    K::V3_HR_29_3S,
    K::V3_HR_30_3S,
    K::V3_HR_31_3S,
    K::V3_HR_32_3S,
    K::V3_HR_33_3S,
    K::V3_HR_34_3S,
    K::V3_HR_35_3S,
    K::V3_HR_36_3S,
    K::V3_HR_37_3S,
    K::V3_HR_38_3S,
    K::V3_HR_39_3S,
    K::V3_HR_40_3S,
    K::V3_HR_41_3S,
    K::V3_HR_42_3S,
    K::V3_HR_43_3S,
    K::V3_HR_44_3S,
    K::V3_HR_45_3S,
    K::V3_HR_46_3S,
    K::V3_HR_47_3S,
    K::V3_HR_48_3S,
    K::V3_HR_49_3S,
    K::V3_HR_50_3S,
    K::V3_HR_51_3S,
    K::V3_HR_52_3S,
    K::V3_HR_53_3S,
    K::V3_HR_54_3S,
    K::V3_HR_55_3S,
    K::V3_HR_56_3S,
    K::V3_HR_57_3S,
    K::V3_HR_58_3S,
    K::V3_HR_59_3S,
    K::V3_HR_60_3S,
    K::V3_HR_61_3S,
    K::V3_HR_62_3S,
    K::V3_HR_63_3S,
};

// "Harmonic I A"
const int harmonicI1[] = {
    K::I1_HR_2_3S,
    K::I1_HR_3_3S,
    K::I1_HR_4_3S,
    K::I1_HR_5_3S,
    K::I1_HR_6_3S,
    K::I1_HR_7_3S,
    K::I1_HR_8_3S,
    K::I1_HR_9_3S,
    K::I1_HR_10_3S,
    K::I1_HR_11_3S,
    K::I1_HR_12_3S,
    K::I1_HR_13_3S,
    K::I1_HR_14_3S,
    K::I1_HR_15_3S,
    K::I1_HR_16_3S,
    K::I1_HR_17_3S,
    K::I1_HR_18_3S,
    K::I1_HR_19_3S,
    K::I1_HR_20_3S,
    K::I1_HR_21_3S,
    K::I1_HR_22_3S,
    K::I1_HR_23_3S,
    K::I1_HR_24_3S,
    K::I1_HR_25_3S,
    K::I1_HR_26_3S,
    K::I1_HR_27_3S,
    K::I1_HR_28_3S,
    K::I1_HR_29_3S,
    K::I1_HR_30_3S,
    K::I1_HR_31_3S,
    K::I1_HR_32_3S,
    K::I1_HR_33_3S,
    K::I1_HR_34_3S,
    K::I1_HR_35_3S,
    K::I1_HR_36_3S,
    K::I1_HR_37_3S,
    K::I1_HR_38_3S,
    K::I1_HR_39_3S,
    K::I1_HR_40_3S,
    K::I1_HR_41_3S,
    K::I1_HR_42_3S,
    K::I1_HR_43_3S,
    K::I1_HR_44_3S,
    K::I1_HR_45_3S,
    K::I1_HR_46_3S,
    K::I1_HR_47_3S,
    K::I1_HR_48_3S,
    K::I1_HR_49_3S,
    K::I1_HR_50_3S,
    K::I1_HR_51_3S,
    K::I1_HR_52_3S,
    K::I1_HR_53_3S,
    K::I1_HR_54_3S,
    K::I1_HR_55_3S,
    K::I1_HR_56_3S,
    K::I1_HR_57_3S,
    K::I1_HR_58_3S,
    K::I1_HR_59_3S,
    K::I1_HR_60_3S,
    K::I1_HR_61_3S,
    K::I1_HR_62_3S,
    K::I1_HR_63_3S,
};

// "Harmonic I B"
const int harmonicI2[] = {
    K::I2_HR_2_3S,
    K::I2_HR_3_3S,
    K::I2_HR_4_3S,
    K::I2_HR_5_3S,
    K::I2_HR_6_3S,
    K::I2_HR_7_3S,
    K::I2_HR_8_3S,
    K::I2_HR_9_3S,
    K::I2_HR_10_3S,
    K::I2_HR_11_3S,
    K::I2_HR_12_3S,
    K::I2_HR_13_3S,
    K::I2_HR_14_3S,
    K::I2_HR_15_3S,
    K::I2_HR_16_3S,
    K::I2_HR_17_3S,
    K::I2_HR_18_3S,
    K::I2_HR_19_3S,
    K::I2_HR_20_3S,
    K::I2_HR_21_3S,
    K::I2_HR_22_3S,
    K::I2_HR_23_3S,
    K::I2_HR_24_3S,
    K::I2_HR_25_3S,
    K::I2_HR_26_3S,
    K::I2_HR_27_3S,
    K::I2_HR_28_3S,
    K::I2_HR_29_3S,
    K::I2_HR_30_3S,
    K::I2_HR_31_3S,
    K::I2_HR_32_3S,
    K::I2_HR_33_3S,
    K::I2_HR_34_3S,
    K::I2_HR_35_3S,
    K::I2_HR_36_3S,
    K::I2_HR_37_3S,
    K::I2_HR_38_3S,
    K::I2_HR_39_3S,
    K::I2_HR_40_3S,
    K::I2_HR_41_3S,
    K::I2_HR_42_3S,
    K::I2_HR_43_3S,
    K::I2_HR_44_3S,
    K::I2_HR_45_3S,
    K::I2_HR_46_3S,
    K::I2_HR_47_3S,
    K::I2_HR_48_3S,
    K::I2_HR_49_3S,
    K::I2_HR_50_3S,
    K::I2_HR_51_3S,
    K::I2_HR_52_3S,
    K::I2_HR_53_3S,
    K::I2_HR_54_3S,
    K::I2_HR_55_3S,
    K::I2_HR_56_3S,
    K::I2_HR_57_3S,
    K::I2_HR_58_3S,
    K::I2_HR_59_3S,
    K::I2_HR_60_3S,
    K::I2_HR_61_3S,
    K::I2_HR_62_3S,
    K::I2_HR_63_3S,
};

// "Harmonic I C"
const int harmonicI3[] = {
    K::I3_HR_2_3S,
    K::I3_HR_3_3S,
    K::I3_HR_4_3S,
    K::I3_HR_5_3S,
    K::I3_HR_6_3S,
    K::I3_HR_7_3S,
    K::I3_HR_8_3S,
    K::I3_HR_9_3S,
    K::I3_HR_10_3S,
    K::I3_HR_11_3S,
    K::I3_HR_12_3S,
    K::I3_HR_13_3S,
    K::I3_HR_14_3S,
    K::I3_HR_15_3S,
    K::I3_HR_16_3S,
    K::I3_HR_17_3S,
    K::I3_HR_18_3S,
    K::I3_HR_19_3S,
    K::I3_HR_20_3S,
    K::I3_HR_21_3S,
    K::I3_HR_22_3S,
    K::I3_HR_23_3S,
    K::I3_HR_24_3S,
    K::I3_HR_25_3S,
    K::I3_HR_26_3S,
    K::I3_HR_27_3S,
    K::I3_HR_28_3S,
    K::I3_HR_29_3S,
    K::I3_HR_30_3S,
    K::I3_HR_31_3S,
    K::I3_HR_32_3S,
    K::I3_HR_33_3S,
    K::I3_HR_34_3S,
    K::I3_HR_35_3S,
    K::I3_HR_36_3S,
    K::I3_HR_37_3S,
    K::I3_HR_38_3S,
    K::I3_HR_39_3S,
    K::I3_HR_40_3S,
    K::I3_HR_41_3S,
    K::I3_HR_42_3S,
    K::I3_HR_43_3S,
    K::I3_HR_44_3S,
    K::I3_HR_45_3S,
    K::I3_HR_46_3S,
    K::I3_HR_47_3S,
    K::I3_HR_48_3S,
    K::I3_HR_49_3S,
    K::I3_HR_50_3S,
    K::I3_HR_51_3S,
    K::I3_HR_52_3S,
    K::I3_HR_53_3S,
    K::I3_HR_54_3S,
    K::I3_HR_55_3S,
    K::I3_HR_56_3S,
    K::I3_HR_57_3S,
    K::I3_HR_58_3S,
    K::I3_HR_59_3S,
    K::I3_HR_60_3S,
    K::I3_HR_61_3S,
    K::I3_HR_62_3S,
    K::I3_HR_63_3S,
};

// "Sequence Component"
const int sequenceComponent[] = {
    K::SEQ_POS_UA_R,
    K::SEQ_POS_UA_I,
    K::SEQ_NEG_UA_R,
    K::SEQ_NEG_UA_I,
    K::SEQ_ZERO_UA_R,
    K::SEQ_ZERO_UA_I,
    K::SEQ_POS_IA_R,
    K::SEQ_POS_IA_I,
    K::SEQ_NEG_IA_R,
    K::SEQ_NEG_IA_I,
    K::SEQ_ZERO_IA_R,
    K::SEQ_ZERO_IA_I,
};

// "Phase Angles"
const int phaseAngles[] = {
    K::PA_AN_V_BN,
    K::PA_AN_V_CN,
    K::PA_AN_I_A,
    K::PA_AN_I_B,
    K::PA_AN_I_C,
    K::PA_AB_V_BC,
    K::PA_AB_I_A,
    K::PA_AB_I_B,
    K::PA_AB_I_C,
};

// "DI Counter": the inputs of IO11, IO21, IO31, IO12, IO22, IO32
const int diCounter[] = {
    K::IO11_DI1_COUNT,
    K::IO11_DI2_COUNT,
    K::IO11_DI3_COUNT,
    K::IO11_DI4_COUNT,
    K::IO11_DI5_COUNT,
    K::IO11_DI6_COUNT,
    K::IO21_DI1_COUNT,
    K::IO21_DI2_COUNT,
    K::IO21_DI3_COUNT,
    K::IO21_DI4_COUNT,
    K::IO31_DI1_COUNT,
    K::IO31_DI2_COUNT,
    K::IO31_DI3_COUNT,
    K::IO31_DI4_COUNT,
    K::IO12_DI1_COUNT,
    K::IO12_DI2_COUNT,
    K::IO12_DI3_COUNT,
    K::IO12_DI4_COUNT,
    K::IO12_DI5_COUNT,
    K::IO12_DI6_COUNT,
    K::IO22_DI1_COUNT,
    K::IO22_DI2_COUNT,
    K::IO22_DI3_COUNT,
    K::IO22_DI4_COUNT,
    K::IO32_DI1_COUNT,
    K::IO32_DI2_COUNT,
    K::IO32_DI3_COUNT,
    K::IO32_DI4_COUNT,
};

// "AO/AI Raw Value"
const int aoAiRawValue[] = {
    K::IO21_AO1_SIM,
    K::IO21_AO2_SIM,
    K::IO22_AO1_SIM,
    K::IO22_AO2_SIM,
    K::IO31_AI1_SIM,
    K::IO31_AI2_SIM,
    K::IO32_AI1_SIM,
    K::IO32_AI2_SIM,
};

// "AO/AI Value"
const int aoAiValue[] = {
    K::IO21_AO1_REAL,
    K::IO21_AO2_REAL,
    K::IO22_AO1_REAL,
    K::IO22_AO2_REAL,
    K::IO31_AI1_REAL,
    K::IO31_AI2_REAL,
    K::IO32_AI1_REAL,
    K::IO32_AI2_REAL,
};

// "Dual Source"
const int dualSource[] = {
    K::GRID_ENERGY1,
    K::GEN_ENERGY1,
    K::GRID_ENERGY2,
    K::GEN_ENERGY2,
    K::GRID_ENERGY3,
    K::GEN_ENERGY3,
};

// "Independent Input Channel Metering", also "... (float)"
const int iicMetering[] = {
    K::IN_IIC_1S,
    K::IN_ANGLE_IIC_1S,
    K::PN_IIC_1S,
    K::QN_IIC_1S,
    K::SN_IIC_1S,
    K::PFN_IIC_1S,
    K::LOAD_TYPE_N_IIC_1S,
    K::IN_DMD_DUP_IIC_1S,
    K::IAVG_SUM2_IIC_1S,
    K::P_SUM2_IIC_1S,
    K::Q_SUM2_IIC_1S,
    K::S_SUM2_IIC_1S,
    K::PF_SUM2_IIC_1S,
    K::LOAD_TYPE_SUM2_IIC_1S,
    K::LOAD_TYPE_A_IIC_1S,
    K::LOAD_TYPE_B_IIC_1S,
    K::LOAD_TYPE_C_IIC_1S,
    K::PA_DMD_IIC_1S,
    K::PB_DMD_IIC_1S,
    K::PC_DMD_IIC_1S,
    K::PN_DMD_IIC_1S,
    K::P_DMD_SUM2_IIC_1S,
    K::QA_DMD_IIC_1S,
    K::QB_DMD_IIC_1S,
    K::QC_DMD_IIC_1S,
    K::QN_DMD_IIC_1S,
    K::Q_DMD_SUM2_IIC_1S,
    K::SA_DMD_IIC_1S,
    K::SB_DMD_IIC_1S,
    K::SC_DMD_IIC_1S,
    K::SN_DMD_IIC_1S,
    K::S_DMD_SUM2_IIC_1S,
};

// "Independent Input Channel Metering (int)"
const int iicMeteringInt[] = {
    K::IN_IIC_INT_1S,
    K::IN_ANGLE_IIC_INT_1S,
    K::PN_IIC_INT_1S,
    K::QN_IIC_INT_1S,
    K::SN_IIC_INT_1S,
    K::PFN_IIC_INT_1S,
    K::LOAD_TYPE_N_IIC_INT_1S,
    K::IN_DMD_DUP_IIC_INT_1S,
    K::IAVG_SUM2_IIC_INT_1S,
    K::P_SUM2_IIC_INT_1S,
    K::Q_SUM2_IIC_INT_1S,
    K::S_SUM2_IIC_INT_1S,
    K::PF_SUM2_IIC_INT_1S,
    K::LOAD_TYPE_SUM2_IIC_INT_1S,
    K::LOAD_TYPE_A_IIC_INT_1S,
    K::LOAD_TYPE_B_IIC_INT_1S,
    K::LOAD_TYPE_C_IIC_INT_1S,
    K::PA_DMD_IIC_INT_1S,
    K::PB_DMD_IIC_INT_1S,
    K::PC_DMD_IIC_INT_1S,
    K::PN_DMD_IIC_INT_1S,
    K::P_DMD_SUM2_IIC_INT_1S,
    K::QA_DMD_IIC_INT_1S,
    K::QB_DMD_IIC_INT_1S,
    K::QC_DMD_IIC_INT_1S,
    K::QN_DMD_IIC_INT_1S,
    K::Q_DMD_SUM2_IIC_INT_1S,
    K::SA_DMD_IIC_INT_1S,
    K::SB_DMD_IIC_INT_1S,
    K::SC_DMD_IIC_INT_1S,
    K::SN_DMD_IIC_INT_1S,
    K::S_DMD_SUM2_IIC_INT_1S,
};

// "Independent Input Channel Energy"
const int iicEnergy[] = {
    K::EPN_IMP_IIC_1S,
    K::EPN_EXP_IIC_1S,
    K::EQN_IMP_IIC_1S,
    K::EQN_EXP_IIC_1S,
    K::ESN_IMP_IIC_1S,
    K::ESN_EXP_IIC_1S,
    K::ESN_TOTAL_IIC_1S,
    K::EQN_Q1_IIC_1S,
    K::EQN_Q2_IIC_1S,
    K::EQN_Q3_IIC_1S,
    K::EQN_Q4_IIC_1S,
    K::EP_IMP_SUM2_IIC_1S,
    K::EP_EXP_SUM2_IIC_1S,
    K::EP_TOTAL_SUM2_IIC_1S,
    K::EP_NET_SUM2_IIC_1S,
    K::EQ_IMP_SUM2_IIC_1S,
    K::EQ_EXP_SUM2_IIC_1S,
    K::EQ_TOTAL_SUM2_IIC_1S,
    K::EQ_NET_SUM2_IIC_1S,
    K::ES_IMP_SUM2_IIC_1S,
    K::ES_EXP_SUM2_IIC_1S,
    K::ES_TOTAL_SUM2_IIC_1S,
    K::ES_NET_SUM2_IIC_1S,
    K::EP_Q1_SUM2_IIC_1S,
    K::EP_Q2_SUM2_IIC_1S,
    K::EP_Q3_SUM2_IIC_1S,
    K::EP_Q4_SUM2_IIC_1S,
    K::EQ_Q1_SUM2_IIC_1S,
    K::EQ_Q2_SUM2_IIC_1S,
    K::EQ_Q3_SUM2_IIC_1S,
    K::EQ_Q4_SUM2_IIC_1S,
    K::ES_Q1_SUM2_IIC_1S,
    K::ES_Q2_SUM2_IIC_1S,
    K::ES_Q3_SUM2_IIC_1S,
    K::ES_Q4_SUM2_IIC_1S,
};

// "Independent Input Channel I N THD"
const int iicInThd[] = {
    K::THD_IN_IIC_3S,
    K::THD_IN_ODD_IIC_3S,
    K::THD_IN_EVEN_IIC_3S,
    K::THD_IN_K_IIC_3S,
};

// "Independent Input Channel Harmonic I N": orders 2 to 63
const int iicHarmonicIn[] = {
    K::IN_HR_2_IIC_3S,
    K::IN_HR_3_IIC_3S,
    K::IN_HR_4_IIC_3S,
    K::IN_HR_5_IIC_3S,
    K::IN_HR_6_IIC_3S,
    K::IN_HR_7_IIC_3S,
    K::IN_HR_8_IIC_3S,
    K::IN_HR_9_IIC_3S,
    K::IN_HR_10_IIC_3S,
    K::IN_HR_11_IIC_3S,
    K::IN_HR_12_IIC_3S,
    K::IN_HR_13_IIC_3S,
    K::IN_HR_14_IIC_3S,
    K::IN_HR_15_IIC_3S,
    K::IN_HR_16_IIC_3S,
    K::IN_HR_17_IIC_3S,
    K::IN_HR_18_IIC_3S,
    K::IN_HR_19_IIC_3S,
    K::IN_HR_20_IIC_3S,
    K::IN_HR_21_IIC_3S,
    K::IN_HR_22_IIC_3S,
    K::IN_HR_23_IIC_3S,
    K::IN_HR_24_IIC_3S,
    K::IN_HR_25_IIC_3S,
    K::IN_HR_26_IIC_3S,
    K::IN_HR_27_IIC_3S,
    K::IN_HR_28_IIC_3S,
    K::IN_HR_29_IIC_3S,
    K::IN_HR_30_IIC_3S,
    K::IN_HR_31_IIC_3S,
    K::IN_HR_32_IIC_3S,
    K::IN_HR_33_IIC_3S,
    K::IN_HR_34_IIC_3S,
    K::IN_HR_35_IIC_3S,
    K::IN_HR_36_IIC_3S,
    K::IN_HR_37_IIC_3S,
    K::IN_HR_38_IIC_3S,
    K::IN_HR_39_IIC_3S,
    K::IN_HR_40_IIC_3S,
    K::IN_HR_41_IIC_3S,
    K::IN_HR_42_IIC_3S,
    K::IN_HR_43_IIC_3S,
    K::IN_HR_44_IIC_3S,
    K::IN_HR_45_IIC_3S,
    K::IN_HR_46_IIC_3S,
    K::IN_HR_47_IIC_3S,
    K::IN_HR_48_IIC_3S,
    K::IN_HR_49_IIC_3S,
    K::IN_HR_50_IIC_3S,
    K::IN_HR_51_IIC_3S,
    K::IN_HR_52_IIC_3S,
    K::IN_HR_53_IIC_3S,
    K::IN_HR_54_IIC_3S,
    K::IN_HR_55_IIC_3S,
    K::IN_HR_56_IIC_3S,
    K::IN_HR_57_IIC_3S,
    K::IN_HR_58_IIC_3S,
    K::IN_HR_59_IIC_3S,
    K::IN_HR_60_IIC_3S,
    K::IN_HR_61_IIC_3S,
    K::IN_HR_62_IIC_3S,
    K::IN_HR_63_IIC_3S,
};

// The catalogue's own start addresses where they differ from the register
// map: the published selection tables give each THFF/FACT pair the other's
// address, and meters set up by software that follows those tables hold
// 0x4082 for V1 THFF. Nothing on the meter tells which table it follows, so
// the selection slots keep the tables' addresses, while the reading pages read
// the keys at the map's addresses.
const QMap<int, int> ownAddresses{
    {K::THD_V1_THFF_3S, 0x4082},
    {K::THD_V1_FACT_3S, 0x4083},
    {K::THD_V2_THFF_3S, 0x40A4},
    {K::THD_V2_FACT_3S, 0x40A5},
    {K::THD_V3_THFF_3S, 0x40C6},
    {K::THD_V3_FACT_3S, 0x40C7},
};

template <std::size_t N>
QVector<int> keys(const int (&table)[N])
{
    return QVector<int>(table, table + N);
}

// Logs that record at most 38 registers offer real-time metering without the load type.
QVector<int> withoutLast(QVector<int> keys)
{
    keys.removeLast();
    return keys;
}

} // namespace

ParameterCatalogue::ParameterCatalogue(Family family, const ItemPropertyMap &properties,
                                       const RegisterMap &effectiveMap)
    : m_family(family)
    , m_properties(properties)
    , m_map(effectiveMap)
{
}

ParaCatalogueClass ParameterCatalogue::parameterClass(const QString &name, const QVector<int> &keys) const
{
    ParaCatalogueClass result{name, {}};
    result.entries.reserve(keys.size());
    for (int key : keys) {
        const auto definition = m_map.constFind(key);
        if (definition == m_map.constEnd())
            continue;
        const int start = ownAddresses.value(key, definition->address);
        result.entries.append({key, start, definition->count, m_properties.value(key)});
    }
    return result;
}

QVector<ParaCatalogueClass> ParameterCatalogue::customRead() const
{
    return {
        parameterClass("Real-Time Metering (float)", keys(realTimeMetering)),
        parameterClass("Real-Time Metering (int)", keys(realTimeMeteringInt)),
        parameterClass("Demand (float)", keys(demand)),
        parameterClass("Demand (int)", keys(demandInt)),
        parameterClass("Energy", keys(energy)),
        parameterClass("THD", keys(thd)),
        parameterClass("Sequence Component", keys(sequenceComponent)),
        parameterClass("Phase Angles", keys(phaseAngles)),
        parameterClass("DI Counter", keys(diCounter)),
        parameterClass("AO/AI Raw Value", keys(aoAiRawValue)),
        parameterClass("AO/AI Value", keys(aoAiValue)),
    };
}

QVector<ParaCatalogueClass> ParameterCatalogue::dataLog() const
{
    return {
        parameterClass("Real-Time Metering", keys(realTimeMetering)),
        parameterClass("Demand", keys(demand)),
        parameterClass("Energy", keys(energy)),
        parameterClass("THD", keys(thd)),
        parameterClass("Harmonic Volts AN/AB", keys(harmonicV1)),
        parameterClass("Harmonic Volts BN/CA", keys(harmonicV2)),
        parameterClass("Harmonic Volts CN/BC", keys(harmonicV3)),
        parameterClass("Harmonic I A", keys(harmonicI1)),
        parameterClass("Harmonic I B", keys(harmonicI2)),
        parameterClass("Harmonic I C", keys(harmonicI3)),
        parameterClass("Sequence Component", keys(sequenceComponent)),
        parameterClass("Phase Angles", keys(phaseAngles)),
        parameterClass("DI Counter", keys(diCounter)),
        parameterClass("AO/AI Raw Value", keys(aoAiRawValue)),
        parameterClass("AO/AI Value", keys(aoAiValue)),
    };
}

QVector<ParaCatalogueClass> ParameterCatalogue::dataLog4Classes(bool withRawAnalogValues) const
{
    QVector<ParaCatalogueClass> result{
        parameterClass("Real-Time Metering", withoutLast(keys(realTimeMetering))),
        parameterClass("THD", keys(thd)),
        parameterClass("Harmonic Volts AN/AB", keys(harmonicV1)),
        parameterClass("Harmonic Volts BN/CA", keys(harmonicV2)),
        parameterClass("Harmonic Volts CN/BC", keys(harmonicV3)),
        parameterClass("Harmonic I A", keys(harmonicI1)),
        parameterClass("Harmonic I B", keys(harmonicI2)),
        parameterClass("Harmonic I C", keys(harmonicI3)),
        parameterClass("Sequence Component", keys(sequenceComponent)),
        parameterClass("Phase Angles", keys(phaseAngles)),
    };
    if (withRawAnalogValues)
        result.append(parameterClass("AO/AI Raw Value", keys(aoAiRawValue)));
    result.append(parameterClass("AO/AI Value", keys(aoAiValue)));
    return result;
}

QVector<ParaCatalogueClass> ParameterCatalogue::dataLog4() const
{
    // The one difference between the families' built-in catalogues: VantrelM's
    // log 4 offers no raw AO/AI values (its 6.15 catalogue does).
    return dataLog4Classes(m_family == VantrelX);
}

QVector<ParaCatalogueClass> ParameterCatalogue::customRead615() const
{
    return customRead() + QVector<ParaCatalogueClass>{
        parameterClass("Independent Input Channel Metering (float)", keys(iicMetering)),
        parameterClass("Independent Input Channel Metering (int)", keys(iicMeteringInt)),
        parameterClass("Independent Input Channel Energy", keys(iicEnergy)),
        parameterClass("Independent Input Channel I N THD", keys(iicInThd)),
    };
}

QVector<ParaCatalogueClass> ParameterCatalogue::dataLog615() const
{
    return dataLog() + QVector<ParaCatalogueClass>{
        parameterClass("Dual Source", keys(dualSource)),
        parameterClass("Independent Input Channel Metering", keys(iicMetering)),
        parameterClass("Independent Input Channel Energy", keys(iicEnergy)),
        parameterClass("Independent Input Channel I N THD", keys(iicInThd)),
        parameterClass("Independent Input Channel Harmonic I N", keys(iicHarmonicIn)),
    };
}

QVector<ParaCatalogueClass> ParameterCatalogue::dataLog4For615() const
{
    return dataLog4Classes(true) + QVector<ParaCatalogueClass>{
        parameterClass("Independent Input Channel Metering", keys(iicMetering)),
        parameterClass("Independent Input Channel I N THD", keys(iicInThd)),
        parameterClass("Independent Input Channel Harmonic I N", keys(iicHarmonicIn)),
    };
}

QMap<int, int> ParameterCatalogue::catalogueAddresses()
{
    return ownAddresses;
}

void ParameterCatalogue::use615Catalogues(QVector<PageRecord> &selectionPages) const
{
    for (PageRecord &page : selectionPages) {
        if (page.name == QLatin1String("Custom Read"))
            page.selection.catalogue = customRead615();
        else if (page.name == QLatin1String("Data Log 4"))
            page.selection.catalogue = dataLog4For615();
        else
            page.selection.catalogue = dataLog615();
    }
}
