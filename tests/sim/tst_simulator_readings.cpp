// The simulated meter's readings agree with each other as on a real network: read over
// Modbus TCP from the simulator of each family and firmware, decoded by the program's
// translator and, where the reading pages scale them, taken as the pages show them
// (times the primary ratio the meter's transformer registers give, energies times 100).
// Each row of the table is one relation between named registers, with its tolerance.
#include "comm/Translator.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "pages/DataType.h"
#include "support/ServedMeter.h"
#include "support/SimulatedMeter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <complex>
#include <map>
#include <memory>
#include <modbus.h>

namespace {

using Phasor = std::complex<double>;

// What a row requires of its registers, the last of them the one checked unless said.
enum Kind {
    Mean,               // the last is the mean of the others
    Sum,                // the last is the sum of the others
    Difference,         // the third is the first less the second
    Equal,              // the second equals the first
    Apparent,           // S from P and Q
    PowerFactor,        // PF is P over S
    PhasePower,         // P (kW) is U times I times PF
    DirectPower,        // P (kW) is U times I
    LineVoltage,        // magnitude and angle of two phases, then the line voltage between them
    CosAngle,           // angles of V and I (empty: V AN, 0), then the power factor
    NeutralSum,         // magnitude and angle of three currents, then the neutral current
    Unbalance,          // magnitude and angle of three phases, then the unbalance in percent
    PositiveSequence,   // magnitude and angle of three phases, then the component's real and imaginary part
    NegativeSequence,   // as PositiveSequence
    SequenceRatio,      // positive and negative sequence parts, then the unbalance in percent
    RootSumSquare,      // the last is the root of the sum of the squares of the others
    AmplitudeThd,       // harmonic amplitudes, the rms value, then the THD in percent
    Near,               // the second within the tolerance (a fraction) of the first
    Between,            // minimum, present value, maximum in this order
    Within,             // as Between, the value allowed to be an extreme itself
    AtMostSum,          // the last no more than the sum of the others (a maximum of a sum)
    AtLeastSum,         // the last no less than the sum of the others (a minimum of a sum)
    AtMostProduct,      // the last (kW, kVA) no more than the first (V) times the second (A)
    AtLeastProduct,     // the last no less than that product
    CounterOverRunTime, // rate, run time (h), then the counter: near rate times run time (tolerance a fraction)
};

struct Relation
{
    QString name;
    Kind kind;
    QStringList keys;
    double tolerance;
    bool asShown = true; // false: as the registers decode, before any page scaling
};

QStringList orders(const QString &pattern)
{
    QStringList keys;
    for (int n = 2; n <= 63; ++n)
        keys << pattern.arg(n);
    return keys;
}

// The relations of one set of metering registers of a three-phase meter ("_1S",
// "_100MS", "_MV4_1S"): averages, totals, power triangles.
QVector<Relation> meteringRelations(const QString &set)
{
    const auto k = [&set](const char *base) { return QLatin1String(base) + set; };
    QVector<Relation> rows = {
        {"average phase voltage", Mean, {k("UA"), k("UB"), k("UC"), k("UAVG")}, 0.05},
        {"average line voltage", Mean, {k("UAB"), k("UBC"), k("UCA"), k("ULAVG")}, 0.05},
        {"average current", Mean, {k("IA"), k("IB"), k("IC"), k("IAVG")}, 0.01},
        {"total active power", Sum, {k("PA"), k("PB"), k("PC"), k("P")}, 0.01},
        {"total reactive power", Sum, {k("QA"), k("QB"), k("QC"), k("Q")}, 0.01},
        {"total apparent power", Sum, {k("SA"), k("SB"), k("SC"), k("S")}, 0.01},
        {"total power factor", PowerFactor, {k("P"), k("S"), k("PF")}, 0.001},
    };
    for (const char *phase : {"A", "B", "C"}) {
        const auto p = [&](const char *quantity) { return QLatin1String(quantity) + QLatin1String(phase) + set; };
        const QString suffix = QStringLiteral(" ") + QLatin1String(phase);
        rows.append({"power factor" + suffix, PowerFactor, {p("P"), p("S"), p("PF")}, 0.001});
        rows.append({"apparent power" + suffix, Apparent, {p("P"), p("Q"), p("S")}, 0.01});
        rows.append({"active power" + suffix, PhasePower, {p("U"), p("I"), p("PF"), p("P")}, 0.05});
    }
    return rows;
}

// Demands, neutral current, angles, line voltages, unbalances and sequence components
// of a set of one-second registers, with the phase angles they share.
QVector<Relation> phasorRelations(const QString &set)
{
    const auto k = [&set](const char *base) { return QLatin1String(base) + set; };
    const QStringList voltages{k("UA"), "", k("UB"), "PA_AN_V_BN", k("UC"), "PA_AN_V_CN"};
    const QStringList currents{k("IA"), "PA_AN_I_A", k("IB"), "PA_AN_I_B", k("IC"), "PA_AN_I_C"};
    return {
        {"active power demand", Near, {k("P"), k("P_DMD")}, 0.05},
        {"reactive power demand", Near, {k("Q"), k("Q_DMD")}, 0.05},
        {"apparent power demand", Near, {k("S"), k("S_DMD")}, 0.05},
        {"current A demand", Near, {k("IA"), k("IA_DMD")}, 0.05},
        {"current C demand", Near, {k("IC"), k("IC_DMD")}, 0.05},
        {"voltage AB", LineVoltage, {k("UA"), "", k("UB"), "PA_AN_V_BN", k("UAB")}, 0.3},
        {"voltage BC", LineVoltage, {k("UB"), "PA_AN_V_BN", k("UC"), "PA_AN_V_CN", k("UBC")}, 0.3},
        {"voltage CA", LineVoltage, {k("UC"), "PA_AN_V_CN", k("UA"), "", k("UCA")}, 0.3},
        {"power factor A by its angle", CosAngle, {"", "PA_AN_I_A", k("PFA")}, 0.002},
        {"power factor B by its angle", CosAngle, {"PA_AN_V_BN", "PA_AN_I_B", k("PFB")}, 0.002},
        {"power factor C by its angle", CosAngle, {"PA_AN_V_CN", "PA_AN_I_C", k("PFC")}, 0.002},
        {"neutral current", NeutralSum, currents + QStringList{k("IN")}, 0.1},
        {"voltage unbalance", Unbalance, voltages + QStringList{k("UNBAL_U")}, 0.05},
        {"current unbalance", Unbalance, currents + QStringList{k("UNBAL_I")}, 0.03},
        {"positive sequence voltage", PositiveSequence, voltages + QStringList{"SEQ_POS_UA_R", "SEQ_POS_UA_I"}, 0.15,
         false},
        {"negative sequence voltage", NegativeSequence, voltages + QStringList{"SEQ_NEG_UA_R", "SEQ_NEG_UA_I"}, 0.15,
         false},
        {"positive sequence current", PositiveSequence, currents + QStringList{"SEQ_POS_IA_R", "SEQ_POS_IA_I"}, 0.006,
         false},
        {"negative sequence current", NegativeSequence, currents + QStringList{"SEQ_NEG_IA_R", "SEQ_NEG_IA_I"}, 0.006,
         false},
        {"voltage unbalance by its sequences",
         SequenceRatio,
         {"SEQ_POS_UA_R", "SEQ_POS_UA_I", "SEQ_NEG_UA_R", "SEQ_NEG_UA_I", k("UNBAL_U")},
         0.15},
        {"current unbalance by its sequences",
         SequenceRatio,
         {"SEQ_POS_IA_R", "SEQ_POS_IA_I", "SEQ_NEG_IA_R", "SEQ_NEG_IA_I", k("UNBAL_I")},
         0.05},
    };
}

// THD from the harmonic ratios and from the amplitudes, of each voltage and current.
QVector<Relation> harmonicRelations()
{
    QVector<Relation> rows;
    const char *const phases[3] = {"A", "B", "C"};
    for (int k = 1; k <= 3; ++k) {
        for (const char *channel : {"V", "I"}) {
            const QString c = QLatin1String(channel) + QString::number(k);
            const QString thd = QStringLiteral("THD_%1_3S").arg(c);
            const QString rms = QLatin1String(*channel == 'V' ? "U" : "I") + QLatin1String(phases[k - 1]) + "_1S";
            QStringList odd, even;
            for (int n = 2; n <= 63; ++n)
                (n % 2 ? odd : even) << QStringLiteral("%1_HR_%2_3S").arg(c).arg(n);
            rows.append({"THD " + c, RootSumSquare, orders(c + "_HR_%1_3S") << thd, 0.02});
            rows.append({"odd THD " + c, RootSumSquare, odd << QStringLiteral("THD_%1_ODD_3S").arg(c), 0.02});
            rows.append({"even THD " + c, RootSumSquare, even << QStringLiteral("THD_%1_EVEN_3S").arg(c), 0.02});
            rows.append({"THD " + c + " by the amplitudes", AmplitudeThd, orders(c + "_H_AMP_%1_200MS") << rms << thd,
                         *channel == 'V' ? 0.2 : 0.05});
        }
    }
    rows.append({"average voltage THD", Mean, {"THD_V1_3S", "THD_V2_3S", "THD_V3_3S", "THD_VAVG_3S"}, 0.01});
    rows.append({"average current THD", Mean, {"THD_I1_3S", "THD_I2_3S", "THD_I3_3S", "THD_IAVG_3S"}, 0.01});
    return rows;
}

// Energies of a load that has drawn about its present power for the meter's run time (its
// days lighter at night: tst_simulator_settings checks them against the logged power).
QVector<Relation> energyRelations(const QString &set)
{
    const auto k = [&set](const char *base) { return QLatin1String(base) + set; };
    return {
        {"active energy import", CounterOverRunTime, {k("P"), "DEVICE_RUNTIME", k("EP_IMP")}, 0.15},
        {"reactive energy import", CounterOverRunTime, {k("Q"), "DEVICE_RUNTIME", k("EQ_IMP")}, 0.15},
        {"active energy A import", CounterOverRunTime, {k("PA"), "DEVICE_RUNTIME", k("EPA_IMP")}, 0.15},
        {"apparent energy C import", CounterOverRunTime, {k("SC"), "DEVICE_RUNTIME", k("ESC_IMP")}, 0.15},
        {"active energy of the phases", Sum, {k("EPA_IMP"), k("EPB_IMP"), k("EPC_IMP"), k("EP_IMP")}, 0.5},
        {"active energy total", Sum, {k("EP_IMP"), k("EP_EXP"), k("EP_TOTAL")}, 0.5},
        {"active energy net", Difference, {k("EP_IMP"), k("EP_EXP"), k("EP_NET")}, 0.5},
        {"reactive energy of the first quadrant", Equal, {k("EQ_IMP"), k("EQ_Q1")}, 0.5},
    };
}

// The energies of a dual-source meter on its two sources make up its whole energies.
QVector<Relation> dualSourceRelations()
{
    return {
        {"active energy of both sources", Sum, {"GRID_ENERGY1", "GEN_ENERGY1", "EP_IMP_1S"}, 0.5},
        {"reactive energy of both sources", Sum, {"GRID_ENERGY2", "GEN_ENERGY2", "EQ_IMP_1S"}, 0.5},
    };
}

// Maxima and minima around the present values; the one-second, 100 ms and integer
// copies of a reading alike.
QVector<Relation> extremeAndCopyRelations()
{
    QVector<Relation> rows;
    const char *const extremes[][2] = {{"V1", "UA_1S"},      {"V23", "UBC_1S"},       {"I2", "IB_1S"},
                                       {"P", "P_1S"},        {"PF", "PF_1S"},         {"FREQ", "FREQ_1S"},
                                       {"UV", "UNBAL_U_1S"}, {"THD_I3", "THD_I3_3S"}, {"S_DMD", "S_DMD_1S"}};
    for (const auto &e : extremes) {
        rows.append({QStringLiteral("%1 between its extremes").arg(QLatin1String(e[1])),
                     Between,
                     {QLatin1String(e[0]) + QStringLiteral("_MIN_VALUE"), QLatin1String(e[1]),
                      QLatin1String(e[0]) + QStringLiteral("_MAX_VALUE")},
                     0.0});
    }
    rows.append({"100 ms voltage", Equal, {"UA_1S", "UA_100MS"}, 0.01});
    rows.append({"100 ms power", Equal, {"P_1S", "P_100MS"}, 0.01});
    rows.append({"integer voltage", Equal, {"UB_100MS", "UB_INT_100MS"}, 0.05, false});
    rows.append({"integer power factor", Equal, {"PFC_100MS", "PFC_INT_100MS"}, 0.001, false});
    rows.append({"integer active power", Equal, {"P_100MS", "P_INT_100MS"}, 0.001, false});
    rows.append({"TOU tariffs",
                 Sum,
                 {"TOU_CA_EP_IMP_SHARP_1S", "TOU_CA_EP_IMP_PEAK_1S", "TOU_CA_EP_IMP_VALLEY_1S",
                  "TOU_CA_EP_IMP_NORMAL_1S", "TOU_CA_EP_IMP_TOTAL_1S"},
                 0.5});
    rows.append({"TOU total", Equal, {"EP_IMP_1S", "TOU_CA_EP_IMP_TOTAL_1S"}, 0.5});
    rows.append(
        {"TOU month", Sum, {"TOU_PA_EQ_IMP_TOTAL_1S", "TOU_CI_EQ_IMP_TOTAL_1S", "TOU_CA_EQ_IMP_TOTAL_1S"}, 0.5});
    return rows;
}

// Every maximum and minimum with the present reading between them; a maximum demand
// (which has no minimum) at least the present demand.
QVector<Relation> extremesAroundThePresent(const char *const (*pairs)[2], int count)
{
    QVector<Relation> rows;
    for (int n = 0; n < count; ++n) {
        const QString e = QLatin1String(pairs[n][0]), present = QLatin1String(pairs[n][1]);
        if (e.startsWith(QLatin1String("DMD_"))
            || (e.startsWith(QLatin1Char('I')) && e.endsWith(QLatin1String("_DMD")))) {
            rows.append({present + QStringLiteral(" at most its maximum"),
                         AtMostSum,
                         {e + QStringLiteral("_MAX_VALUE"), present},
                         0.0});
            continue;
        }
        rows.append({present + QStringLiteral(" within its extremes"),
                     Within,
                     {e + QStringLiteral("_MIN_VALUE"), present, e + QStringLiteral("_MAX_VALUE")},
                     0.0});
    }
    return rows;
}

const char *const threePhaseExtremes[][2] = {
    {"V1", "UA_1S"},         {"V2", "UB_1S"},         {"V3", "UC_1S"},         {"V12", "UAB_1S"},
    {"V23", "UBC_1S"},       {"V31", "UCA_1S"},       {"I1", "IA_1S"},         {"I2", "IB_1S"},
    {"I3", "IC_1S"},         {"P", "P_1S"},           {"Q", "Q_1S"},           {"S", "S_1S"},
    {"PF", "PF_1S"},         {"FREQ", "FREQ_1S"},     {"P_DMD", "P_DMD_1S"},   {"Q_DMD", "Q_DMD_1S"},
    {"S_DMD", "S_DMD_1S"},   {"UV", "UNBAL_U_1S"},    {"UI", "UNBAL_I_1S"},    {"THD_V1", "THD_V1_3S"},
    {"THD_V2", "THD_V2_3S"}, {"THD_V3", "THD_V3_3S"}, {"THD_I1", "THD_I1_3S"}, {"THD_I2", "THD_I2_3S"},
    {"THD_I3", "THD_I3_3S"}, {"IA_DMD", "IA_DMD_1S"}, {"IB_DMD", "IB_DMD_1S"}, {"IC_DMD", "IC_DMD_1S"},
};

// The maxima and minima of one day of the network: a total's extremes within the sums of
// its phases' extremes, a phase's power within its voltage's times its current's, the
// line voltage's within the phase voltages', each reached at a moment of that day. A
// "6.15" meter records the phases' extremes with independent wiring's input channels.
QVector<Relation> threePhaseExtremeRelations()
{
    QVector<Relation> rows;
    const char *const totals[] = {"P", "Q", "S"};
    for (const char *t : totals) {
        const QString p = QStringLiteral("%1%2_IIC_%3_VALUE");
        const auto phases = [&](const char *extreme) {
            QStringList keys;
            for (const char *phase : {"A", "B", "C"})
                keys << p.arg(QLatin1String(t), QLatin1String(phase), QLatin1String(extreme));
            return keys;
        };
        rows.append({QStringLiteral("%1 maximum within its phases'").arg(QLatin1String(t)), AtMostSum,
                     phases("MAX") << QLatin1String(t) + QStringLiteral("_MAX_VALUE"), 0.001});
        rows.append({QStringLiteral("%1 minimum within its phases'").arg(QLatin1String(t)), AtLeastSum,
                     phases("MIN") << QLatin1String(t) + QStringLiteral("_MIN_VALUE"), 0.001});
    }
    const char *const phases[][3] = {{"V1", "I1", "A"}, {"V2", "I2", "B"}, {"V3", "I3", "C"}};
    for (const auto &ph : phases) {
        const QString v = QLatin1String(ph[0]), i = QLatin1String(ph[1]), letter = QLatin1String(ph[2]);
        rows.append({QStringLiteral("S %1 maximum at most V times I").arg(letter),
                     AtMostProduct,
                     {v + "_MAX_VALUE", i + "_MAX_VALUE", "S" + letter + "_IIC_MAX_VALUE"},
                     0.001});
        rows.append({QStringLiteral("S %1 minimum at least V times I").arg(letter),
                     AtLeastProduct,
                     {v + "_MIN_VALUE", i + "_MIN_VALUE", "S" + letter + "_IIC_MIN_VALUE"},
                     0.001});
        rows.append({QStringLiteral("S %1 maximum at least V times I of its moment").arg(letter),
                     AtLeastProduct,
                     {v + "_MIN_VALUE", i + "_MAX_VALUE", "S" + letter + "_IIC_MAX_VALUE"},
                     0.001});
        rows.append({QStringLiteral("P %1 maximum at most S").arg(letter),
                     AtMostSum,
                     {"S" + letter + "_IIC_MAX_VALUE", "P" + letter + "_IIC_MAX_VALUE"},
                     0.001});
    }
    rows.append({"summation 2 power maximum",
                 AtMostSum,
                 {"PA_IIC_MAX_VALUE", "PB_IIC_MAX_VALUE", "P_SUM2_IIC_MAX_VALUE"},
                 0.001});
    rows.append({"summation 2 power minimum",
                 AtLeastSum,
                 {"PA_IIC_MIN_VALUE", "PB_IIC_MIN_VALUE", "P_SUM2_IIC_MIN_VALUE"},
                 0.001});
    rows.append({"line voltage maximum", AtMostSum, {"V1_MAX_VALUE", "V2_MAX_VALUE", "V12_MAX_VALUE"}, 0.001});
    rows.append({"active power maximum at most apparent", AtMostSum, {"S_MAX_VALUE", "P_MAX_VALUE"}, 0.001});
    return rows
        + extremesAroundThePresent(threePhaseExtremes, int(sizeof threePhaseExtremes / sizeof *threePhaseExtremes));
}

QVector<Relation> vantrelXRelations()
{
    return meteringRelations("_1S") + meteringRelations("_100MS") + phasorRelations("_1S") + harmonicRelations()
        + energyRelations("_1S") + dualSourceRelations() + extremeAndCopyRelations();
}

// A VantrelM meter repeats its one-second readings in registers of its own; its pages
// show the neutral and total currents and the quadrant energies from them.
QVector<Relation> vantrelMRelations()
{
    QVector<Relation> rows = vantrelXRelations() + meteringRelations("_MV4_1S");
    rows.append({"VantrelM voltage", Equal, {"UA_1S", "UA_MV4_1S"}, 0.01, false});
    rows.append({"VantrelM neutral current", Equal, {"IN_1S", "IN_CALC_MV4_1S"}, 0.05});
    rows.append({"measured neutral current", Equal, {"IN_CALC_MV4_1S", "IN_MEAS_MV4_1S"}, 0.05});
    rows.append({"total current", Sum, {"IA_MV4_1S", "IB_MV4_1S", "IC_MV4_1S", "ITOTAL_MV4_1S"}, 0.01, false});
    rows.append({"integer current", Equal, {"IB_MV4_1S", "IB_MV4_INT_1S"}, 0.001, false});
    rows.append({"active energy of the first quadrant", Equal, {"EP_IMP_1S", "EP_Q1_MV4_1S"}, 0.5});
    rows.append({"apparent energy of the first quadrant", Equal, {"ES_IMP_1S", "ES_Q1_MV4_1S"}, 0.5});
    rows.append({"apparent energy net", Equal, {"ES_IMP_1S", "ES_NET_MV4_1S"}, 0.5});
    return rows;
}

QVector<Relation> ovriDCRelations()
{
    return {
        {"power 1", DirectPower, {"U_200MS", "I1_200MS", "P1_200MS"}, 0.001},
        {"power 2", DirectPower, {"U_200MS", "I2_200MS", "P2_200MS"}, 0.001},
        {"current sum", Sum, {"I1_200MS", "I2_200MS", "I_SUM_200MS"}, 0.001},
        {"power sum", Sum, {"P1_200MS", "P2_200MS", "P_SUM_200MS"}, 0.001},
        {"power sum demand", Sum, {"DMD_P1_200MS", "DMD_P2_200MS", "DMD_P_SUM_200MS"}, 0.001},
        {"current 1 demand", Near, {"I1_200MS", "DMD_I1_200MS"}, 0.05},
        {"power 2 demand", Near, {"P2_200MS", "DMD_P2_200MS"}, 0.05},
        {"voltage between its extremes", Between, {"U_MIN_VALUE", "U_200MS", "U_MAX_VALUE"}, 0.0},
        {"power sum between its extremes", Between, {"P_SUM_MIN_VALUE", "P_SUM_200MS", "P_SUM_MAX_VALUE"}, 0.0},
        {"voltage ripple between its extremes", Between, {"RF_U_MIN_VALUE", "RF_U_200MS", "RF_U_MAX_VALUE"}, 0.0},
        {"integer voltage", Equal, {"U_200MS", "U_INT_200MS"}, 0.05},
        {"integer current sum", Equal, {"I_SUM_200MS", "I_SUM_INT_200MS"}, 0.001},
        {"energy 1 import", CounterOverRunTime, {"P1_200MS", "DEVICE_RUNTIME", "E1_IMP_1S"}, 0.15},
        {"charge 2 import", CounterOverRunTime, {"I2_200MS", "DEVICE_RUNTIME", "C2_IMP_1S"}, 0.15},
        {"energy sum", Sum, {"E1_IMP_1S", "E2_IMP_1S", "E_SUM_IMP_1S"}, 0.01},
        {"energy 1 total", Sum, {"E1_IMP_1S", "E1_EXP_1S", "E1_TOTAL_1S"}, 0.01},
        {"charge sum net", Difference, {"C_SUM_IMP_1S", "C_SUM_EXP_1S", "C_SUM_NET_1S"}, 0.01},
    };
}

const char *const directCurrentExtremes[][2] = {
    {"U", "U_200MS"},
    {"I1", "I1_200MS"},
    {"I2", "I2_200MS"},
    {"I_SUM", "I_SUM_200MS"},
    {"P1", "P1_200MS"},
    {"P2", "P2_200MS"},
    {"P_SUM", "P_SUM_200MS"},
    {"RF_U", "RF_U_200MS"},
    {"RF_I1", "RF_I1_200MS"},
    {"RF_I2", "RF_I2_200MS"},
    {"DMD_I1", "DMD_I1_200MS"},
    {"DMD_I2", "DMD_I2_200MS"},
    {"DMD_I_SUM", "DMD_I_SUM_200MS"},
    {"DMD_P1", "DMD_P1_200MS"},
    {"DMD_P2", "DMD_P2_200MS"},
    {"DMD_P_SUM", "DMD_P_SUM_200MS"},
};

// The maxima and minima of one day of the charger: at every moment P = U x I, so an
// output's largest power lies between the lowest and the highest voltage times its
// largest current, its smallest between them times its smallest current, and a sum's
// extremes within the sums of its outputs'.
QVector<Relation> directCurrentExtremeRelations()
{
    QVector<Relation> rows;
    for (const char *output : {"1", "2"}) {
        const QString i = QStringLiteral("I") + QLatin1String(output), p = QStringLiteral("P") + QLatin1String(output);
        rows.append({p + " maximum at most U times I",
                     AtMostProduct,
                     {"U_MAX_VALUE", i + "_MAX_VALUE", p + "_MAX_VALUE"},
                     0.0001});
        rows.append({p + " maximum at least U times I",
                     AtLeastProduct,
                     {"U_MIN_VALUE", i + "_MAX_VALUE", p + "_MAX_VALUE"},
                     0.0001});
        rows.append({p + " minimum at least U times I",
                     AtLeastProduct,
                     {"U_MIN_VALUE", i + "_MIN_VALUE", p + "_MIN_VALUE"},
                     0.0001});
        rows.append({p + " minimum at most U times I",
                     AtMostProduct,
                     {"U_MAX_VALUE", i + "_MIN_VALUE", p + "_MIN_VALUE"},
                     0.0001});
    }
    rows.append({"power sum maximum", AtMostSum, {"P1_MAX_VALUE", "P2_MAX_VALUE", "P_SUM_MAX_VALUE"}, 0.0001});
    rows.append({"power sum minimum", AtLeastSum, {"P1_MIN_VALUE", "P2_MIN_VALUE", "P_SUM_MIN_VALUE"}, 0.0001});
    rows.append({"current sum maximum", AtMostSum, {"I1_MAX_VALUE", "I2_MAX_VALUE", "I_SUM_MAX_VALUE"}, 0.0001});
    rows.append({"current sum minimum", AtLeastSum, {"I1_MIN_VALUE", "I2_MIN_VALUE", "I_SUM_MIN_VALUE"}, 0.0001});
    rows.append({"power sum demand maximum",
                 AtMostSum,
                 {"DMD_P1_MAX_VALUE", "DMD_P2_MAX_VALUE", "DMD_P_SUM_MAX_VALUE"},
                 0.0001});
    return rows
        + extremesAroundThePresent(directCurrentExtremes,
                                   int(sizeof directCurrentExtremes / sizeof *directCurrentExtremes));
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestSimulatorReadings : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void relationHolds_data();
    void relationHolds();
    void energiesCountUp();
    void recordsFollowTheReadingMode();
    void energiesFollowTheEnergyReadingMode();
    void demandsReachASteadyLoad();
    void monthEnergiesFollowTheClock();

private:
    // One simulated meter, its register map and the scaling its reading pages apply.
    struct Served : ServedMeter
    {
        QMap<QString, double> ratios; // by primary type name
    };

    Served &served(int family, const QString &firmware);
    // The key's value as decoded, or as the pages show it; NaN for a key the map lacks
    // or a register that cannot be read.
    double value(Served &s, const QString &key, bool asShown);

    std::map<QString, Served> m_served;
    Translator m_translator;
};

void TestSimulatorReadings::cleanupTestCase() { m_served.clear(); }

TestSimulatorReadings::Served &TestSimulatorReadings::served(int family, const QString &firmware)
{
    Served &s = m_served[QString::number(family) + firmware];
    if (s.sim || !s.error.isEmpty() || !s.open(family, firmware))
        return s;
    if (family != 2) {
        const double volt = value(s, "PT1", false) / value(s, "PT2", false);
        const double current = value(s, "CT1", false) / value(s, "CT2", false);
        s.ratios = {{"voltPrimary", volt},
                    {"currentPrimary", current},
                    {"currentNPrimary", value(s, "CT41", false) / value(s, "CT42", false)},
                    {"powerPrimary", volt * current}};
    }
    return s;
}

double TestSimulatorReadings::value(Served &s, const QString &key, bool asShown)
{
    const int id = RegisterKeys::id(s.family, key);
    if (!s.map.contains(id))
        return std::nan("");
    const RegisterDefinition d = s.map.value(id);
    const QVector<quint16> words = s.words(d.address, d.count);
    if (words.size() != d.count)
        return std::nan("");
    const QVariant decoded = m_translator.decodeRegisters(words.constData(), d.count, d.dataType, 999);
    bool ok = false;
    double x = decoded.toDouble(&ok);
    if (!ok)
        return std::nan("");
    const QJsonObject item = s.parse.value(key).toObject();
    // The maxima and minima in single precision ("6.15") are records the page shows as
    // read: the meter gives them in the unit of its real-time reading mode.
    const bool record = (key.endsWith(QLatin1String("_MAX_VALUE")) || key.endsWith(QLatin1String("_MIN_VALUE")))
        && d.dataType >= DataType::Float32 && d.dataType <= DataType::Float32Percent;
    if (asShown && !record && item.contains(QLatin1String("primaryType")))
        x *= s.ratios.value(item.value(QLatin1String("primaryType")).toString(), 1.0);
    if (asShown && item.value(QLatin1String("isEnergy")).toBool())
        x *= 100.0;
    return x;
}

void TestSimulatorReadings::relationHolds_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("asShown");
    const struct
    {
        int family;
        const char *firmware;
        const char *name;
        QVector<Relation> relations;
    } meters[] = {
        {0, "6.08", "VantrelX 6.08", vantrelXRelations()},
        {0, "6.13", "VantrelX 6.13", vantrelXRelations()},
        {0, "6.15", "VantrelX 6.15", vantrelXRelations() + threePhaseExtremeRelations()},
        {1, "6.13", "VantrelM 6.13", vantrelMRelations()},
        {1, "6.15", "VantrelM 6.15", vantrelMRelations() + threePhaseExtremeRelations()},
        {2, "1.05", "OvriDC EV", ovriDCRelations() + directCurrentExtremeRelations()},
    };
    for (const auto &m : meters) {
        for (const Relation &r : m.relations) {
            QTest::addRow("%s: %s", m.name, qPrintable(r.name))
                << m.family << QString::fromLatin1(m.firmware) << r.kind << r.keys << r.tolerance << r.asShown;
        }
    }
}

namespace {

Phasor phasor(double magnitude, double degrees) { return std::polar(magnitude, degrees * M_PI / 180.0); }

std::array<Phasor, 3> sequences(const std::array<Phasor, 3> &x)
{
    const Phasor a = phasor(1.0, 120.0);
    return {(x[0] + x[1] + x[2]) / 3.0, (x[0] + a * x[1] + a * a * x[2]) / 3.0, (x[0] + a * a * x[1] + a * x[2]) / 3.0};
}

// The row's expected value and the one it checks, as a pair.
QPair<double, double> outcome(Kind kind, const QVector<double> &v)
{
    const int last = v.size() - 1;
    const auto at = [&v](int i) { return v.at(i); };
    std::array<Phasor, 3> three{};
    if (v.size() >= 7) {
        for (int p = 0; p < 3; ++p)
            three[p] = phasor(at(2 * p), at(2 * p + 1));
    }
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < last; ++i) {
        sum += at(i);
        squares += at(i) * at(i);
    }
    switch (kind) {
    case Mean:
        return {sum / last, at(last)};
    case Sum:
        return {sum, at(last)};
    case Difference:
        return {at(0) - at(1), at(2)};
    case Equal:
    case Near:
        return {at(0), at(1)};
    case Apparent:
        return {std::hypot(at(0), at(1)), at(2)};
    case PowerFactor:
        return {at(0) / at(1), at(2)};
    case PhasePower:
        return {at(0) * at(1) * at(2) / 1000.0, at(3)};
    case DirectPower:
        return {at(0) * at(1) / 1000.0, at(2)};
    case LineVoltage:
        return {std::abs(phasor(at(0), at(1)) - phasor(at(2), at(3))), at(4)};
    case CosAngle:
        return {std::cos((at(1) - at(0)) * M_PI / 180.0), at(2)};
    case NeutralSum:
        return {std::abs(three[0] + three[1] + three[2]), at(6)};
    case Unbalance: {
        const auto s = sequences(three);
        return {std::abs(s[2]) / std::abs(s[1]) * 100.0, at(6)};
    }
    case PositiveSequence:
    case NegativeSequence: {
        // The distance of the register's phasor from the one the phases give.
        const Phasor expected = sequences(three)[kind == PositiveSequence ? 1 : 2];
        return {0.0, std::abs(expected - Phasor(at(6), at(7)))};
    }
    case SequenceRatio:
        return {std::hypot(at(2), at(3)) / std::hypot(at(0), at(1)) * 100.0, at(4)};
    case RootSumSquare:
        return {std::sqrt(squares), at(last)};
    case AmplitudeThd: {
        double amplitudes = 0.0;
        for (int i = 0; i < last - 1; ++i)
            amplitudes += at(i) * at(i);
        const double fundamental = at(last - 1) / std::sqrt(1.0 + at(last) * at(last) / 1.0e4);
        return {std::sqrt(amplitudes) / fundamental * 100.0, at(last)};
    }
    case Between:
        return {0.0, at(0) < at(1) && at(1) < at(2) ? 0.0 : 1.0};
    case Within:
        return {0.0, at(0) <= at(1) && at(1) <= at(2) ? 0.0 : 1.0};
    // By how much the bound is passed (0 within it).
    case AtMostSum:
        return {0.0, std::max(0.0, at(last) - sum)};
    case AtLeastSum:
        return {0.0, std::max(0.0, sum - at(last))};
    case AtMostProduct:
        return {0.0, std::max(0.0, at(2) - at(0) * at(1) / 1000.0)};
    case AtLeastProduct:
        return {0.0, std::max(0.0, at(0) * at(1) / 1000.0 - at(2))};
    case CounterOverRunTime:
        return {at(0) * at(1), at(2)};
    }
    return {0.0, 0.0};
}

} // namespace

void TestSimulatorReadings::relationHolds()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    QFETCH(Kind, kind);
    QFETCH(QStringList, keys);
    QFETCH(double, tolerance);
    QFETCH(bool, asShown);
    Served &s = served(family, firmware);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));

    QVector<double> values;
    QStringList shown;
    for (const QString &key : keys) {
        // An empty angle key stands for V AN, the reference of every angle.
        const double x = key.isEmpty() ? 0.0 : value(s, key, asShown);
        QVERIFY2(!std::isnan(x), qPrintable(QStringLiteral("no value for ") + key));
        values << x;
        if (values.size() <= 8)
            shown << (key.isEmpty() ? QStringLiteral("V AN angle") : key) + QStringLiteral(" = ")
                    + QString::number(x, 'g', 7);
    }
    const QPair<double, double> o = outcome(kind, values);
    const bool relative = kind == Near || kind == CounterOverRunTime;
    const double allowed = relative ? tolerance * std::fabs(o.first) : tolerance;
    QVERIFY2(std::fabs(o.second - o.first) <= allowed,
             qPrintable(QStringLiteral("expected %1, got %2 (%3)")
                            .arg(o.first, 0, 'g', 7)
                            .arg(o.second, 0, 'g', 7)
                            .arg(shown.join(QStringLiteral(", ")))));
}

// The energy and charge counters grow with the power and the current while the meter
// runs: an OvriDC EV meter counts its energy in Wh and its charge in mAh.
void TestSimulatorReadings::energiesCountUp()
{
    Served &s = served(2, QStringLiteral("1.05"));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QElapsedTimer clock;
    const double energy = value(s, "E_SUM_IMP_1S", true), charge = value(s, "C1_IMP_1S", true);
    clock.start();
    QTest::qWait(3000);
    const double hours = double(clock.elapsed()) / 3.6e6;
    const double power = value(s, "P_SUM_200MS", true), current = value(s, "I1_200MS", true);
    QVERIFY(value(s, "E_SUM_IMP_1S", true) - energy > 0.0);
    QVERIFY2(std::fabs(value(s, "E_SUM_IMP_1S", true) - energy - power * hours) < 0.003,
             qPrintable(QString::number(value(s, "E_SUM_IMP_1S", true) - energy)));
    QVERIFY2(std::fabs(value(s, "C1_IMP_1S", true) - charge - current * hours) < 0.003,
             qPrintable(QString::number(value(s, "C1_IMP_1S", true) - charge)));
}

// A "6.15" meter keeps its maxima and minima as single-precision records in the unit
// of its real-time reading mode, which its Max/Min page shows as read: primary while
// the mode is primary, secondary once it is switched to secondary.
void TestSimulatorReadings::recordsFollowTheReadingMode()
{
    Served &s = served(0, QStringLiteral("6.15"));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const RegisterDefinition mode = s.map.value(RegisterKeys::id(0, QStringLiteral("REALTIME_READING")));
    QCOMPARE(mode.count, 1);
    const double voltage = value(s, "UA_1S", false), current = value(s, "IB_1S", false);
    const double voltRatio = s.ratios.value("voltPrimary"), currentRatio = s.ratios.value("currentPrimary");
    const struct
    {
        quint16 mode;
        double voltRatio, currentRatio;
    } modes[] = {{0, voltRatio, currentRatio}, {1, 1.0, 1.0}, {0, voltRatio, currentRatio}};
    for (const auto &m : modes) {
        QVERIFY(s.writeWord(mode.address, m.mode));
        const double maximum = value(s, "V1_MAX_VALUE", false), minimum = value(s, "I2_MIN_VALUE", false);
        QVERIFY2(maximum > voltage * m.voltRatio && maximum < 1.1 * voltage * m.voltRatio,
                 qPrintable(QString::number(maximum)));
        QVERIFY2(minimum < current * m.currentRatio && minimum > 0.5 * current * m.currentRatio,
                 qPrintable(QString::number(minimum)));
    }
}

// The energies read in either energy reading mode: primary in units of 100 kWh (the
// pages show them times 100), secondary in kWh, and secondary again with independent
// wiring on, whatever the mode register holds; near the power over the run time.
void TestSimulatorReadings::energiesFollowTheEnergyReadingMode()
{
    Served &s = served(1, QStringLiteral("6.15"));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const int modeAddress = s.map.value(RegisterKeys::id(1, QStringLiteral("ENERGY_READING"))).address;
    const int independentAddress = s.map.value(RegisterKeys::id(1, QStringLiteral("INDEPENDENT_ENABLE"))).address;
    const double powerRatio = s.ratios.value("powerPrimary");
    const struct
    {
        quint16 mode, independent;
        double unitsPerSecondaryKwh;
    } modes[] = {{1, 0, 1.0}, {0, 1, 1.0}, {0, 0, powerRatio / 100.0}};
    double secondaryKwh = 0.0;
    for (const auto &m : modes) {
        QVERIFY(s.writeWord(modeAddress, m.mode));
        QVERIFY(s.writeWord(independentAddress, m.independent));
        const double energy = value(s, "EP_IMP_1S", false);
        if (secondaryKwh == 0.0) {
            secondaryKwh = energy;
            const double atPresentPower = value(s, "P_1S", false) * value(s, "DEVICE_RUNTIME", false);
            QVERIFY2(
                energy > 0.8 * atPresentPower && energy < atPresentPower,
                qPrintable(QStringLiteral("%1 kWh against %2 at the present power").arg(energy).arg(atPresentPower)));
        }
        const double expected = secondaryKwh * m.unitsPerSecondaryKwh;
        QVERIFY2(std::fabs(energy - expected) < 0.002 * expected,
                 qPrintable(QStringLiteral("%1 against %2").arg(energy).arg(expected)));
    }
}

// A sliding demand is the mean of its reading over the last demand window: at the start
// the window holds the end of the day, whose load still moved, and once a whole window of
// the steady load has passed, each demand equals its reading. With a window of one minute
// the test waits a minute and a little.
void TestSimulatorReadings::demandsReachASteadyLoad()
{
    const struct
    {
        int family;
        const char *firmware;
        const char *pairs[3][2]; // reading, its demand
    } meters[] = {
        {0, "6.15", {{"P_1S", "P_DMD_1S"}, {"Q_1S", "Q_DMD_1S"}, {"IA_1S", "IA_DMD_1S"}}},
        {1, "6.15", {{"S_1S", "S_DMD_1S"}, {"IC_1S", "IC_DMD_1S"}, {"P_1S", "P_DMD_1S"}}},
        {2, "1.05", {{"P_SUM_200MS", "DMD_P_SUM_200MS"}, {"I1_200MS", "DMD_I1_200MS"}, {"I2_200MS", "DMD_I2_200MS"}}},
    };
    std::vector<std::unique_ptr<Served>> fresh;
    for (const auto &m : meters) {
        fresh.emplace_back(new Served);
        Served &s = *fresh.back();
        QVERIFY2(s.open(m.family, QLatin1String(m.firmware)), qPrintable(s.error));
        // The commissioned window of 15 minutes still holds the day's last quarter hour.
        const double reading = value(s, m.pairs[0][0], false), demand = value(s, m.pairs[0][1], false);
        QVERIFY2(std::fabs(demand - reading) > 1e-4 * std::fabs(reading),
                 qPrintable(QStringLiteral("%1 %2 at the start, %3 %4")
                                .arg(m.pairs[0][1])
                                .arg(demand)
                                .arg(m.pairs[0][0])
                                .arg(reading)));
        for (const char *key : {"DEMAND_WINDOW", "DEMAND_INTERVAL"})
            QVERIFY(s.writeWord(s.map.value(RegisterKeys::id(m.family, QLatin1String(key))).address, 1));
    }
    QStringList apart;
    const auto allEqual = [&]() {
        apart.clear();
        for (std::size_t n = 0; n < fresh.size(); ++n) {
            for (const auto &pair : meters[n].pairs) {
                const double reading = value(*fresh[n], pair[0], false), demand = value(*fresh[n], pair[1], false);
                if (!(std::fabs(demand - reading) <= 1e-5 * std::fabs(reading)))
                    apart << QStringLiteral("%1 %2 against %3 %4").arg(pair[1]).arg(demand).arg(pair[0]).arg(reading);
            }
        }
        return apart.isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(allEqual(), qPrintable(apart.join(QStringLiteral(", "))), 90000);
}

// The TOU months are the device clock's: the prior month's energy is what the load drew
// in that whole month, days alike (June: 30 of them, July 31), the current month's the
// whole days since the first of the clock's month and the day up to the clock, that day
// at most at the present power. Set to another month, the clock's month counts alike.
void TestSimulatorReadings::monthEnergiesFollowTheClock()
{
    for (int family : {0, 1}) {
        Served &s = served(family, QStringLiteral("6.15"));
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        const RegisterDefinition clock = s.map.value(RegisterKeys::id(family, QStringLiteral("METER_TIME")));
        // Counter units (100 kWh) an hour at the present power.
        const double rate = value(s, "P_1S", false) * s.ratios.value("powerPrimary") / 100.0;
        const struct
        {
            QVector<quint16> set; // empty: as it runs from the start
            int wholeDays, priorDays;
            double lastDayHours; // of the day up to the clock
        } clocks[] = {{{}, 17, 30, 14.0}, {{3, 2023, 8, 2, 6, 0, 0}, 1, 31, 6.0}};
        double day = 0.0; // one whole day's energy
        for (const auto &c : clocks) {
            if (!c.set.isEmpty())
                QVERIFY(s.writeWords(clock.address, c.set));
            const QVector<quint16> t = s.words(clock.address, 7);
            QCOMPARE(t.size(), 7);
            const double drift = (t[4] * 3600.0 + t[5] * 60 + t[6]) / 3600.0 - c.lastDayHours;
            const double thisMonth = value(s, "TOU_CI_EP_IMP_TOTAL_1S", false);
            const double priorMonth = value(s, "TOU_PI_EP_IMP_TOTAL_1S", false);
            if (day == 0.0)
                day = priorMonth / c.priorDays;
            const double lastDay = thisMonth - c.wholeDays * day;
            const QString row = QStringLiteral("%1: clock %2-%3 %4:%5, a day %6, this month %7, prior month %8")
                                    .arg(family == 0 ? "VantrelX" : "VantrelM")
                                    .arg(t[2])
                                    .arg(t[3])
                                    .arg(t[4])
                                    .arg(t[5])
                                    .arg(day)
                                    .arg(thisMonth)
                                    .arg(priorMonth);
            QVERIFY2(day > 0.5 * 24 * rate && day < 24 * rate, qPrintable(row));
            QVERIFY2(std::fabs(priorMonth - c.priorDays * day) < 1e-3 * priorMonth, qPrintable(row));
            QVERIFY2(lastDay > 0.0 && lastDay < (c.lastDayHours + drift) * rate * 1.001, qPrintable(row));
        }
    }
}

QTEST_GUILESS_MAIN(TestSimulatorReadings)
#include "tst_simulator_readings.moc"
