#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3PatchPages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

// The maximum and minimum records of firmware "6.15": each record is a
// two-register value followed by its six-register time stamp.

namespace {

using K = VantrelXV3ModbusDefs;

// The family's own records, 0x5000 to 0x51A7. An 88-register block holds
// eleven whole records.
const QVector<PageReadInfo> familyRecordBlocks = {
    {0x5000, 88, 3},
    {0x5058, 88, 3},
    {0x50B0, 88, 3},
    {0x5108, 88, 3},
    {0x5160, 72, 3},
};

// The records of the independent input channels, 0x52E0 to 0x5547.
const QVector<PageReadInfo> inputChannelRecordBlocks = {
    {0x52E0, 88, 3},
    {0x5338, 88, 3},
    {0x5390, 88, 3},
    {0x53E8, 88, 3},
    {0x5440, 88, 3},
    {0x5498, 88, 3},
    {0x54F0, 88, 3},
};

// The voltage channel of each input and the summation settings, shown in the
// page's status area.
const PageReadInfo wiringBlock = {0x1430, 9, 3};

// The CSV "Save" button of a table page: register id 0 with no properties of
// its own, whatever the Parse file holds for that id.
ItemGroup saveButtonRow()
{
    return {QStringLiteral("Save Button"), {PageItem{0, {ItemKind::SaveButton, {}}}}};
}

// A row's maximum value and its time stamp, then the minimum value and its
// time stamp: the record keys that replace the ending "_MAX_VALUE" of the
// first by "_MAX_TIME", "_MIN_VALUE" and "_MIN_TIME".
struct RecordRow
{
    const char *name;
    int keys[4];
};

const RecordRow independentWiringRows[] = {
    {"Volts AN", {K::V1_MAX_VALUE, K::V1_MAX_TIME, K::V1_MIN_VALUE, K::V1_MIN_TIME}},
    {"Volts BN", {K::V2_MAX_VALUE, K::V2_MAX_TIME, K::V2_MIN_VALUE, K::V2_MIN_TIME}},
    {"Volts CN", {K::V3_MAX_VALUE, K::V3_MAX_TIME, K::V3_MIN_VALUE, K::V3_MIN_TIME}},
    {"Volts AB", {K::V12_MAX_VALUE, K::V12_MAX_TIME, K::V12_MIN_VALUE, K::V12_MIN_TIME}},
    {"Volts BC", {K::V23_MAX_VALUE, K::V23_MAX_TIME, K::V23_MIN_VALUE, K::V23_MIN_TIME}},
    {"Volts CA", {K::V31_MAX_VALUE, K::V31_MAX_TIME, K::V31_MIN_VALUE, K::V31_MIN_TIME}},
    {"Frequency", {K::FREQ_MAX_VALUE, K::FREQ_MAX_TIME, K::FREQ_MIN_VALUE, K::FREQ_MIN_TIME}},
    {"Input Channel 1 Current", {K::I1_MAX_VALUE, K::I1_MAX_TIME, K::I1_MIN_VALUE, K::I1_MIN_TIME}},
    {"Input Channel 2 Current", {K::I2_MAX_VALUE, K::I2_MAX_TIME, K::I2_MIN_VALUE, K::I2_MIN_TIME}},
    {"Input Channel 3 Current", {K::I3_MAX_VALUE, K::I3_MAX_TIME, K::I3_MIN_VALUE, K::I3_MIN_TIME}},
    {"Input Channel 4 Current", {K::IN_IIC_MAX_VALUE, K::IN_IIC_MAX_TIME, K::IN_IIC_MIN_VALUE, K::IN_IIC_MIN_TIME}},
    {"Input Channel 1 Active Power", {K::PA_IIC_MAX_VALUE, K::PA_IIC_MAX_TIME, K::PA_IIC_MIN_VALUE, K::PA_IIC_MIN_TIME}},
    {"Input Channel 2 Active Power", {K::PB_IIC_MAX_VALUE, K::PB_IIC_MAX_TIME, K::PB_IIC_MIN_VALUE, K::PB_IIC_MIN_TIME}},
    {"Input Channel 3 Active Power", {K::PC_IIC_MAX_VALUE, K::PC_IIC_MAX_TIME, K::PC_IIC_MIN_VALUE, K::PC_IIC_MIN_TIME}},
    {"Input Channel 4 Active Power", {K::PN_IIC_MAX_VALUE, K::PN_IIC_MAX_TIME, K::PN_IIC_MIN_VALUE, K::PN_IIC_MIN_TIME}},
    {"Summation 1 Active Power", {K::P_MAX_VALUE, K::P_MAX_TIME, K::P_MIN_VALUE, K::P_MIN_TIME}},
    {"Summation 2 Active Power", {K::P_SUM2_IIC_MAX_VALUE, K::P_SUM2_IIC_MAX_TIME, K::P_SUM2_IIC_MIN_VALUE, K::P_SUM2_IIC_MIN_TIME}},
    {"Input Channel 1 Reactive Power", {K::QA_IIC_MAX_VALUE, K::QA_IIC_MAX_TIME, K::QA_IIC_MIN_VALUE, K::QA_IIC_MIN_TIME}},
    {"Input Channel 2 Reactive Power", {K::QB_IIC_MAX_VALUE, K::QB_IIC_MAX_TIME, K::QB_IIC_MIN_VALUE, K::QB_IIC_MIN_TIME}},
    {"Input Channel 3 Reactive Power", {K::QC_IIC_MAX_VALUE, K::QC_IIC_MAX_TIME, K::QC_IIC_MIN_VALUE, K::QC_IIC_MIN_TIME}},
    {"Input Channel 4 Reactive Power", {K::QN_IIC_MAX_VALUE, K::QN_IIC_MAX_TIME, K::QN_IIC_MIN_VALUE, K::QN_IIC_MIN_TIME}},
    {"Summation 1 Reactive Power", {K::Q_MAX_VALUE, K::Q_MAX_TIME, K::Q_MIN_VALUE, K::Q_MIN_TIME}},
    {"Summation 2 Reactive Power", {K::Q_SUM2_IIC_MAX_VALUE, K::Q_SUM2_IIC_MAX_TIME, K::Q_SUM2_IIC_MIN_VALUE, K::Q_SUM2_IIC_MIN_TIME}},
    {"Input Channel 1 Apparent Power", {K::SA_IIC_MAX_VALUE, K::SA_IIC_MAX_TIME, K::SA_IIC_MIN_VALUE, K::SA_IIC_MIN_TIME}},
    {"Input Channel 2 Apparent Power", {K::SB_IIC_MAX_VALUE, K::SB_IIC_MAX_TIME, K::SB_IIC_MIN_VALUE, K::SB_IIC_MIN_TIME}},
    {"Input Channel 3 Apparent Power", {K::SC_IIC_MAX_VALUE, K::SC_IIC_MAX_TIME, K::SC_IIC_MIN_VALUE, K::SC_IIC_MIN_TIME}},
    {"Input Channel 4 Apparent Power", {K::SN_IIC_MAX_VALUE, K::SN_IIC_MAX_TIME, K::SN_IIC_MIN_VALUE, K::SN_IIC_MIN_TIME}},
    {"Summation 1 Apparent Power", {K::S_MAX_VALUE, K::S_MAX_TIME, K::S_MIN_VALUE, K::S_MIN_TIME}},
    {"Summation 2 Apparent Power", {K::S_SUM2_IIC_MAX_VALUE, K::S_SUM2_IIC_MAX_TIME, K::S_SUM2_IIC_MIN_VALUE, K::S_SUM2_IIC_MIN_TIME}},
    {"Input Channel 1 Power Factor", {K::PFA_IIC_MAX_VALUE, K::PFA_IIC_MAX_TIME, K::PFA_IIC_MIN_VALUE, K::PFA_IIC_MIN_TIME}},
    {"Input Channel 2 Power Factor", {K::PFB_IIC_MAX_VALUE, K::PFB_IIC_MAX_TIME, K::PFB_IIC_MIN_VALUE, K::PFB_IIC_MIN_TIME}},
    {"Input Channel 3 Power Factor", {K::PFC_IIC_MAX_VALUE, K::PFC_IIC_MAX_TIME, K::PFC_IIC_MIN_VALUE, K::PFC_IIC_MIN_TIME}},
    {"Input Channel 4 Power Factor", {K::PFN_IIC_MAX_VALUE, K::PFN_IIC_MAX_TIME, K::PFN_IIC_MIN_VALUE, K::PFN_IIC_MIN_TIME}},
    {"Summation 1 Power Factor", {K::PF_MAX_VALUE, K::PF_MAX_TIME, K::PF_MIN_VALUE, K::PF_MIN_TIME}},
    {"Summation 2 Power Factor", {K::PF_SUM2_IIC_MAX_VALUE, K::PF_SUM2_IIC_MAX_TIME, K::PF_SUM2_IIC_MIN_VALUE, K::PF_SUM2_IIC_MIN_TIME}},
    {"Input Channel 1 Active Power Demand", {K::PA_DMD_IIC_MAX_VALUE, K::PA_DMD_IIC_MAX_TIME, K::PA_DMD_IIC_MIN_VALUE, K::PA_DMD_IIC_MIN_TIME}},
    {"Input Channel 2 Active Power Demand", {K::PB_DMD_IIC_MAX_VALUE, K::PB_DMD_IIC_MAX_TIME, K::PB_DMD_IIC_MIN_VALUE, K::PB_DMD_IIC_MIN_TIME}},
    {"Input Channel 3 Active Power Demand", {K::PC_DMD_IIC_MAX_VALUE, K::PC_DMD_IIC_MAX_TIME, K::PC_DMD_IIC_MIN_VALUE, K::PC_DMD_IIC_MIN_TIME}},
    {"Input Channel 4 Active Power Demand", {K::PN_DMD_IIC_MAX_VALUE, K::PN_DMD_IIC_MAX_TIME, K::PN_DMD_IIC_MIN_VALUE, K::PN_DMD_IIC_MIN_TIME}},
    {"Summation 1 Active Power Demand", {K::P_DMD_MAX_VALUE, K::P_DMD_MAX_TIME, K::P_DMD_MIN_VALUE, K::P_DMD_MIN_TIME}},
    {"Summation 2 Active Power Demand", {K::P_DMD_SUM2_IIC_MAX_VALUE, K::P_DMD_SUM2_IIC_MAX_TIME, K::P_DMD_SUM2_IIC_MIN_VALUE, K::P_DMD_SUM2_IIC_MIN_TIME}},
    {"Input Channel 1 Reactive Power Demand", {K::QA_DMD_IIC_MAX_VALUE, K::QA_DMD_IIC_MAX_TIME, K::QA_DMD_IIC_MIN_VALUE, K::QA_DMD_IIC_MIN_TIME}},
    {"Input Channel 2 Reactive Power Demand", {K::QB_DMD_IIC_MAX_VALUE, K::QB_DMD_IIC_MAX_TIME, K::QB_DMD_IIC_MIN_VALUE, K::QB_DMD_IIC_MIN_TIME}},
    {"Input Channel 3 Reactive Power Demand", {K::QC_DMD_IIC_MAX_VALUE, K::QC_DMD_IIC_MAX_TIME, K::QC_DMD_IIC_MIN_VALUE, K::QC_DMD_IIC_MIN_TIME}},
    {"Input Channel 4 Reactive Power Demand", {K::QN_DMD_IIC_MAX_VALUE, K::QN_DMD_IIC_MAX_TIME, K::QN_DMD_IIC_MIN_VALUE, K::QN_DMD_IIC_MIN_TIME}},
    {"Summation 1 Reactive Power Demand", {K::Q_DMD_MAX_VALUE, K::Q_DMD_MAX_TIME, K::Q_DMD_MIN_VALUE, K::Q_DMD_MIN_TIME}},
    {"Summation 2 Reactive Power Demand", {K::Q_DMD_SUM2_IIC_MAX_VALUE, K::Q_DMD_SUM2_IIC_MAX_TIME, K::Q_DMD_SUM2_IIC_MIN_VALUE, K::Q_DMD_SUM2_IIC_MIN_TIME}},
    {"Input Channel 1 Apparent Power Demand", {K::SA_DMD_IIC_MAX_VALUE, K::SA_DMD_IIC_MAX_TIME, K::SA_DMD_IIC_MIN_VALUE, K::SA_DMD_IIC_MIN_TIME}},
    {"Input Channel 2 Apparent Power Demand", {K::SB_DMD_IIC_MAX_VALUE, K::SB_DMD_IIC_MAX_TIME, K::SB_DMD_IIC_MIN_VALUE, K::SB_DMD_IIC_MIN_TIME}},
    {"Input Channel 3 Apparent Power Demand", {K::SC_DMD_IIC_MAX_VALUE, K::SC_DMD_IIC_MAX_TIME, K::SC_DMD_IIC_MIN_VALUE, K::SC_DMD_IIC_MIN_TIME}},
    {"Input Channel 4 Apparent Power Demand", {K::SN_DMD_IIC_MAX_VALUE, K::SN_DMD_IIC_MAX_TIME, K::SN_DMD_IIC_MIN_VALUE, K::SN_DMD_IIC_MIN_TIME}},
    {"Summation 1 Apparent Power Demand", {K::S_DMD_MAX_VALUE, K::S_DMD_MAX_TIME, K::S_DMD_MIN_VALUE, K::S_DMD_MIN_TIME}},
    {"Summation 2 Apparent Power Demand", {K::S_DMD_SUM2_IIC_MAX_VALUE, K::S_DMD_SUM2_IIC_MAX_TIME, K::S_DMD_SUM2_IIC_MIN_VALUE, K::S_DMD_SUM2_IIC_MIN_TIME}},
    {"Unbalance V", {K::UV_MAX_VALUE, K::UV_MAX_TIME, K::UV_MIN_VALUE, K::UV_MIN_TIME}},
    {"Unbalance I", {K::UI_MAX_VALUE, K::UI_MAX_TIME, K::UI_MIN_VALUE, K::UI_MIN_TIME}},
    {"THD Volts AN/AB", {K::THD_V1_MAX_VALUE, K::THD_V1_MAX_TIME, K::THD_V1_MIN_VALUE, K::THD_V1_MIN_TIME}},
    {"THD Volts BN/CA", {K::THD_V2_MAX_VALUE, K::THD_V2_MAX_TIME, K::THD_V2_MIN_VALUE, K::THD_V2_MIN_TIME}},
    {"THD Volts CN/BC", {K::THD_V3_MAX_VALUE, K::THD_V3_MAX_TIME, K::THD_V3_MIN_VALUE, K::THD_V3_MIN_TIME}},
    {"Input Channel 1 Current THD", {K::THD_I1_MAX_VALUE, K::THD_I1_MAX_TIME, K::THD_I1_MIN_VALUE, K::THD_I1_MIN_TIME}},
    {"Input Channel 2 Current THD", {K::THD_I2_MAX_VALUE, K::THD_I2_MAX_TIME, K::THD_I2_MIN_VALUE, K::THD_I2_MIN_TIME}},
    {"Input Channel 3 Current THD", {K::THD_I3_MAX_VALUE, K::THD_I3_MAX_TIME, K::THD_I3_MIN_VALUE, K::THD_I3_MIN_TIME}},
    {"Input Channel 4 Current THD", {K::THD_IN_IIC_MAX_VALUE, K::THD_IN_IIC_MAX_TIME, K::THD_IN_IIC_MIN_VALUE, K::THD_IN_IIC_MIN_TIME}},
};

} // namespace

PageRecord vantrelXMaxMin615(const PageRecord &builtInMaxMin)
{
    PageRecord page = builtInMaxMin;
    page.info.readBlocks = familyRecordBlocks;
    for (ReadingTableDefinition &table : page.readingTables) {
        for (ItemGroup &row : table.rows) {
            for (PageItem &item : row.items) {
                if (item.definition.itemKind == ItemKind::TableCell)
                    item.definition.itemKind = ItemKind::PlainCell;
            }
        }
    }
    return page;
}

PageRecord vantrelXIndependentWiringMaxMinPage(const PageItemFactory &f)
{
    QVector<ItemGroup> rows;
    rows.append(f.group("Label", {f.items(ItemKind::Label, {K::V_ID_IA, K::V_ID_IB, K::V_ID_IC, K::V_ID_IN, K::SUMMATION1_CHA, K::SUMMATION2_CHA})}));
    for (const RecordRow &row : independentWiringRows) {
        ItemGroup group{QString::fromLatin1(row.name), {}};
        for (int id : row.keys)
            group.items.append(f.item(id, ItemKind::PlainCell));
        rows.append(group);
    }
    rows.append(f.group("Button", {f.items(ItemKind::Button, {K::MAXMIN_CLEAR})}));
    rows.append(saveButtonRow());

    PageRecord page;
    page.name = QStringLiteral("Independent Wiring Max/Min");
    page.info = {PageKind::ReadingTable, QVector<PageReadInfo>{wiringBlock} + familyRecordBlocks + inputChannelRecordBlocks};
    page.readingTables = {{QStringLiteral("Main"), {"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}, rows}};
    return page;
}
