#include "sim/SimOperatingPoint.h"

#include "sim/SimDayTrajectory.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Phasor = SimThreePhasePoint::Phasor;

const double pi = 3.14159265358979323846;
const char *const phaseLetters[3] = {"A", "B", "C"};

Phasor polar(double magnitude, double degrees) { return std::polar(magnitude, degrees * pi / 180.0); }

// The phasor's angle in degrees, 0 to 360, counter-clockwise.
double degrees(Phasor p)
{
    const double d = std::arg(p) * 180.0 / pi;
    return d < 0.0 ? d + 360.0 : d;
}

// The angle from one phasor to another, 0 to 360.
double angleBetween(Phasor from, Phasor to)
{
    const double d = degrees(to) - degrees(from);
    return d < 0.0 ? d + 360.0 : d;
}

// The symmetrical components of three phasors: zero, positive, negative sequence.
std::array<Phasor, 3> sequenceComponents(const std::array<Phasor, 3> &x)
{
    const Phasor a = polar(1.0, 120.0);
    return {(x[0] + x[1] + x[2]) / 3.0, (x[0] + a * x[1] + a * a * x[2]) / 3.0, (x[0] + a * a * x[1] + a * x[2]) / 3.0};
}

double mean3(double a, double b, double c) { return (a + b + c) / 3.0; }

// The phase of harmonic n relative to its fundamental: a fixed pattern, so the
// waveform (and its crest factor) stays the same from start to start.
double harmonicOffset(int n, bool voltage) { return std::fmod(n * (voltage ? 37.0 : 53.0) + 15.0, 360.0); }

// Crest factor of a waveform of the fundamental and the given harmonic ratios (percent)
// at their offsets: peak over rms, from one sampled cycle.
template <typename Spectrum>
double crestFactor(const Spectrum &ratios, bool voltage)
{
    const int samples = 2048;
    double peak = 0.0, squares = 0.0;
    for (int s = 0; s < samples; ++s) {
        const double t = 2.0 * pi * s / samples;
        double v = 100.0 * std::sin(t);
        for (int n = 2; n < int(ratios.size()); ++n)
            v += ratios[n] * std::sin(n * t + harmonicOffset(n, voltage) * pi / 180.0);
        peak = std::max(peak, std::fabs(v));
        squares += v * v;
    }
    return peak / std::sqrt(squares / samples);
}

// The demand window and interval the meter is commissioned with (minutes).
const int commissionedWindow = 15, commissionedInterval = 1;

} // namespace

SimNetwork::SimNetwork() = default;
SimNetwork::~SimNetwork() = default;

const SimDayTrajectory::SimDay &SimNetwork::day() const
{
    if (!m_day)
        instantaneous(); // works the day out with the first readings
    return *m_day;
}

namespace {

void addScaled(SimReadings &into, const SimReadings &x, double factor)
{
    for (auto it = x.cbegin(); it != x.cend(); ++it)
        into[it.key()] += factor * it.value();
}

} // namespace

void SimNetwork::setDay(std::unique_ptr<SimDayTrajectory::SimDay> day) const
{
    m_day = std::move(day);
    // Each minute counts at the rates of its reading (the one the data log records at
    // its start), so the counters rise between two records by the logged power.
    m_minuteRates.clear();
    m_countedAtMinute = {SimReadings()};
    for (const SimReadings &minute : m_day->minuteReadings()) {
        m_minuteRates << counterRates(minute);
        SimReadings next = m_countedAtMinute.last();
        addScaled(next, m_minuteRates.last(), 1.0 / 60.0);
        m_countedAtMinute << next;
    }
    m_presentRates = counterRates(m_day->presentReadings());
    const QDateTime midnight(QDate(2023, 7, 18), QTime(0, 0), Qt::UTC);
    const auto at = [&midnight](double second) { return midnight.addMSecs(qint64(std::floor(second) * 1000.0)); };
    m_tracked.clear();
    for (const auto &e : extremeQuantities()) {
        const SimExtreme x = m_day->extremes().value(e.second);
        m_tracked.insert(e.second, {x.maximum, x.minimum, at(x.maximumSecond), at(x.minimumSecond)});
    }
}

SimReadings SimNetwork::countedSinceMidnight(double hours) const
{
    day();
    const double dayHours = SimDayTrajectory::daySeconds / 3600.0;
    if (hours < 0.0) {
        // Whole days before, each the simulated day and its evening at the present load.
        const double days = std::ceil(-hours / 24.0);
        SimReadings r = countedSinceMidnight(hours + 24.0 * days);
        SimReadings wholeDay = m_countedAtMinute.last();
        addScaled(wholeDay, m_presentRates, 24.0 - dayHours);
        addScaled(r, wholeDay, -days);
        return r;
    }
    if (hours >= dayHours) {
        SimReadings r = m_countedAtMinute.last();
        addScaled(r, m_presentRates, hours - dayHours);
        return r;
    }
    const int minute = std::min(int(std::floor(hours * 60.0)), m_minuteRates.size() - 1);
    SimReadings r = m_countedAtMinute.at(minute);
    addScaled(r, m_minuteRates.at(minute), hours - minute / 60.0);
    return r;
}

SimReadings SimNetwork::countedAt(double runTimeHours) const
{
    const double runTimeAtMidnight = startRunTimeHours() - SimDayTrajectory::daySeconds / 3600.0;
    SimReadings r = countedSinceMidnight(runTimeHours - runTimeAtMidnight);
    addScaled(r, countedSinceMidnight(-runTimeAtMidnight), -1.0);
    return r;
}

SimReadings SimNetwork::readingsAt(qint64 runMs, bool detailed) const
{
    if (runMs >= 0)
        return instantaneous();
    return day().readingsAt(SimDayTrajectory::daySeconds + double(runMs) / 1000.0, detailed);
}

SimReadings SimNetwork::demandsAt(qint64 runMs, const QDateTime &clock, int windowMinutes, int intervalMinutes,
                                  qint64 clearedRunMs) const
{
    const double start = SimDayTrajectory::daySeconds / 60.0;
    const int interval = std::max(intervalMinutes, 1);
    // The last whole interval of the device clock, as a moment of the run.
    const double boundary = clock.isValid()
        ? start + double(runMs - qint64(clock.time().msecsSinceStartOfDay()) % (interval * 60000LL)) / 60000.0
        : std::floor((start + double(runMs) / 60000.0) / interval) * interval;
    const double cleared = clearedRunMs == std::numeric_limits<qint64>::min() ? -1.0e9
                                                                              : start + double(clearedRunMs) / 60000.0;
    return day().demandsAt(boundary, std::max(windowMinutes, interval), cleared);
}

SimReadings SimNetwork::extremes() const
{
    day();
    SimReadings r;
    for (const auto &e : extremeQuantities()) {
        const Tracked t = m_tracked.value(e.second);
        r.insert(e.first + QStringLiteral("_MAX"), t.maximum);
        r.insert(e.first + QStringLiteral("_MIN"), t.minimum);
    }
    return r;
}

QDateTime SimNetwork::extremeTime(const QString &extreme) const
{
    day();
    for (const auto &e : extremeQuantities()) {
        if (extreme == e.first + QStringLiteral("_MAX"))
            return m_tracked.value(e.second).maximumTime;
        if (extreme == e.first + QStringLiteral("_MIN"))
            return m_tracked.value(e.second).minimumTime;
    }
    return QDateTime();
}

bool SimNetwork::observe(const SimReadings &readings, const QDateTime &clock)
{
    day();
    bool changed = false;
    for (auto it = m_tracked.begin(); it != m_tracked.end(); ++it) {
        const auto reading = readings.constFind(it.key());
        if (reading == readings.cend())
            continue;
        if (reading.value() > it->maximum) {
            it->maximum = reading.value();
            it->maximumTime = clock;
            changed = true;
        }
        if (reading.value() < it->minimum) {
            it->minimum = reading.value();
            it->minimumTime = clock;
            changed = true;
        }
    }
    return changed;
}

void SimNetwork::clearExtremes(const SimReadings &readings, const QDateTime &clock)
{
    day();
    for (auto it = m_tracked.begin(); it != m_tracked.end(); ++it) {
        const double v = readings.value(it.key());
        *it = Tracked{v, v, clock, clock};
    }
}

SimThreePhasePoint::SimThreePhasePoint()
{
    // A 400 V network at 50 Hz, phase B somewhat low and phase C somewhat high (1.2 %
    // voltage unbalance), feeding an inductive load of about 52 kW at power factors
    // 0.95, 0.96 and 0.97 (2.4 % current unbalance).
    m_present.voltages = {polar(230.0, 0.0), polar(224.0, -120.4), polar(235.4, 119.6)};
    const double magnitudes[3] = {80.0, 79.6, 81.6};
    const double powerFactors[3] = {0.95, 0.96, 0.97};
    for (int k = 0; k < 3; ++k)
        m_present.currents[k] = polar(magnitudes[k],
                                      degrees(m_present.voltages[k]) - std::acos(powerFactors[k]) * 180.0 / pi);
}

SimThreePhasePoint::Phasor SimThreePhasePoint::power(const SimThreePhaseState &s, int phase)
{
    return s.voltages[phase] * std::conj(s.currents[phase]) / 1000.0;
}

SimThreePhasePoint::Phasor SimThreePhasePoint::neutralCurrent(const SimThreePhaseState &s)
{
    return s.currents[0] + s.currents[1] + s.currents[2];
}

// A supply voltage with the odd harmonics of the loads on the network, below 2.5 % THD.
SimThreePhasePoint::Spectrum SimThreePhasePoint::voltageSpectrum(const SimThreePhaseState &state, int phase)
{
    Spectrum s{};
    const double odd[][2] = {{3, 0.8},  {5, 1.6},   {7, 1.0},   {9, 0.3},  {11, 0.5},  {13, 0.35}, {15, 0.1},
                             {17, 0.2}, {19, 0.15}, {21, 0.05}, {23, 0.1}, {25, 0.08}, {29, 0.05}, {31, 0.04}};
    const double even[][2] = {{2, 0.1}, {4, 0.06}, {6, 0.03}, {8, 0.02}};
    const double scale[3] = {1.0, 1.08, 0.93};
    for (const auto &h : odd)
        s[int(h[0])] = h[1] * scale[phase] * state.voltageDistortion[phase];
    for (const auto &h : even)
        s[int(h[0])] = h[1] * state.voltageDistortion[phase];
    return s;
}

// The current of rectifier loads: mostly the 5th and 7th, 3rd and 11th harmonic.
SimThreePhasePoint::Spectrum SimThreePhasePoint::currentSpectrum(const SimThreePhaseState &state, int phase)
{
    Spectrum s{};
    const double odd[][2] = {{3, 3.2},  {5, 5.8},  {7, 3.4},  {9, 1.0},  {11, 1.8},  {13, 1.1},  {15, 0.3},
                             {17, 0.6}, {19, 0.5}, {21, 0.1}, {23, 0.3}, {25, 0.25}, {29, 0.12}, {31, 0.1}};
    const double even[][2] = {{2, 0.4}, {4, 0.2}, {6, 0.08}, {8, 0.05}};
    const double scale[3] = {1.0, 0.94, 1.05};
    for (const auto &h : odd)
        s[int(h[0])] = h[1] * scale[phase] * state.currentDistortion[phase];
    for (const auto &h : even)
        s[int(h[0])] = h[1] * state.currentDistortion[phase];
    return s;
}

SimReadings SimThreePhasePoint::readingsOf(const SimThreePhaseState &s, bool detailed)
{
    SimReadings r;
    addVoltagesAndCurrents(r, s);
    addPowers(r, s);
    addSequenceAndAngles(r, s);
    addHarmonics(r, s, detailed);
    addIndependentWiring(r, s, detailed);
    return r;
}

// The readings of the moment, the demands as the commissioned window had them when the
// simulator started, and the extremes of the day.
SimReadings SimThreePhasePoint::instantaneous() const
{
    SimReadings r = readingsOf(m_present, true);
    if (!hasDay())
        setDay(SimDayTrajectory::threePhase(m_present, r));
    const SimReadings more[] = {
        demandsAt(0, QDateTime(), commissionedWindow, commissionedInterval, std::numeric_limits<qint64>::min()),
        extremes()};
    for (const SimReadings &m : more) {
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            r.insert(it.key(), it.value());
    }
    addTouDemands(r);
    return r;
}

SimReadings SimThreePhasePoint::counters(double runTimeHours, bool primaryEnergy, const QDateTime &clock) const
{
    SimReadings r;
    r.insert(QStringLiteral("DEVICE_RUNTIME"), runTimeHours);
    const double scale = primaryEnergy ? 1.0 / 100.0 : 1.0 / powerRatio;
    addEnergies(r, runTimeHours, scale);
    addTouEnergies(r, runTimeHours, scale, clock);
    return r;
}

void SimThreePhasePoint::addVoltagesAndCurrents(SimReadings &r, const SimThreePhaseState &s)
{
    r.insert(QStringLiteral("FREQ"), s.frequency);
    const char *const lines[3] = {"AB", "BC", "CA"};
    double phaseSum = 0.0, lineSum = 0.0, currentSum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double phase = std::abs(s.voltages[k]) / voltRatio;
        const double line = std::abs(s.voltages[k] - s.voltages[(k + 1) % 3]) / voltRatio;
        const double current = std::abs(s.currents[k]) / currentRatio;
        r.insert(QStringLiteral("U") + QLatin1String(phaseLetters[k]), phase);
        r.insert(QStringLiteral("U") + QLatin1String(lines[k]), line);
        r.insert(QStringLiteral("I") + QLatin1String(phaseLetters[k]), current);
        phaseSum += phase;
        lineSum += line;
        currentSum += current;
    }
    r.insert(QStringLiteral("UAVG"), phaseSum / 3.0);
    r.insert(QStringLiteral("ULAVG"), lineSum / 3.0);
    r.insert(QStringLiteral("IAVG"), currentSum / 3.0);
    r.insert(QStringLiteral("ITOTAL"), currentSum);
    // The neutral carries the phasor sum of the phase currents, measured through its
    // own CT and calculated from the phases alike.
    const double neutral = std::abs(neutralCurrent(s)) / currentNRatio;
    for (const char *name : {"IN", "IN_CALC", "IN_MEAS"})
        r.insert(QLatin1String(name), neutral);
    const auto v = sequenceComponents(s.voltages), i = sequenceComponents(s.currents);
    r.insert(QStringLiteral("UNBAL_U"), std::abs(v[2]) / std::abs(v[1]) * 100.0);
    r.insert(QStringLiteral("UNBAL_I"), std::abs(i[2]) / std::abs(i[1]) * 100.0);
}

void SimThreePhasePoint::addPowers(SimReadings &r, const SimThreePhaseState &state)
{
    double p = 0.0, q = 0.0, s = 0.0;
    for (int k = 0; k < 3; ++k) {
        const Phasor sk = power(state, k) / powerRatio;
        const QLatin1String letter(phaseLetters[k]);
        r.insert(QStringLiteral("P") + letter, sk.real());
        r.insert(QStringLiteral("Q") + letter, sk.imag());
        r.insert(QStringLiteral("S") + letter, std::abs(sk));
        r.insert(QStringLiteral("PF") + letter, sk.real() / std::abs(sk));
        p += sk.real();
        q += sk.imag();
        s += std::abs(sk);
    }
    r.insert(QStringLiteral("P"), p);
    r.insert(QStringLiteral("Q"), q);
    r.insert(QStringLiteral("S"), s);
    r.insert(QStringLiteral("PF"), p / s);
    r.insert(QStringLiteral("LOAD_TYPE"), double('L')); // reactive power drawn: inductive
}

void SimThreePhasePoint::addSequenceAndAngles(SimReadings &r, const SimThreePhaseState &state)
{
    const auto &voltage = state.voltages;
    const auto &current = state.currents;
    const auto v = sequenceComponents(voltage), i = sequenceComponents(current);
    const char *const sequences[3] = {"ZERO", "POS", "NEG"};
    for (int s = 0; s < 3; ++s) {
        const QString voltageKey = QStringLiteral("SEQ_%1_UA_").arg(QLatin1String(sequences[s]));
        const QString currentKey = QStringLiteral("SEQ_%1_IA_").arg(QLatin1String(sequences[s]));
        r.insert(voltageKey + QLatin1Char('R'), v[s].real() / voltRatio);
        r.insert(voltageKey + QLatin1Char('I'), v[s].imag() / voltRatio);
        r.insert(currentKey + QLatin1Char('R'), i[s].real() / currentRatio);
        r.insert(currentKey + QLatin1Char('I'), i[s].imag() / currentRatio);
    }
    const Phasor va = voltage[0], vab = voltage[0] - voltage[1], vbc = voltage[1] - voltage[2];
    r.insert(QStringLiteral("PA_AN_V_BN"), angleBetween(va, voltage[1]));
    r.insert(QStringLiteral("PA_AN_V_CN"), angleBetween(va, voltage[2]));
    r.insert(QStringLiteral("PA_AB_V_BC"), angleBetween(vab, vbc));
    for (int k = 0; k < 3; ++k) {
        r.insert(QStringLiteral("PA_AN_I_") + QLatin1String(phaseLetters[k]), angleBetween(va, current[k]));
        r.insert(QStringLiteral("PA_AB_I_") + QLatin1String(phaseLetters[k]), angleBetween(vab, current[k]));
    }
}

// THD, odd and even THD of one channel from its harmonic ratios; the THFF (and, in
// detail, the crest factor) of a voltage, the K factor of a current.
void SimThreePhasePoint::addDistortion(SimReadings &r, const QString &prefix, const Spectrum &h, bool voltage,
                                       bool detailed)
{
    double all = 0.0, odd = 0.0, even = 0.0, weighted = 0.0, kSum = 100.0 * 100.0;
    for (int n = 2; n <= lastOrder; ++n) {
        const double square = h[n] * h[n];
        all += square;
        (n % 2 ? odd : even) += square;
        // Telephone interference weighs a harmonic by its frequency, up to 1 kHz.
        const double weight = std::min(n * 50.0 / 1000.0, 1.0);
        weighted += weight * weight * square;
        kSum += double(n) * n * square;
    }
    r.insert(prefix, std::sqrt(all));
    r.insert(prefix + QStringLiteral("_ODD"), std::sqrt(odd));
    r.insert(prefix + QStringLiteral("_EVEN"), std::sqrt(even));
    if (voltage) {
        if (detailed)
            r.insert(prefix + QStringLiteral("_FACT"), crestFactor(h, true));
        r.insert(prefix + QStringLiteral("_THFF"), std::sqrt(weighted));
    } else {
        r.insert(prefix + QStringLiteral("_K"), kSum / (100.0 * 100.0 + all));
    }
}

// Harmonic ratios (percent of the fundamental), amplitudes (volts and amperes of the
// fundamental's share of the rms value) and angles (harmonic n of a phase turns n times
// as far as its fundamental) of orders 2 to 63, in detail, with the THD they give.
void SimThreePhasePoint::addHarmonics(SimReadings &r, const SimThreePhaseState &s, bool detailed)
{
    for (int k = 0; k < 3; ++k) {
        for (bool voltage : {true, false}) {
            const Spectrum h = voltage ? voltageSpectrum(s, k) : currentSpectrum(s, k);
            const QString channel = QLatin1Char(voltage ? 'V' : 'I') + QString::number(k + 1);
            addDistortion(r, QStringLiteral("THD_") + channel, h, voltage, detailed);
            if (!detailed)
                continue;
            const Phasor rms = voltage ? s.voltages[k] / voltRatio : s.currents[k] / currentRatio;
            double squares = 0.0;
            for (int n = 2; n <= lastOrder; ++n)
                squares += h[n] * h[n] / 1.0e4;
            const double fundamental = std::abs(rms) / std::sqrt(1.0 + squares);
            for (int n = 2; n <= lastOrder; ++n) {
                r.insert(channel + QStringLiteral("_HR_%1").arg(n), h[n]);
                r.insert(channel + QStringLiteral("_H_AMP_%1").arg(n), fundamental * h[n] / 100.0);
                const double angle = std::fmod(n * degrees(rms) + harmonicOffset(n, voltage), 360.0);
                r.insert(channel + QStringLiteral("_H_ANG_%1").arg(n), h[n] > 0.0 ? angle : 0.0);
            }
        }
    }
    r.insert(QStringLiteral("THD_VAVG"), mean3(r.value("THD_V1"), r.value("THD_V2"), r.value("THD_V3")));
    r.insert(QStringLiteral("THD_IAVG"), mean3(r.value("THD_I1"), r.value("THD_I2"), r.value("THD_I3")));
}

namespace {

// How the primary value of a quantity follows from the secondary one the meter measures.
enum class Ratio { None, Volt, Current, CurrentN, Power };

// A maximum and minimum since the last clear: the quantity (as its maximum and minimum
// are named), the reading it is the extreme of and its primary ratio.
struct Extreme
{
    const char *name;
    const char *quantity;
    Ratio ratio;
};
// Each takes the extremes of its reading over the day (SimDayTrajectory.cpp).
const Extreme extremes[] = {
    {"V1", "UA", Ratio::Volt},
    {"V2", "UB", Ratio::Volt},
    {"V3", "UC", Ratio::Volt},
    {"V12", "UAB", Ratio::Volt},
    {"V23", "UBC", Ratio::Volt},
    {"V31", "UCA", Ratio::Volt},
    {"I1", "IA", Ratio::Current},
    {"I2", "IB", Ratio::Current},
    {"I3", "IC", Ratio::Current},
    {"P", "P", Ratio::Power},
    {"Q", "Q", Ratio::Power},
    {"S", "S", Ratio::Power},
    {"PF", "PF", Ratio::None},
    {"FREQ", "FREQ", Ratio::None},
    {"P_DMD", "P_DMD", Ratio::Power},
    {"Q_DMD", "Q_DMD", Ratio::Power},
    {"S_DMD", "S_DMD", Ratio::Power},
    {"UV", "UNBAL_U", Ratio::None},
    {"UI", "UNBAL_I", Ratio::None},
    {"THD_V1", "THD_V1", Ratio::None},
    {"THD_V2", "THD_V2", Ratio::None},
    {"THD_V3", "THD_V3", Ratio::None},
    {"THD_I1", "THD_I1", Ratio::None},
    {"THD_I2", "THD_I2", Ratio::None},
    {"THD_I3", "THD_I3", Ratio::None},
    {"IA_DMD", "IA_DMD", Ratio::Current},
    {"IB_DMD", "IB_DMD", Ratio::Current},
    {"IC_DMD", "IC_DMD", Ratio::Current},
    // The input channels of independent wiring and their summation 2.
    {"IIC_IN", "IN", Ratio::CurrentN},
    {"IIC_THD_IN", "IIC_THD_IN", Ratio::None},
    {"IIC_I_SUM2", "IIC_IAVG_SUM2", Ratio::Current},
    {"IIC_IN_DMD", "IN_DMD", Ratio::CurrentN},
    {"IIC_PA", "PA", Ratio::Power},
    {"IIC_PB", "PB", Ratio::Power},
    {"IIC_PC", "PC", Ratio::Power},
    {"IIC_QA", "QA", Ratio::Power},
    {"IIC_QB", "QB", Ratio::Power},
    {"IIC_QC", "QC", Ratio::Power},
    {"IIC_SA", "SA", Ratio::Power},
    {"IIC_SB", "SB", Ratio::Power},
    {"IIC_SC", "SC", Ratio::Power},
    {"IIC_PFA", "PFA", Ratio::None},
    {"IIC_PFB", "PFB", Ratio::None},
    {"IIC_PFC", "PFC", Ratio::None},
    {"IIC_PFN", "IIC_PFN", Ratio::None},
    {"IIC_PN", "IIC_PN", Ratio::Power},
    {"IIC_QN", "IIC_QN", Ratio::Power},
    {"IIC_SN", "IIC_SN", Ratio::Power},
    {"IIC_P_SUM2", "IIC_P_SUM2", Ratio::Power},
    {"IIC_Q_SUM2", "IIC_Q_SUM2", Ratio::Power},
    {"IIC_S_SUM2", "IIC_S_SUM2", Ratio::Power},
    {"IIC_PF_SUM2", "IIC_PF_SUM2", Ratio::None},
    {"IIC_PA_DMD", "IIC_PA_DMD", Ratio::Power},
    {"IIC_PB_DMD", "IIC_PB_DMD", Ratio::Power},
    {"IIC_PC_DMD", "IIC_PC_DMD", Ratio::Power},
    {"IIC_QA_DMD", "IIC_QA_DMD", Ratio::Power},
    {"IIC_QB_DMD", "IIC_QB_DMD", Ratio::Power},
    {"IIC_QC_DMD", "IIC_QC_DMD", Ratio::Power},
    {"IIC_SA_DMD", "IIC_SA_DMD", Ratio::Power},
    {"IIC_SB_DMD", "IIC_SB_DMD", Ratio::Power},
    {"IIC_SC_DMD", "IIC_SC_DMD", Ratio::Power},
    {"IIC_PN_DMD", "IIC_PN_DMD", Ratio::Power},
    {"IIC_QN_DMD", "IIC_QN_DMD", Ratio::Power},
    {"IIC_SN_DMD", "IIC_SN_DMD", Ratio::Power},
    {"IIC_P_DMD_SUM2", "IIC_P_DMD_SUM2", Ratio::Power},
    {"IIC_Q_DMD_SUM2", "IIC_Q_DMD_SUM2", Ratio::Power},
    {"IIC_S_DMD_SUM2", "IIC_S_DMD_SUM2", Ratio::Power},
};

} // namespace

QVector<QPair<QString, QString>> SimThreePhasePoint::extremeQuantities() const
{
    QVector<QPair<QString, QString>> pairs;
    for (const Extreme &e : ::extremes)
        pairs.append({QLatin1String(e.name), QLatin1String(e.quantity)});
    return pairs;
}

double SimThreePhasePoint::primaryRatio(const QString &quantity) const
{
    for (const Extreme &e : ::extremes) {
        if (quantity == QLatin1String(e.name) + QStringLiteral("_MAX")
            || quantity == QLatin1String(e.name) + QStringLiteral("_MIN")) {
            switch (e.ratio) {
            case Ratio::Volt:
                return voltRatio;
            case Ratio::Current:
                return currentRatio;
            case Ratio::CurrentN:
                return currentNRatio;
            case Ratio::Power:
                return powerRatio;
            case Ratio::None:
                break;
            }
        }
    }
    return 1.0;
}

// Independent wiring: input channels 1 to 3 measure the phase currents against Va, Vb
// and Vc, channel 4 the neutral current against no voltage (so it has no power);
// summation 2 adds channels 1 and 2. Its readings are secondary.
void SimThreePhasePoint::addIndependentWiring(SimReadings &r, const SimThreePhaseState &state, bool detailed)
{
    const QString iic = QStringLiteral("IIC_");
    r.insert(iic + QStringLiteral("IN"), r.value("IN"));
    r.insert(iic + QStringLiteral("IN_ANGLE"), angleBetween(state.voltages[0], neutralCurrent(state)));
    for (const char *name : {"PN", "QN", "SN"})
        r.insert(iic + QLatin1String(name), 0.0);
    r.insert(iic + QStringLiteral("PFN"), 1.0);
    r.insert(iic + QStringLiteral("LOAD_TYPE_N"), double('R'));
    for (int k = 0; k < 3; ++k)
        r.insert(iic + QStringLiteral("LOAD_TYPE_") + QLatin1String(phaseLetters[k]), double('L'));
    const double p = r.value("PA") + r.value("PB"), q = r.value("QA") + r.value("QB");
    const double s = r.value("SA") + r.value("SB");
    r.insert(iic + QStringLiteral("IAVG_SUM2"), (r.value("IA") + r.value("IB")) / 2.0);
    r.insert(iic + QStringLiteral("P_SUM2"), p);
    r.insert(iic + QStringLiteral("Q_SUM2"), q);
    r.insert(iic + QStringLiteral("S_SUM2"), s);
    r.insert(iic + QStringLiteral("PF_SUM2"), p / s);
    r.insert(iic + QStringLiteral("LOAD_TYPE_SUM2"), double('L'));
    for (const char *part : {"", "_ODD", "_EVEN", "_K"})
        r.insert(iic + QStringLiteral("THD_IN") + QLatin1String(part),
                 r.value(QStringLiteral("THD_I1") + QLatin1String(part)));
    if (!detailed)
        return;
    // The neutral's harmonics read like phase A's, in proportion to its current.
    const double neutralScale = r.value("IN") / r.value("IA");
    for (int n = 2; n <= lastOrder; ++n) {
        const QString order = QString::number(n);
        r.insert(iic + QStringLiteral("IN_HR_") + order, r.value(QStringLiteral("I1_HR_") + order));
        r.insert(iic + QStringLiteral("IN_H_AMP_") + order,
                 neutralScale * r.value(QStringLiteral("I1_H_AMP_") + order));
        r.insert(iic + QStringLiteral("IN_H_ANG_") + order, r.value(QStringLiteral("I1_H_ANG_") + order));
    }
}

// Energy counters: the load draws active and reactive power (the first quadrant), so
// every import grows and every export stays 0.
void SimThreePhasePoint::addEnergies(SimReadings &r, double hours, double scale) const
{
    const auto put = [&r](const QString &name, double import) {
        const QString base = name.left(name.size() - 4); // "EP", "EPA", "EQ" ... without "_IMP"
        r.insert(name, import);
        r.insert(base + QStringLiteral("_EXP"), 0.0);
        r.insert(base + QStringLiteral("_TOTAL"), import);
        r.insert(base + QStringLiteral("_NET"), import);
        r.insert(base + QStringLiteral("_Q1"), import);
        for (const char *quadrant : {"_Q2", "_Q3", "_Q4"})
            r.insert(base + QLatin1String(quadrant), 0.0);
    };
    const SimReadings counted = countedAt(hours);
    const auto energy = [&counted, scale](const QString &name) { return counted.value(name) * scale; };
    for (int k = 0; k < 3; ++k) {
        const QLatin1String letter(phaseLetters[k]);
        for (const char *kind : {"EP", "EQ", "ES"})
            put(QLatin1String(kind) + letter + QStringLiteral("_IMP"), energy(QLatin1String(kind) + letter));
        r.insert(QStringLiteral("ES") + letter, energy(QStringLiteral("ES") + letter));
    }
    for (const char *kind : {"EP", "EQ", "ES"})
        put(QLatin1String(kind) + QStringLiteral("_IMP"), energy(QLatin1String(kind)));
    // Dual source: the meter counted 92 % of its energies on the grid, the rest on the
    // generator.
    const char *const totals[3] = {"EP", "EQ", "ES"};
    for (int n = 0; n < 3; ++n) {
        r.insert(QStringLiteral("GRID_ENERGY%1").arg(n + 1), 0.92 * energy(QLatin1String(totals[n])));
        r.insert(QStringLiteral("GEN_ENERGY%1").arg(n + 1), 0.08 * energy(QLatin1String(totals[n])));
    }
    // Independent wiring: channel 4 has no power, summation 2 is channels 1 and 2.
    for (const char *name : {"EPN_IMP", "EQN_IMP", "ESN_IMP"})
        put(QStringLiteral("IIC_") + QLatin1String(name), 0.0);
    for (const char *name : {"IIC_EP", "IIC_EQ", "IIC_ES"}) {
        const QString k = QLatin1String(name);
        const double import = energy(k);
        for (const char *part : {"_IMP_SUM2", "_TOTAL_SUM2", "_NET_SUM2", "_Q1_SUM2"})
            r.insert(k + QLatin1String(part), import);
        for (const char *part : {"_EXP_SUM2", "_Q2_SUM2", "_Q3_SUM2", "_Q4_SUM2"})
            r.insert(k + QLatin1String(part), 0.0);
    }
}

// Primary kWh, kvarh and kVAh an hour, from the secondary powers of the moment; the
// apparent energy of summation 2 from the phasor sum of channels 1 and 2.
SimReadings SimThreePhasePoint::counterRates(const SimReadings &readings) const
{
    SimReadings rates;
    for (const char *kind : {"P", "Q", "S"}) {
        const QString k = QLatin1String(kind);
        rates.insert(QLatin1Char('E') + k, readings.value(k) * powerRatio);
        for (const char *phase : phaseLetters)
            rates.insert(QLatin1Char('E') + k + QLatin1String(phase),
                         readings.value(k + QLatin1String(phase)) * powerRatio);
    }
    const double p2 = readings.value(QStringLiteral("PA")) + readings.value(QStringLiteral("PB"));
    const double q2 = readings.value(QStringLiteral("QA")) + readings.value(QStringLiteral("QB"));
    rates.insert(QStringLiteral("IIC_EP"), p2 * powerRatio);
    rates.insert(QStringLiteral("IIC_EQ"), q2 * powerRatio);
    rates.insert(QStringLiteral("IIC_ES"), std::hypot(p2, q2) * powerRatio);
    return rates;
}

namespace {

// The shares of the TOU tariffs in the energy and their demands relative to the
// present one, in the order of the tariff keys; the total is the whole energy and the
// largest demand.
struct Tariff
{
    const char *name;
    double energyShare;
    double demandFactor;
};
const Tariff tariffs[] = {
    {"SHARP", 0.10, 1.06}, {"PEAK", 0.30, 1.08}, {"VALLEY", 0.25, 0.91}, {"NORMAL", 0.35, 1.02}, {"TOTAL", 1.0, 1.08}};
} // namespace

// TOU energies: the current month's accumulated counters are the whole energies split
// by tariff, its incremental ones what the month of the device clock has added so far;
// the prior month's are the counters at its end and what it added in full (none before
// the run time).
void SimThreePhasePoint::addTouEnergies(SimReadings &r, double hours, double scale, const QDateTime &clock) const
{
    const QDate month = clock.isValid() ? QDate(clock.date().year(), clock.date().month(), 1) : QDate();
    const QDateTime monthStart = QDateTime(month, QTime(0, 0), clock.timeSpec());
    const double intoMonth = month.isValid() ? double(monthStart.secsTo(clock)) / 3600.0 : 0.0;
    const double thisMonth = std::max(0.0, std::min(hours, intoMonth));
    const double priorMonth = std::min(hours - thisMonth, 24.0 * month.addMonths(-1).daysInMonth());
    SimReadings now, atMonthStart, priorStart;
    addEnergies(now, hours, scale);
    addEnergies(atMonthStart, hours - thisMonth, scale);
    addEnergies(priorStart, hours - thisMonth - priorMonth, scale);
    const char *const quantities[][2] = {
        {"EP_IMP", "EP_IMP"}, {"EP_EXP", "EP_EXP"}, {"EQ_IMP", "EQ_IMP"}, {"EQ_EXP", "EQ_EXP"}, {"ES", "ES_IMP"}};
    for (const Tariff &t : tariffs) {
        for (const auto &q : quantities) {
            const QString key = QLatin1String(q[0]) + QLatin1Char('_') + QLatin1String(t.name);
            const QLatin1String counter(q[1]);
            r.insert(QStringLiteral("TOU_CA_") + key, t.energyShare * now.value(counter));
            r.insert(QStringLiteral("TOU_CI_") + key,
                     t.energyShare * (now.value(counter) - atMonthStart.value(counter)));
            r.insert(QStringLiteral("TOU_PA_") + key, t.energyShare * atMonthStart.value(counter));
            r.insert(QStringLiteral("TOU_PI_") + key,
                     t.energyShare * (atMonthStart.value(counter) - priorStart.value(counter)));
        }
    }
}

// The largest demands of each tariff in the current and the prior month.
void SimThreePhasePoint::addTouDemands(SimReadings &r) const
{
    const char *const quantities[][2] = {{"EP_IMP", "P_DMD"}, {"EP_EXP", ""},   {"EQ_IMP", "Q_DMD"}, {"EQ_EXP", ""},
                                         {"ES", "S_DMD"},     {"IA", "IA_DMD"}, {"IB", "IB_DMD"},    {"IC", "IC_DMD"}};
    for (const Tariff &t : tariffs) {
        for (const auto &q : quantities) {
            const QString key = QLatin1String(q[0]) + QLatin1Char('_') + QLatin1String(t.name) + QStringLiteral("_DMD");
            const double demand = *q[1] ? t.demandFactor * r.value(QLatin1String(q[1])) : 0.0;
            r.insert(QStringLiteral("TOU_C_") + key, demand);
            r.insert(QStringLiteral("TOU_P_") + key, 0.97 * demand);
        }
    }
}

namespace {

// The readings whose maximum and minimum the meter records, as they are named.
const char *const extremeNames[] = {"U",     "I1",    "I2",     "I_SUM",  "P1",        "P2",     "P_SUM",  "RF_U",
                                    "RF_I1", "RF_I2", "DMD_I1", "DMD_I2", "DMD_I_SUM", "DMD_P1", "DMD_P2", "DMD_P_SUM"};

} // namespace

QVector<QPair<QString, QString>> SimDirectCurrentPoint::extremeQuantities() const
{
    QVector<QPair<QString, QString>> pairs;
    for (const char *name : extremeNames)
        pairs.append({QLatin1String(name), QLatin1String(name)});
    return pairs;
}

SimReadings SimDirectCurrentPoint::readingsOf(double voltage, double current1, double current2, double rippleU,
                                              double rippleI1, double rippleI2)
{
    SimReadings r;
    const double p1 = voltage * current1 / 1000.0, p2 = voltage * current2 / 1000.0;
    r.insert(QStringLiteral("U"), voltage);
    r.insert(QStringLiteral("I1"), current1);
    r.insert(QStringLiteral("I2"), current2);
    r.insert(QStringLiteral("I_SUM"), current1 + current2);
    r.insert(QStringLiteral("P1"), p1);
    r.insert(QStringLiteral("P2"), p2);
    r.insert(QStringLiteral("P_SUM"), p1 + p2);
    r.insert(QStringLiteral("RF_U"), rippleU);
    r.insert(QStringLiteral("RF_I1"), rippleI1);
    r.insert(QStringLiteral("RF_I2"), rippleI2);
    return r;
}

SimReadings SimDirectCurrentPoint::instantaneous() const
{
    // Ripple factors of a charger's rectified output: the voltage well smoothed, the
    // currents less so.
    SimReadings r = readingsOf(busVoltage, output1Current, output2Current, 0.4, 1.2, 1.3);
    if (!hasDay())
        setDay(SimDayTrajectory::directCurrent(r));
    const SimReadings more[] = {
        demandsAt(0, QDateTime(), commissionedWindow, commissionedInterval, std::numeric_limits<qint64>::min()),
        extremes()};
    for (const SimReadings &m : more) {
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            r.insert(it.key(), it.value());
    }
    return r;
}

// kWh and Ah an hour: each output's power and current, and their sums.
SimReadings SimDirectCurrentPoint::counterRates(const SimReadings &readings) const
{
    const char *const pairs[][2] = {{"E1", "P1"}, {"E2", "P2"}, {"E_SUM", "P_SUM"},
                                    {"C1", "I1"}, {"C2", "I2"}, {"C_SUM", "I_SUM"}};
    SimReadings rates;
    for (const auto &p : pairs)
        rates.insert(QLatin1String(p[0]), readings.value(QLatin1String(p[1])));
    return rates;
}

// Energies (kWh) and charges (Ah) of a charger over its run time, all imported.
// Its transformer ratios are 1: the energies read alike in either reading mode.
SimReadings SimDirectCurrentPoint::counters(double runTimeHours, bool /*primaryEnergy*/, const QDateTime &) const
{
    SimReadings r;
    r.insert(QStringLiteral("DEVICE_RUNTIME"), std::floor(runTimeHours));
    const SimReadings counted = countedAt(runTimeHours);
    const char *const channels[3] = {"1", "2", "_SUM"};
    for (int c = 0; c < 3; ++c) {
        for (int kind = 0; kind < 2; ++kind) {
            const QString base = QLatin1Char(kind == 0 ? 'E' : 'C') + QLatin1String(channels[c]);
            const double import = counted.value(base);
            r.insert(base + QStringLiteral("_IMP"), import);
            r.insert(base + QStringLiteral("_EXP"), 0.0);
            r.insert(base + QStringLiteral("_NET"), import);
            r.insert(base + QStringLiteral("_TOTAL"), import);
        }
    }
    return r;
}
