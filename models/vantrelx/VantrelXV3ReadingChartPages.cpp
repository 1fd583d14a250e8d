#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3ReadingPagesInternal.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

// The harmonic spectrum bar charts and the phasor pages.
namespace {

using K = VantrelXV3ModbusDefs;
using namespace ItemKind;

// Each phase's harmonic ratios of orders 2 to 63 follow one another in the
// register enumeration, phase after phase.
constexpr int spectrumOrders = 62;
static_assert(K::V1_HR_63_3S - K::V1_HR_2_3S + 1 == spectrumOrders, "orders 2 to 63 in a run");
static_assert(K::I3_HR_63_3S - K::V1_HR_2_3S + 1 == 6 * spectrumOrders, "six phases in a run");
static_assert(K::I1_HR_2_3S == K::V1_HR_2_3S + 3 * spectrumOrders, "currents after the voltages");

// One chart: a bar per harmonic order 2 to 63, labelled by the order. The
// heading is the title followed directly by the shown range, "(2~63)", so every
// title ends in a blank.
BarChartDefinition spectrumChart(const PageItemFactory &f, const QString &title, int firstKey)
{
    QStringList categories;
    for (int n = 2; n <= 63; ++n)
        categories << QString::number(n);
    return {title, categories, f.run(BarValue, firstKey, firstKey + spectrumOrders - 1)};
}

PageRecord voltageSpectrum(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Voltage Spectrum");
    p.info = {PageKind::ReadingBarChart, f.holdingBlocks({{0x4062, 30}, {0x4500, 32}, {0x4084, 30}, {0x4520, 32}, {0x40A6, 30}, {0x4540, 32}})};
    p.barCharts = {
        spectrumChart(f, QStringLiteral("Harmonic Specturm Volts AN/AB "), K::V1_HR_2_3S),
        spectrumChart(f, QStringLiteral("Harmonic Specturm Volts BN/BC "), K::V2_HR_2_3S),
        spectrumChart(f, QStringLiteral("Harmonic Specturm Volts CN/CA "), K::V3_HR_2_3S),
    };
    return p;
}

PageRecord currentSpectrum(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Current Spectrum");
    p.info = {PageKind::ReadingBarChart, f.holdingBlocks({{0x40C8, 30}, {0x4560, 32}, {0x40E9, 30}, {0x4580, 32}, {0x410A, 30}, {0x45A0, 32}})};
    p.barCharts = {
        spectrumChart(f, QStringLiteral("Harmonic Specturm IA "), K::I1_HR_2_3S),
        spectrumChart(f, QStringLiteral("Harmonic Specturm IB "), K::I2_HR_2_3S),
        spectrumChart(f, QStringLiteral("Harmonic Specturm IC "), K::I3_HR_2_3S),
    };
    return p;
}

const QColor red(255, 0, 0, 255);
const QColor green(0, 255, 0, 255);
const QColor blue(0, 0, 255, 255);

PageRecord sequenceComponents(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Sequence Components");
    p.info = {PageKind::ReadingPolarChart, f.holdingBlocks({{0x403C, 4}, {0x4294, 12}})};
    const QVector<PolarSeries> series{
        {QStringLiteral("VA"), red, 1, true},
        {QStringLiteral("IA"), green, 1, true},
    };
    p.polarChart = {SequenceComponents, {
        {QStringLiteral("Positive Sequence"), series},
        {QStringLiteral("Negative Sequence"), series},
        {QStringLiteral("Zero Sequence"), series},
    }};
    p.polarLabels = {0, {
        {QStringLiteral("Unbalance V (%):"), K::UNBAL_U_1S},
        {QStringLiteral("Unbalance I (%):"), K::UNBAL_I_1S},
    }};
    // The view updater pairs the parts by position: tab t takes VA from
    // positions 2t + 2 and 2t + 3, IA from 2t + 8 and 2t + 9.
    p.polarItems = {14, {
        f.item(K::UNBAL_U_1S, Label),
        f.item(K::UNBAL_I_1S, Label),
        f.item(K::SEQ_POS_UA_R, PhasorPart),
        f.item(K::SEQ_POS_UA_I, PhasorPart),
        f.item(K::SEQ_NEG_UA_R, PhasorPart),
        f.item(K::SEQ_NEG_UA_I, PhasorPart),
        f.item(K::SEQ_ZERO_UA_R, PhasorPart),
        f.item(K::SEQ_ZERO_UA_I, PhasorPart),
        f.item(K::SEQ_POS_IA_R, PhasorPart),
        f.item(K::SEQ_POS_IA_I, PhasorPart),
        f.item(K::SEQ_NEG_IA_R, PhasorPart),
        f.item(K::SEQ_NEG_IA_I, PhasorPart),
        f.item(K::SEQ_ZERO_IA_R, PhasorPart),
        f.item(K::SEQ_ZERO_IA_I, PhasorPart),
    }};
    return p;
}

PageRecord phaseAngles(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Phase Angles");
    p.info = {PageKind::ReadingPolarChart, f.holdingBlocks({{0x42A0, 5}})};
    // V AN is the reference and has no item; the other five follow the items.
    p.polarChart = {PhaseAngles, {
        {QStringLiteral("Phase Angles"), {
            {QStringLiteral("V AN(V AN)"), red, 2, true},
            {QStringLiteral("V BN(V AN)"), green, 2, true},
            {QStringLiteral("V CN(V AN)"), blue, 2, true},
            {QStringLiteral("I AN(V AN)"), red, 1, true},
            {QStringLiteral("I BN(V AN)"), green, 1, true},
            {QStringLiteral("I CN(V AN)"), blue, 1, true},
        }},
    }};
    p.polarItems = {5, f.items(PhaseAngle, {
        K::PA_AN_V_BN,
        K::PA_AN_V_CN,
        K::PA_AN_I_A,
        K::PA_AN_I_B,
        K::PA_AN_I_C,
    })};
    return p;
}

} // namespace

QVector<PageRecord> vantrelXChartReadingPages(const PageItemFactory &f)
{
    return {
        voltageSpectrum(f),
        currentSpectrum(f),
        sequenceComponents(f),
        phaseAngles(f),
    };
}
