#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <complex>
#include <memory>

namespace SimDayTrajectory {
class SimDay;
}

// The readings of a simulated meter by quantity name ("UA", "P", "THD_I1", "V1_HR_5",
// "EP_IMP", "U", "C1_IMP"), each as its register decodes it.
using SimReadings = QHash<QString, double>;

// The largest and smallest value a quantity reached over the day its Max/Min record
// holds, and when (seconds from the day's midnight).
struct SimExtreme
{
    double maximum = 0.0, minimum = 0.0;
    double maximumSecond = 0.0, minimumSecond = 0.0;
};

// What a simulated meter measures: the readings that stay while it runs at its operating
// point, and the counters (energies, charges, run time) that grow with its run time.
class SimNetwork
{
public:
    SimNetwork();
    virtual ~SimNetwork();
    virtual SimReadings instantaneous() const = 0;
    // primaryEnergy: the energies in the meter's primary energy reading mode, else in
    // its secondary mode; clock: the device clock, whose month the TOU months are.
    virtual SimReadings counters(double runTimeHours, bool primaryEnergy, const QDateTime &clock) const = 0;
    // The run time the meter reports when the simulator starts.
    virtual double startRunTimeHours() const = 0;
    // What the quantity's secondary value is multiplied by to give its primary value: for
    // the maxima and minima, which some firmware reports in the unit its real-time
    // reading mode selects; 1 for every other quantity.
    virtual double primaryRatio(const QString &quantity) const
    {
        Q_UNUSED(quantity)
        return 1.0;
    }
    // The readings at a moment of the simulator's run (ms from its start; before it, a
    // moment of the day): the day's, then the present ones; detailed as
    // SimThreePhasePoint::readingsOf.
    SimReadings readingsAt(qint64 runMs, bool detailed) const;
    // The demands at a moment of the run, the device clock then at `clock`: each the
    // sliding mean of its reading over the window of the last whole interval (minutes, on
    // the clock's whole intervals of the day; an invalid clock: of the run), nothing
    // counting from before clearedRunMs.
    SimReadings demandsAt(qint64 runMs, const QDateTime &clock, int windowMinutes, int intervalMinutes,
                          qint64 clearedRunMs) const;
    // Each maximum and minimum ("V1_MAX", "P_SUM_MIN") since the day's midnight or the last
    // max/min clear, and when it came.
    SimReadings extremes() const;
    QDateTime extremeTime(const QString &extreme) const;
    // Readings of a moment of the run (the demands as they change): the extremes they go
    // beyond take them, stamped with the clock; whether any did.
    bool observe(const SimReadings &readings, const QDateTime &clock);
    // A max/min clear: each maximum and minimum is the reading of the moment.
    void clearExtremes(const SimReadings &readings, const QDateTime &clock);

protected:
    // The extremes by the quantities they are of, in the meter's names ("V1", "UA").
    virtual QVector<QPair<QString, QString>> extremeQuantities() const = 0;
    // What each counter grows by in an hour at a moment of these readings, in the units
    // counters() works them out in ("EP", "EQA", "C1" ...).
    virtual SimReadings counterRates(const SimReadings &readings) const = 0;
    // Each counter as it stands after that many hours of run time, from 0 at run time 0:
    // the integral of its rate over the day's minutes and the present after them; the
    // days before the simulated one were like it, their evening from 14:00 at the
    // present load.
    SimReadings countedAt(double runTimeHours) const;
    const SimDayTrajectory::SimDay &day() const;
    bool hasDay() const { return bool(m_day); }
    void setDay(std::unique_ptr<SimDayTrajectory::SimDay> day) const;

private:
    struct Tracked
    {
        double maximum, minimum;
        QDateTime maximumTime, minimumTime;
    };
    // Each counter from the day's midnight up to the hour given from it (negative: the
    // days before).
    SimReadings countedSinceMidnight(double hours) const;

    // The day (SimDayTrajectory.h), worked out with the first readings.
    mutable std::unique_ptr<SimDayTrajectory::SimDay> m_day;
    // The counters at each of the day's whole minutes (00:00 to 14:00), their rates in
    // each minute and at the present operating point.
    mutable QVector<SimReadings> m_countedAtMinute, m_minuteRates;
    mutable SimReadings m_presentRates;
    mutable QHash<QString, Tracked> m_tracked; // by quantity
};

// A three-phase network at one moment: its primary phasors, phases A, B, C, its
// frequency, and the harmonic content of each voltage and current relative to the
// present one (1: the spectra the meter measures now).
struct SimThreePhaseState
{
    using Phasor = std::complex<double>;
    std::array<Phasor, 3> voltages, currents;
    double frequency = 50.0;
    std::array<double, 3> voltageDistortion{{1.0, 1.0, 1.0}}, currentDistortion{{1.0, 1.0, 1.0}};
};

// The three-phase network a simulated VantrelX or VantrelM meter measures: one operating
// point, a voltage and a current phasor per phase with their harmonic spectra, from
// which every reading is derived, so that the readings agree with each other as on a
// real meter (and so do its maxima and minima, each that of one moment of the day): averages are the means of their phases, line voltages the differences of
// the phase phasors, totals the sums of the phases, power factors the cosines of the
// phase angles, sequence components and unbalances those of the phasors, THD the root
// sum of the harmonic ratios, energies the integrals of the powers over the run time.
//
// The meter measures through a 400:100 PT and 100:5 CTs (neutral 50:5) and reports
// secondary values, which its reading pages multiply by the primary ratios: volts,
// amperes and kilowatts are secondary, angles in degrees counter-clockwise from V AN,
// unbalances and harmonic ratios in percent. In primary energy reading mode energies are
// primary and count in units of 100 kWh (kvarh, kVAh), which the pages show times 100;
// in secondary mode (and in independent wiring) they are secondary kWh.
class SimThreePhasePoint : public SimNetwork
{
public:
    using Phasor = std::complex<double>;

    SimThreePhasePoint();

    SimReadings instantaneous() const override;
    // The energies of a meter that has run at this point for the given hours (the TOU
    // months those of the clock), and the run time itself.
    SimReadings counters(double runTimeHours, bool primaryEnergy, const QDateTime &clock) const override;
    double startRunTimeHours() const override { return 4512.5; } // six months and five days
    double primaryRatio(const QString &quantity) const override;

    // The network as it is now.
    const SimThreePhaseState &present() const { return m_present; }
    // Every reading that follows from the network at one moment, as the meter reports it,
    // but the demands and extremes, which follow from the moments before; detailed: with
    // the harmonic spectra and the crest factors, which take longer to work out.
    static SimReadings readingsOf(const SimThreePhaseState &s, bool detailed);

    static constexpr double voltRatio = 4.0, currentRatio = 20.0, currentNRatio = 10.0;
    static constexpr double powerRatio = voltRatio * currentRatio;
    static constexpr int lastOrder = 63;

private:
    // Harmonic ratios in percent of the fundamental, orders 0 to lastOrder.
    using Spectrum = std::array<double, lastOrder + 1>;

    static Phasor power(const SimThreePhaseState &s, int phase); // primary kW + j kvar
    static Phasor neutralCurrent(const SimThreePhaseState &s);
    // The spectra of the network at that moment.
    static Spectrum voltageSpectrum(const SimThreePhaseState &s, int phase);
    static Spectrum currentSpectrum(const SimThreePhaseState &s, int phase);

    static void addVoltagesAndCurrents(SimReadings &r, const SimThreePhaseState &s);
    static void addPowers(SimReadings &r, const SimThreePhaseState &s);
    static void addSequenceAndAngles(SimReadings &r, const SimThreePhaseState &s);
    static void addDistortion(SimReadings &r, const QString &prefix, const Spectrum &h, bool voltage, bool detailed);
    static void addHarmonics(SimReadings &r, const SimThreePhaseState &s, bool detailed);
    static void addIndependentWiring(SimReadings &r, const SimThreePhaseState &s, bool detailed);
    QVector<QPair<QString, QString>> extremeQuantities() const override;
    SimReadings counterRates(const SimReadings &readings) const override;
    // scale: counter units per primary kWh
    void addEnergies(SimReadings &r, double hours, double scale) const;
    void addTouEnergies(SimReadings &r, double hours, double scale, const QDateTime &clock) const;
    void addTouDemands(SimReadings &r) const;

    SimThreePhaseState m_present;
};

// The DC charger a simulated OvriDC EV meter measures: one bus voltage and two output
// currents. Powers are voltage times current (at every moment of the day its maxima and
// minima come from too), sums the sums of the two outputs,
// energies and charges the integrals of the powers and currents over the run time. The meter's pages
// show what it reports, in volts, amperes, kilowatts, kWh and Ah.
class SimDirectCurrentPoint : public SimNetwork
{
public:
    // Every reading that follows from the bus voltage, the output currents and the ripple
    // factors of one moment, but the demands and extremes.
    static SimReadings readingsOf(double voltage, double current1, double current2, double rippleU, double rippleI1,
                                  double rippleI2);

    SimReadings instantaneous() const override;
    SimReadings counters(double runTimeHours, bool primaryEnergy, const QDateTime &clock) const override;
    double startRunTimeHours() const override { return 1520.0; }

protected:
    QVector<QPair<QString, QString>> extremeQuantities() const override;
    SimReadings counterRates(const SimReadings &readings) const override;

public:
    static constexpr double busVoltage = 398.6;
    static constexpr double output1Current = 15.2, output2Current = 14.6;
};
