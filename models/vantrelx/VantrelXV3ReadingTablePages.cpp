#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3ReadingPagesInternal.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

// The reading-table pages: tables of value cells, each row a named group whose
// items fill the cells after the row name. The groups "Button", "Label" and
// "Save Button" make no row: buttons under the table, the status frame and the
// page's "Save" button.
namespace {

using K = VantrelXV3ModbusDefs;
using namespace ItemKind;

// A TOU row: one quantity's Sharp, Peak, Valley, Normal and Total cells.
struct TouRow
{
    const char *name;
    int keys[5];
};

const TouRow currentAccumulated[] = {
    {"Ep_Imp", {K::TOU_CA_EP_IMP_SHARP_1S, K::TOU_CA_EP_IMP_PEAK_1S, K::TOU_CA_EP_IMP_VALLEY_1S, K::TOU_CA_EP_IMP_NORMAL_1S, K::TOU_CA_EP_IMP_TOTAL_1S}},
    {"Ep_Exp", {K::TOU_CA_EP_EXP_SHARP_1S, K::TOU_CA_EP_EXP_PEAK_1S, K::TOU_CA_EP_EXP_VALLEY_1S, K::TOU_CA_EP_EXP_NORMAL_1S, K::TOU_CA_EP_EXP_TOTAL_1S}},
    {"Eq_Imp", {K::TOU_CA_EQ_IMP_SHARP_1S, K::TOU_CA_EQ_IMP_PEAK_1S, K::TOU_CA_EQ_IMP_VALLEY_1S, K::TOU_CA_EQ_IMP_NORMAL_1S, K::TOU_CA_EQ_IMP_TOTAL_1S}},
    {"Eq_Exp", {K::TOU_CA_EQ_EXP_SHARP_1S, K::TOU_CA_EQ_EXP_PEAK_1S, K::TOU_CA_EQ_EXP_VALLEY_1S, K::TOU_CA_EQ_EXP_NORMAL_1S, K::TOU_CA_EQ_EXP_TOTAL_1S}},
    {"Es", {K::TOU_CA_ES_SHARP_1S, K::TOU_CA_ES_PEAK_1S, K::TOU_CA_ES_VALLEY_1S, K::TOU_CA_ES_NORMAL_1S, K::TOU_CA_ES_TOTAL_1S}},
};

const TouRow currentIncremental[] = {
    {"Ep_Imp", {K::TOU_CI_EP_IMP_SHARP_1S, K::TOU_CI_EP_IMP_PEAK_1S, K::TOU_CI_EP_IMP_VALLEY_1S, K::TOU_CI_EP_IMP_NORMAL_1S, K::TOU_CI_EP_IMP_TOTAL_1S}},
    {"Ep_Exp", {K::TOU_CI_EP_EXP_SHARP_1S, K::TOU_CI_EP_EXP_PEAK_1S, K::TOU_CI_EP_EXP_VALLEY_1S, K::TOU_CI_EP_EXP_NORMAL_1S, K::TOU_CI_EP_EXP_TOTAL_1S}},
    {"Eq_Imp", {K::TOU_CI_EQ_IMP_SHARP_1S, K::TOU_CI_EQ_IMP_PEAK_1S, K::TOU_CI_EQ_IMP_VALLEY_1S, K::TOU_CI_EQ_IMP_NORMAL_1S, K::TOU_CI_EQ_IMP_TOTAL_1S}},
    {"Eq_Exp", {K::TOU_CI_EQ_EXP_SHARP_1S, K::TOU_CI_EQ_EXP_PEAK_1S, K::TOU_CI_EQ_EXP_VALLEY_1S, K::TOU_CI_EQ_EXP_NORMAL_1S, K::TOU_CI_EQ_EXP_TOTAL_1S}},
    {"Es", {K::TOU_CI_ES_SHARP_1S, K::TOU_CI_ES_PEAK_1S, K::TOU_CI_ES_VALLEY_1S, K::TOU_CI_ES_NORMAL_1S, K::TOU_CI_ES_TOTAL_1S}},
};

const TouRow currentDemand[] = {
    {"Watt (Imp)", {K::TOU_C_EP_IMP_SHARP_DMD_1S, K::TOU_C_EP_IMP_PEAK_DMD_1S, K::TOU_C_EP_IMP_VALLEY_DMD_1S, K::TOU_C_EP_IMP_NORMAL_DMD_1S, K::TOU_C_EP_IMP_TOTAL_DMD_1S}},
    {"Watt (Exp)", {K::TOU_C_EP_EXP_SHARP_DMD_1S, K::TOU_C_EP_EXP_PEAK_DMD_1S, K::TOU_C_EP_EXP_VALLEY_DMD_1S, K::TOU_C_EP_EXP_NORMAL_DMD_1S, K::TOU_C_EP_EXP_TOTAL_DMD_1S}},
    {"VAR (Imp)", {K::TOU_C_EQ_IMP_SHARP_DMD_1S, K::TOU_C_EQ_IMP_PEAK_DMD_1S, K::TOU_C_EQ_IMP_VALLEY_DMD_1S, K::TOU_C_EQ_IMP_NORMAL_DMD_1S, K::TOU_C_EQ_IMP_TOTAL_DMD_1S}},
    {"VAR (Exp)", {K::TOU_C_EQ_EXP_SHARP_DMD_1S, K::TOU_C_EQ_EXP_PEAK_DMD_1S, K::TOU_C_EQ_EXP_VALLEY_DMD_1S, K::TOU_C_EQ_EXP_NORMAL_DMD_1S, K::TOU_C_EQ_EXP_TOTAL_DMD_1S}},
    {"VA", {K::TOU_C_ES_SHARP_DMD_1S, K::TOU_C_ES_PEAK_DMD_1S, K::TOU_C_ES_VALLEY_DMD_1S, K::TOU_C_ES_NORMAL_DMD_1S, K::TOU_C_ES_TOTAL_DMD_1S}},
    {"I A", {K::TOU_C_IA_SHARP_DMD_1S, K::TOU_C_IA_PEAK_DMD_1S, K::TOU_C_IA_VALLEY_DMD_1S, K::TOU_C_IA_NORMAL_DMD_1S, K::TOU_C_IA_TOTAL_DMD_1S}},
    {"I B", {K::TOU_C_IB_SHARP_DMD_1S, K::TOU_C_IB_PEAK_DMD_1S, K::TOU_C_IB_VALLEY_DMD_1S, K::TOU_C_IB_NORMAL_DMD_1S, K::TOU_C_IB_TOTAL_DMD_1S}},
    {"I C", {K::TOU_C_IC_SHARP_DMD_1S, K::TOU_C_IC_PEAK_DMD_1S, K::TOU_C_IC_VALLEY_DMD_1S, K::TOU_C_IC_NORMAL_DMD_1S, K::TOU_C_IC_TOTAL_DMD_1S}},
};

const TouRow priorAccumulated[] = {
    {"Ep_Imp", {K::TOU_PA_EP_IMP_SHARP_1S, K::TOU_PA_EP_IMP_PEAK_1S, K::TOU_PA_EP_IMP_VALLEY_1S, K::TOU_PA_EP_IMP_NORMAL_1S, K::TOU_PA_EP_IMP_TOTAL_1S}},
    {"Ep_Exp", {K::TOU_PA_EP_EXP_SHARP_1S, K::TOU_PA_EP_EXP_PEAK_1S, K::TOU_PA_EP_EXP_VALLEY_1S, K::TOU_PA_EP_EXP_NORMAL_1S, K::TOU_PA_EP_EXP_TOTAL_1S}},
    {"Eq_Imp", {K::TOU_PA_EQ_IMP_SHARP_1S, K::TOU_PA_EQ_IMP_PEAK_1S, K::TOU_PA_EQ_IMP_VALLEY_1S, K::TOU_PA_EQ_IMP_NORMAL_1S, K::TOU_PA_EQ_IMP_TOTAL_1S}},
    {"Eq_Exp", {K::TOU_PA_EQ_EXP_SHARP_1S, K::TOU_PA_EQ_EXP_PEAK_1S, K::TOU_PA_EQ_EXP_VALLEY_1S, K::TOU_PA_EQ_EXP_NORMAL_1S, K::TOU_PA_EQ_EXP_TOTAL_1S}},
    {"Es", {K::TOU_PA_ES_SHARP_1S, K::TOU_PA_ES_PEAK_1S, K::TOU_PA_ES_VALLEY_1S, K::TOU_PA_ES_NORMAL_1S, K::TOU_PA_ES_TOTAL_1S}},
};

const TouRow priorIncremental[] = {
    {"Ep_Imp", {K::TOU_PI_EP_IMP_SHARP_1S, K::TOU_PI_EP_IMP_PEAK_1S, K::TOU_PI_EP_IMP_VALLEY_1S, K::TOU_PI_EP_IMP_NORMAL_1S, K::TOU_PI_EP_IMP_TOTAL_1S}},
    {"Ep_Exp", {K::TOU_PI_EP_EXP_SHARP_1S, K::TOU_PI_EP_EXP_PEAK_1S, K::TOU_PI_EP_EXP_VALLEY_1S, K::TOU_PI_EP_EXP_NORMAL_1S, K::TOU_PI_EP_EXP_TOTAL_1S}},
    {"Eq_Imp", {K::TOU_PI_EQ_IMP_SHARP_1S, K::TOU_PI_EQ_IMP_PEAK_1S, K::TOU_PI_EQ_IMP_VALLEY_1S, K::TOU_PI_EQ_IMP_NORMAL_1S, K::TOU_PI_EQ_IMP_TOTAL_1S}},
    {"Eq_Exp", {K::TOU_PI_EQ_EXP_SHARP_1S, K::TOU_PI_EQ_EXP_PEAK_1S, K::TOU_PI_EQ_EXP_VALLEY_1S, K::TOU_PI_EQ_EXP_NORMAL_1S, K::TOU_PI_EQ_EXP_TOTAL_1S}},
    {"Es", {K::TOU_PI_ES_SHARP_1S, K::TOU_PI_ES_PEAK_1S, K::TOU_PI_ES_VALLEY_1S, K::TOU_PI_ES_NORMAL_1S, K::TOU_PI_ES_TOTAL_1S}},
};

const TouRow priorDemand[] = {
    {"Watt (Imp)", {K::TOU_P_EP_IMP_SHARP_DMD_1S, K::TOU_P_EP_IMP_PEAK_DMD_1S, K::TOU_P_EP_IMP_VALLEY_DMD_1S, K::TOU_P_EP_IMP_NORMAL_DMD_1S, K::TOU_P_EP_IMP_TOTAL_DMD_1S}},
    {"Watt (Exp)", {K::TOU_P_EP_EXP_SHARP_DMD_1S, K::TOU_P_EP_EXP_PEAK_DMD_1S, K::TOU_P_EP_EXP_VALLEY_DMD_1S, K::TOU_P_EP_EXP_NORMAL_DMD_1S, K::TOU_P_EP_EXP_TOTAL_DMD_1S}},
    {"VAR (Imp)", {K::TOU_P_EQ_IMP_SHARP_DMD_1S, K::TOU_P_EQ_IMP_PEAK_DMD_1S, K::TOU_P_EQ_IMP_VALLEY_DMD_1S, K::TOU_P_EQ_IMP_NORMAL_DMD_1S, K::TOU_P_EQ_IMP_TOTAL_DMD_1S}},
    {"VAR (Exp)", {K::TOU_P_EQ_EXP_SHARP_DMD_1S, K::TOU_P_EQ_EXP_PEAK_DMD_1S, K::TOU_P_EQ_EXP_VALLEY_DMD_1S, K::TOU_P_EQ_EXP_NORMAL_DMD_1S, K::TOU_P_EQ_EXP_TOTAL_DMD_1S}},
    {"VA", {K::TOU_P_ES_SHARP_DMD_1S, K::TOU_P_ES_PEAK_DMD_1S, K::TOU_P_ES_VALLEY_DMD_1S, K::TOU_P_ES_NORMAL_DMD_1S, K::TOU_P_ES_TOTAL_DMD_1S}},
    {"I A", {K::TOU_P_IA_SHARP_DMD_1S, K::TOU_P_IA_PEAK_DMD_1S, K::TOU_P_IA_VALLEY_DMD_1S, K::TOU_P_IA_NORMAL_DMD_1S, K::TOU_P_IA_TOTAL_DMD_1S}},
    {"I B", {K::TOU_P_IB_SHARP_DMD_1S, K::TOU_P_IB_PEAK_DMD_1S, K::TOU_P_IB_VALLEY_DMD_1S, K::TOU_P_IB_NORMAL_DMD_1S, K::TOU_P_IB_TOTAL_DMD_1S}},
    {"I C", {K::TOU_P_IC_SHARP_DMD_1S, K::TOU_P_IC_PEAK_DMD_1S, K::TOU_P_IC_VALLEY_DMD_1S, K::TOU_P_IC_NORMAL_DMD_1S, K::TOU_P_IC_TOTAL_DMD_1S}},
};

// The page's save marker: register id 0 with no properties of its own, which the
// template turns into the "Save" button.
ItemGroup saveButton()
{
    return {QStringLiteral("Save Button"), {{K::VESKOR_SERIAL_NUMBER, {SaveButton, QJsonObject()}}}};
}

template<size_t N>
QVector<ItemGroup> touRows(const PageItemFactory &f, const TouRow (&rows)[N], int kind)
{
    QVector<ItemGroup> groups;
    for (const TouRow &row : rows)
        groups.append(f.group(QString::fromLatin1(row.name), {f.items(kind, {row.keys[0], row.keys[1], row.keys[2], row.keys[3], row.keys[4]})}));
    return groups;
}

// The CSV export of the TOU pages finds them by "Month TOU" in their name and
// writes their tables in this order: accumulated, incremental, maximum demand.
template<size_t A, size_t I, size_t D>
PageRecord monthTou(const PageItemFactory &f, const QString &name, const QVector<PageReadInfo> &blocks,
                    const QString &accumulatedTitle, const QString &incrementalTitle,
                    const TouRow (&accumulated)[A], const TouRow (&incremental)[I], const TouRow (&demand)[D])
{
    const QStringList headers{"Parameter", "Sharp", "Peak", "Valley", "Normal", "Total"};
    PageRecord p;
    p.name = name;
    p.info = {PageKind::ReadingTable, blocks};
    QVector<ItemGroup> demandRows = touRows(f, demand, UnitCell);
    demandRows.append(f.group("Button", {f.items(Button, {
        K::TOU_SHARP_CLEAR,
        K::TOU_PEAK_CLEAR,
        K::TOU_VALLEY_CLEAR,
        K::TOU_NORMAL_CLEAR,
        K::TOU_TOTAL_CLEAR,
    })}));
    demandRows.append(saveButton());
    p.readingTables = {
        {accumulatedTitle, headers, touRows(f, accumulated, TableCell)},
        {incrementalTitle, headers, touRows(f, incremental, TableCell)},
        {QStringLiteral("Maximum Demand"), headers, demandRows},
    };
    return p;
}

PageRecord currentMonthTou(const PageItemFactory &f)
{
    return monthTou(f, QStringLiteral("Current Month TOU"),
                    f.holdingBlocks({{0x7200, 50}, {0x7300, 50}, {0x7500, 80}, {0x7550, 80}}),
                    QStringLiteral("Accumulated"), QStringLiteral("Incremental"),
                    currentAccumulated, currentIncremental, currentDemand);
}

PageRecord priorMonthTou(const PageItemFactory &f)
{
    return monthTou(f, QStringLiteral("Prior Month TOU"),
                    f.holdingBlocks({{0x7232, 50}, {0x7332, 50}, {0x7600, 80}, {0x7650, 80}}),
                    QStringLiteral("Prior Month TOU (Accumulated)"), QStringLiteral("Prior Month TOU (Incremental)"),
                    priorAccumulated, priorIncremental, priorDemand);
}

// The English ordinal of a harmonic order: "2nd", "3rd", "4th" ... "11th",
// "12th", "13th" ... "21st", "22nd", "23rd" ...
QString ordinal(int n)
{
    const int lastTwo = n % 100;
    const char *suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

// Each channel's orders 2 to 63 follow one another in the register enumeration,
// amplitudes of all six channels first, then their angles.
constexpr int harmonicOrders = 62;
static_assert(K::V1_H_AMP_63_200MS - K::V1_H_AMP_2_200MS + 1 == harmonicOrders, "orders 2 to 63 in a run");
static_assert(K::I3_H_AMP_63_200MS - K::V1_H_AMP_2_200MS + 1 == 6 * harmonicOrders, "six amplitude channels in a run");
static_assert(K::I3_H_ANG_63_200MS - K::V1_H_ANG_2_200MS + 1 == 6 * harmonicOrders, "six angle channels in a run");

PageRecord amplitudeAngle(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Amplitude/Angle");
    p.info = {PageKind::ReadingTable, f.holdingBlocks({
        {0x6E00, 62},
        {0x6E3E, 62},
        {0x6E7C, 62},
        {0x6EBA, 62},
        {0x6EF8, 62},
        {0x6F36, 62},
        {0x6F74, 62},
        {0x6FB2, 62},
        {0x6FF0, 62},
        {0x702E, 62},
        {0x706C, 62},
        {0x70AA, 62},
    })};
    QStringList headers{QStringLiteral("Channel")};
    for (int n = 2; n <= 63; ++n)
        headers << ordinal(n);
    // Channels V1, V2, V3, I1, I2, I3: the amplitude row, then the angle row.
    const char *channelLabels[] = {"V A", "V B", "V C", "I A", "I B", "I C"};
    QVector<ItemGroup> rows;
    for (int channel = 0; channel < 6; ++channel) {
        const QString label = QString::fromLatin1(channelLabels[channel]);
        const int amplitude = K::V1_H_AMP_2_200MS + channel * harmonicOrders;
        const int angle = K::V1_H_ANG_2_200MS + channel * harmonicOrders;
        rows.append(f.group(QStringLiteral("Harmonic ") + label + QStringLiteral(" Amplitude"),
                            {f.run(TableCell, amplitude, amplitude + harmonicOrders - 1)}));
        rows.append(f.group(QStringLiteral("Harmonic ") + label + QStringLiteral(" Angle"),
                            {f.run(TableCell, angle, angle + harmonicOrders - 1)}));
    }
    rows.append(saveButton());
    p.readingTables = {{QStringLiteral("Main"), headers, rows}};
    return p;
}

struct MaxMinRow
{
    QString name;
    QVector<int> keys;
};

} // namespace

PageRecord vantrelXMaxMinPage(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Max/Min");
    p.info = {PageKind::ReadingTable, f.holdingBlocks({{0x4136, 84}, {0x418A, 91}, {0x41E5, 84}, {0x4239, 91}, {0x4606, 21}})};
    // Maximum, its time stamp, minimum, its time stamp; the demand currents have
    // a maximum only.
    const QVector<MaxMinRow> rows = {
        {"Volts AN", {K::V1_MAX_VALUE, K::V1_MAX_TIME, K::V1_MIN_VALUE, K::V1_MIN_TIME}},
        {"Volts BN", {K::V2_MAX_VALUE, K::V2_MAX_TIME, K::V2_MIN_VALUE, K::V2_MIN_TIME}},
        {"Volts CN", {K::V3_MAX_VALUE, K::V3_MAX_TIME, K::V3_MIN_VALUE, K::V3_MIN_TIME}},
        {"Volts AB", {K::V12_MAX_VALUE, K::V12_MAX_TIME, K::V12_MIN_VALUE, K::V12_MIN_TIME}},
        {"Volts BC", {K::V23_MAX_VALUE, K::V23_MAX_TIME, K::V23_MIN_VALUE, K::V23_MIN_TIME}},
        {"Volts CA", {K::V31_MAX_VALUE, K::V31_MAX_TIME, K::V31_MIN_VALUE, K::V31_MIN_TIME}},
        {"I A", {K::I1_MAX_VALUE, K::I1_MAX_TIME, K::I1_MIN_VALUE, K::I1_MIN_TIME}},
        {"I B", {K::I2_MAX_VALUE, K::I2_MAX_TIME, K::I2_MIN_VALUE, K::I2_MIN_TIME}},
        {"I C", {K::I3_MAX_VALUE, K::I3_MAX_TIME, K::I3_MIN_VALUE, K::I3_MIN_TIME}},
        {"Watt Total", {K::P_MAX_VALUE, K::P_MAX_TIME, K::P_MIN_VALUE, K::P_MIN_TIME}},
        {"VAR Total", {K::Q_MAX_VALUE, K::Q_MAX_TIME, K::Q_MIN_VALUE, K::Q_MIN_TIME}},
        {"VA Total", {K::S_MAX_VALUE, K::S_MAX_TIME, K::S_MIN_VALUE, K::S_MIN_TIME}},
        {"Pwr Factor Total", {K::PF_MAX_VALUE, K::PF_MAX_TIME, K::PF_MIN_VALUE, K::PF_MIN_TIME}},
        {"Frequency", {K::FREQ_MAX_VALUE, K::FREQ_MAX_TIME, K::FREQ_MIN_VALUE, K::FREQ_MIN_TIME}},
        {"Watt Total (Demand)", {K::P_DMD_MAX_VALUE, K::P_DMD_MAX_TIME, K::P_DMD_MIN_VALUE, K::P_DMD_MIN_TIME}},
        {"VAR Total (Demand)", {K::Q_DMD_MAX_VALUE, K::Q_DMD_MAX_TIME, K::Q_DMD_MIN_VALUE, K::Q_DMD_MIN_TIME}},
        {"VA Total (Demand)", {K::S_DMD_MAX_VALUE, K::S_DMD_MAX_TIME, K::S_DMD_MIN_VALUE, K::S_DMD_MIN_TIME}},
        {"Unbalance V", {K::UV_MAX_VALUE, K::UV_MAX_TIME, K::UV_MIN_VALUE, K::UV_MIN_TIME}},
        {"Unbalance I", {K::UI_MAX_VALUE, K::UI_MAX_TIME, K::UI_MIN_VALUE, K::UI_MIN_TIME}},
        {"THD Volts AN/AB", {K::THD_V1_MAX_VALUE, K::THD_V1_MAX_TIME, K::THD_V1_MIN_VALUE, K::THD_V1_MIN_TIME}},
        {"THD Volts BN/CA", {K::THD_V2_MAX_VALUE, K::THD_V2_MAX_TIME, K::THD_V2_MIN_VALUE, K::THD_V2_MIN_TIME}},
        {"THD Volts CN/BC", {K::THD_V3_MAX_VALUE, K::THD_V3_MAX_TIME, K::THD_V3_MIN_VALUE, K::THD_V3_MIN_TIME}},
        {"THD I A", {K::THD_I1_MAX_VALUE, K::THD_I1_MAX_TIME, K::THD_I1_MIN_VALUE, K::THD_I1_MIN_TIME}},
        {"THD I B", {K::THD_I2_MAX_VALUE, K::THD_I2_MAX_TIME, K::THD_I2_MIN_VALUE, K::THD_I2_MIN_TIME}},
        {"THD I C", {K::THD_I3_MAX_VALUE, K::THD_I3_MAX_TIME, K::THD_I3_MIN_VALUE, K::THD_I3_MIN_TIME}},
        {"I A (Demand)", {K::IA_DMD_MAX_VALUE, K::IA_DMD_MAX_TIME}},
        {"I B (Demand)", {K::IB_DMD_MAX_VALUE, K::IB_DMD_MAX_TIME}},
        {"I C (Demand)", {K::IC_DMD_MAX_VALUE, K::IC_DMD_MAX_TIME}},
    };
    QVector<ItemGroup> groups;
    for (const MaxMinRow &row : rows) {
        QVector<PageItem> cells;
        for (int key : row.keys)
            cells.append(f.item(key, TableCell));
        groups.append({row.name, cells});
    }
    groups.append(f.group("Button", {f.items(Button, {K::MAXMIN_CLEAR})}));
    groups.append(saveButton());
    p.readingTables = {{QStringLiteral("Main"), {"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}, groups}};
    return p;
}

namespace {

// SOE records are a time and a status, one record after another.
static_assert(K::SOE_2_TIME - K::SOE_1_TIME == 2 && K::SOE_1_STATUS == K::SOE_1_TIME + 1, "SOE records of two keys");
static_assert(K::SOE_20_STATUS == K::SOE_1_TIME + 39, "twenty SOE records");

PageRecord soeLog(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("SOE Log");
    p.info = {PageKind::ReadingTable, f.holdingBlocks({{0x101B, 1}, {0x102E, 6}, {0x4399, 80}, {0x43E9, 81}})};
    QVector<ItemGroup> groups{
        f.group("Label", {f.items(Label, {K::SOE_ENABLED, K::SOE_NUMBER}), f.items(ReadingLabel, {K::ALARM_SOE_LOG_STATUS})}),
    };
    for (int n = 1; n <= 20; ++n) {
        const int time = K::SOE_1_TIME + 2 * (n - 1);
        groups.append(f.group(QString::number(n), {{f.item(time, TableCell), f.item(time + 1, SixCells)}}));
    }
    groups.append(saveButton());
    // The rows past the meter's count of SOE records hold none.
    p.readingTables = {{QStringLiteral("Main"), {"No.", "Time Stamp", "DI 1", "DI 2", "DI 3", "DI 4", "DI 5", "DI 6"}, groups,
                        K::SOE_NUMBER}};
    return p;
}

// Alarm records hold status, channel, value and time, one record after another.
static_assert(K::ALARM_1_CHANNEL == K::ALARM_1_STATUS + 1 && K::ALARM_1_VALUE == K::ALARM_1_STATUS + 2
                  && K::ALARM_1_TIME == K::ALARM_1_STATUS + 3 && K::ALARM_2_STATUS == K::ALARM_1_STATUS + 4,
              "alarm records of four keys");
static_assert(K::ALARM_16_TIME == K::ALARM_1_STATUS + 63, "sixteen alarm records");

PageRecord alarmLog(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Alarm Log");
    p.info = {PageKind::ReadingTable, f.holdingBlocks({{0x102E, 6}, {0x42A9, 80}, {0x42F9, 80}})};
    QVector<ItemGroup> groups{
        f.group("Label", {f.items(Label, {K::ALARM_NUMBER}), f.items(ReadingLabel, {K::ALARM_SOE_LOG_STATUS})}),
    };
    // Row n: ALARM_n_TIME, ALARM_n_CHANNEL, ALARM_n_VALUE, ALARM_n_STATUS. The
    // value cell finds its row's channel by the number in its own key.
    for (int n = 1; n <= 16; ++n) {
        const int status = K::ALARM_1_STATUS + 4 * (n - 1);
        groups.append(f.group(QString::number(n), {{
            f.item(status + 3, TableCell),
            f.item(status + 1, TextCell),
            f.item(status + 2, ScaledCell),
            f.item(status, TwoCells),
        }}));
    }
    groups.append(f.group("Button", {f.items(Button, {K::ALARM_CLEAR})}));
    groups.append(saveButton());
    // The rows past the meter's count of alarm records (none after a clear) hold none.
    p.readingTables = {{QStringLiteral("Main"), {"No.", "Time Stamp", "Alarm Channel", "Value", "Status", "Limit ID"}, groups,
                        K::ALARM_NUMBER}};
    return p;
}

} // namespace

QVector<PageRecord> vantrelXTableReadingPages(const PageItemFactory &f)
{
    return {
        currentMonthTou(f),
        priorMonthTou(f),
        amplitudeAngle(f),
        vantrelXMaxMinPage(f),
        soeLog(f),
        alarmLog(f),
    };
}
