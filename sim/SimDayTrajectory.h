#pragma once

#include "sim/SimOperatingPoint.h"

#include <QHash>
#include <QString>

#include <array>
#include <complex>

// By reading name ("UA", "P", "P_DMD", "IIC_P_SUM2", "U"), as SimReadings names it.
using SimDayExtremes = QHash<QString, SimExtreme>;

// One day of a simulated meter's operating point, 2023-07-18 from midnight up to the
// device clock's start at 14:00, where it meets the present operating point: each
// reading follows from the voltages and currents of the moment as the present ones do
// (P = U x I on a DC bus; phase powers, line voltages, totals and unbalances from the
// phasors of a three-phase network), and each extreme is one such moment's value.
// Sampled every minute and at each moment the Alarm Log names; demands are the sliding
// means of 15 minutes.
namespace SimDayTrajectory {

using Phasor = std::complex<double>;

const double daySeconds = 14 * 3600.0; // the device clock starts at 14:00

// The three-phase network of a VantrelX or VantrelM meter, from the network as it is now
// and its readings: the load of the night and of the day, the voltage falling as it
// rises, and the excursions that raised the Alarm Log's alarms, each passing through the
// values the log recorded at the moments it recorded them.
SimDayExtremes threePhase(const SimThreePhaseState &present, const SimReadings &presentReadings);

// The DC charger of an OvriDC EV meter, from its present readings.
SimDayExtremes directCurrent(const SimReadings &present);

} // namespace SimDayTrajectory
