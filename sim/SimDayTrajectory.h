#pragma once

#include "sim/SimOperatingPoint.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <array>
#include <complex>
#include <memory>

// By reading name ("UA", "P", "P_DMD", "IIC_P_SUM2", "U"), as SimReadings names it.
using SimDayExtremes = QHash<QString, SimExtreme>;

// One day of a simulated meter's operating point, 2023-07-18 from midnight up to the
// device clock's start at 14:00, where it meets the present operating point: each
// reading follows from the voltages and currents of the moment as the present ones do
// (P = U x I on a DC bus; phase powers, line voltages, totals and unbalances from the
// phasors of a three-phase network), and each extreme is one such moment's value.
// Sampled every minute and at each moment the Alarm Log names; the demands are the
// sliding means of the meter's demand window.
namespace SimDayTrajectory {

using Phasor = std::complex<double>;

const double daySeconds = 14 * 3600.0; // the device clock starts at 14:00

// A demand and the reading it is the sliding mean of ("P_DMD", "P").
struct Demand
{
    const char *demand;
    const char *reading;
};

// The day of one meter: its readings at any moment, the one-minute readings a demand is
// the mean of, and the extremes of the day.
class SimDay
{
public:
    virtual ~SimDay() = default;
    // The readings at a second from the day's midnight (up to daySeconds, where the day
    // meets the present); detailed as SimThreePhasePoint::readingsOf.
    virtual SimReadings readingsAt(double second, bool detailed) const = 0;
    // Each demand at a demand-interval boundary (minutes from the day's midnight, beyond
    // the day's end while the simulator runs): the mean of its reading over the window
    // before it, nothing counting from before clearedMinute.
    SimReadings demandsAt(double boundaryMinute, int windowMinutes, double clearedMinute) const;
    const SimDayExtremes &extremes() const { return m_extremes; }
    // The readings of each minute, 00:00 to 13:59, and the present ones at the day's end.
    const QVector<SimReadings> &minuteReadings() const { return m_minutes; }
    const SimReadings &presentReadings() const { return m_present; }

protected:
    SimDay(const QVector<Demand> &demands, const SimReadings &present);
    // Works out the one-minute readings and the extremes, the given moments among them.
    void sample(const QVector<double> &moments);

    QVector<Demand> m_demands;
    SimReadings m_present;
    QVector<SimReadings> m_minutes; // 00:00 to 13:59
    SimDayExtremes m_extremes;
};

// The three-phase network of a VantrelX or VantrelM meter, from the network as it is now
// and its readings: the load of the night and of the day, the voltage falling as it
// rises, and the excursions that raised the Alarm Log's alarms, each passing through the
// values the log recorded at the moments it recorded them.
std::unique_ptr<SimDay> threePhase(const SimThreePhaseState &present, const SimReadings &presentReadings);

// The DC charger of an OvriDC EV meter, from its present readings.
std::unique_ptr<SimDay> directCurrent(const SimReadings &present);

} // namespace SimDayTrajectory
