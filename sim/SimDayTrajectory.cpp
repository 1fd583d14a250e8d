#include "sim/SimDayTrajectory.h"

#include "sim/SimMeterSetUp.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>

namespace SimDayTrajectory {

namespace {

const double pi = 3.14159265358979323846;
const int minutes = int(daySeconds / 60.0);
const int demandMinutes = 15; // the demand window the meter is set up with
const double presentMinute = daySeconds / 60.0;

// A slow swing of its own, of the given period in minutes, that is 0 at 14:00.
double swing(double second, double periodMinutes)
{
    return std::sin(2.0 * pi * (second - daySeconds) / (periodMinutes * 60.0));
}

// The extremes seen so far; the first moment a value was reached holds it.
class Extremes
{
public:
    void add(const SimReadings &readings, double second)
    {
        for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
            auto found = m_extremes.find(it.key());
            if (found == m_extremes.end()) {
                m_extremes.insert(it.key(), {it.value(), it.value(), second, second});
                continue;
            }
            if (it.value() > found->maximum) {
                found->maximum = it.value();
                found->maximumSecond = second;
            }
            if (it.value() < found->minimum) {
                found->minimum = it.value();
                found->minimumSecond = second;
            }
        }
    }
    // The present readings, at the end of the day, of every quantity seen.
    void addPresent(const SimReadings &present)
    {
        SimReadings last;
        for (auto it = m_extremes.cbegin(); it != m_extremes.cend(); ++it)
            last.insert(it.key(), present.value(it.key()));
        add(last, daySeconds);
    }
    const SimDayExtremes &extremes() const { return m_extremes; }

private:
    SimDayExtremes m_extremes;
};

// --- The three-phase network -------------------------------------------------------

// The day hour by hour, 00:00 to 14:00, relative to the present operating point: the
// load (current), the supply voltage, how much further the currents lag (degrees), the
// frequency and the harmonic distortion of voltage and current. A light load through
// the night, the supply voltage high; the load rising from six, the voltage falling.
struct Hour
{
    double load, voltage, lag, frequency, thdV, thdI;
};
const Hour threePhaseHours[] = {
    {0.66, 1.010, 1.0, 50.01, 0.85, 1.25},  // 00:00
    {0.62, 1.012, 1.1, 50.02, 0.82, 1.30},  // 01:00
    {0.60, 1.013, 1.2, 50.00, 0.80, 1.32},  // 02:00
    {0.59, 1.014, 1.2, 49.98, 0.80, 1.35},  // 03:00
    {0.61, 1.012, 1.1, 50.01, 0.82, 1.30},  // 04:00
    {0.66, 1.008, 0.8, 50.03, 0.88, 1.18},  // 05:00
    {0.76, 1.004, 0.4, 50.02, 0.93, 1.08},  // 06:00
    {0.88, 1.000, 0.1, 49.99, 0.97, 1.03},  // 07:00
    {0.96, 0.997, -0.2, 49.97, 1.02, 1.00}, // 08:00
    {0.99, 0.995, -0.4, 50.00, 1.06, 0.98}, // 09:00
    {1.01, 0.994, -0.5, 50.02, 1.10, 0.96}, // 10:00
    {1.02, 0.993, -0.6, 50.01, 1.12, 0.95}, // 11:00
    {0.97, 0.996, -0.3, 49.99, 1.08, 0.99}, // 12:00
    {0.99, 0.998, -0.1, 50.01, 1.04, 0.98}, // 13:00
    {1.00, 1.000, 0.0, 50.00, 1.00, 1.00},  // 14:00: the present operating point
};

template <typename Row, int N>
double hourly(const Row (&rows)[N], double second, double Row::*field)
{
    const double h = second / 3600.0;
    const int i = std::max(0, std::min(int(std::floor(h)), N - 2));
    const double f = std::max(0.0, std::min(h - i, 1.0));
    return rows[i].*field * (1.0 - f) + rows[i + 1].*field * f;
}

using State = SimThreePhaseState;

State baseState(double t, const std::array<Phasor, 3> &v0, const std::array<Phasor, 3> &i0)
{
    const double load = hourly(threePhaseHours, t, &Hour::load);
    const double voltage = hourly(threePhaseHours, t, &Hour::voltage);
    const Phasor lag = std::polar(1.0, -hourly(threePhaseHours, t, &Hour::lag) * pi / 180.0);
    // Each phase swings on its own: periods in minutes.
    const double voltagePeriods[3] = {97, 131, 173}, currentPeriods[3] = {61, 89, 113};
    const double thdVPeriods[3] = {71, 103, 149}, thdIPeriods[3] = {67, 79, 127};
    State s;
    for (int k = 0; k < 3; ++k) {
        s.voltages[k] = v0[k] * (voltage * (1.0 + 0.002 * swing(t, voltagePeriods[k])));
        s.currents[k] = i0[k] * (load * (1.0 + 0.006 * swing(t, currentPeriods[k]))) * lag;
        s.voltageDistortion[k] = hourly(threePhaseHours, t, &Hour::thdV) * (1.0 + 0.03 * swing(t, thdVPeriods[k]));
        s.currentDistortion[k] = hourly(threePhaseHours, t, &Hour::thdI) * (1.0 + 0.03 * swing(t, thdIPeriods[k]));
    }
    s.frequency = hourly(threePhaseHours, t, &Hour::frequency) + 0.01 * swing(t, 23);
    return s;
}

// The readings of the moment, secondary, named as the present ones.
SimReadings threePhaseReadings(const State &s) { return SimThreePhasePoint::readingsOf(s, false); }

const QVector<Demand> threePhaseDemands = {
    {"P_DMD", "P"},
    {"Q_DMD", "Q"},
    {"S_DMD", "S"},
    {"IA_DMD", "IA"},
    {"IB_DMD", "IB"},
    {"IC_DMD", "IC"},
    {"IN_DMD", "IN"},
    {"IIC_PA_DMD", "PA"},
    {"IIC_PB_DMD", "PB"},
    {"IIC_PC_DMD", "PC"},
    {"IIC_QA_DMD", "QA"},
    {"IIC_QB_DMD", "QB"},
    {"IIC_QC_DMD", "QC"},
    {"IIC_SA_DMD", "SA"},
    {"IIC_SB_DMD", "SB"},
    {"IIC_SC_DMD", "SC"},
    {"IIC_PN_DMD", "IIC_PN"},
    {"IIC_QN_DMD", "IIC_QN"},
    {"IIC_SN_DMD", "IIC_SN"},
    {"IIC_P_DMD_SUM2", "IIC_P_SUM2"},
    {"IIC_Q_DMD_SUM2", "IIC_Q_SUM2"},
    {"IIC_S_DMD_SUM2", "IIC_S_SUM2"},
    {"IIC_IN_DMD_DUP", "IN"},
};

// What took an alarm channel beyond its limit: the reading it watches, that reading's
// register units per secondary unit (as the Alarm Log records it), and the change of
// the network, on the phases named (bits A, B, C).
enum class Cause { Frequency, Voltage, Current, Resistive, Lag };
struct Excursion
{
    int channel;
    const char *reading;
    double units;
    Cause cause;
    int phases;
};
const Excursion excursions[] = {
    {0, "FREQ", 100, Cause::Frequency, 0}, // the grid's frequency dipping
    {2, "UB", 10, Cause::Voltage, 2},      // phase B sagging under the noon load
    {3, "UC", 10, Cause::Voltage, 4},      // phase C rising in the light load of the night
    {5, "UAB", 10, Cause::Voltage, 3},     // phases A and B rising
    {11, "IC", 1000, Cause::Current, 4},   // a load on phase C
    {17, "P", 1000, Cause::Resistive, 3},  // a heater between A and B
    {21, "Q", 1000, Cause::Lag, 7},        // motors starting
    {29, "PF", 1000, Cause::Lag, 7},
};

// An excursion's amount (a fraction, degrees of lag, hertz) at moments of the day: 0 at
// its ends, between them linear.
struct Knot
{
    double second, amount;
};
struct Event
{
    const Excursion *excursion;
    QVector<Knot> knots;
};

void apply(State &s, const Excursion &e, double x, const std::array<Phasor, 3> &i0)
{
    if (e.cause == Cause::Frequency) {
        s.frequency += x;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (!(e.phases & (1 << k)))
            continue;
        switch (e.cause) {
        case Cause::Voltage:
            s.voltages[k] *= 1.0 + x;
            break;
        case Cause::Current:
            s.currents[k] *= 1.0 + x;
            break;
        case Cause::Resistive: // a current in phase with the voltage
            s.currents[k] += x * std::abs(i0[k]) * s.voltages[k] / std::abs(s.voltages[k]);
            break;
        case Cause::Lag:
            s.currents[k] *= std::polar(1.0, -x * pi / 180.0);
            break;
        case Cause::Frequency:
            break;
        }
    }
}

double amountAt(const QVector<Knot> &knots, double t)
{
    if (knots.isEmpty() || t <= knots.first().second || t >= knots.last().second)
        return 0.0;
    for (int n = 1; n < knots.size(); ++n) {
        if (t <= knots[n].second) {
            const Knot &a = knots[n - 1], &b = knots[n];
            const double f = b.second > a.second ? (t - a.second) / (b.second - a.second) : 1.0;
            return a.amount + f * (b.amount - a.amount);
        }
    }
    return 0.0;
}

// The amount that gives the reading the target at that moment, by bisection.
double solve(const std::function<double(double)> &reading, double lo, double hi, double target)
{
    const bool rising = reading(hi) > reading(lo);
    for (int n = 0; n < 80; ++n) {
        const double mid = (lo + hi) / 2.0;
        if ((reading(mid) < target) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

class ThreePhaseDay
{
public:
    ThreePhaseDay(const std::array<Phasor, 3> &v0, const std::array<Phasor, 3> &i0) : m_v0(v0), m_i0(i0)
    {
        findEvents();
    }

    State at(double t) const
    {
        State s = baseState(t, m_v0, m_i0);
        for (const Event &e : m_events) {
            const double x = amountAt(e.knots, t);
            if (x != 0.0)
                apply(s, *e.excursion, x, m_i0);
        }
        return s;
    }
    SimReadings readings(double t) const { return threePhaseReadings(at(t)); }
    QVector<double> knotSeconds() const
    {
        QVector<double> seconds;
        for (const Event &e : m_events) {
            for (const Knot &k : e.knots)
                seconds << k.second;
        }
        return seconds;
    }

private:
    // Each alarm's coming and going: the channel reaches its limit the alarm's delay
    // before it came, reads what the log recorded when the alarm came and went, and
    // halfway between goes as far again beyond the limit; it stays beyond the limit
    // until it falls back across it as the alarm goes; two minutes before and after it
    // is the day's own.
    void findEvents()
    {
        const QVector<SimMeterSetUp::Alarm> settings = SimMeterSetUp::alarms();
        QHash<int, SimMeterSetUp::AlarmRecord> came;
        for (const SimMeterSetUp::AlarmRecord &r : SimMeterSetUp::alarmRecords()) {
            if (r.direction == 1) {
                came.insert(r.limit, r);
                continue;
            }
            const Excursion *e = excursionOf(r.channel);
            if (!e || !came.contains(r.limit) || r.limit < 1 || r.limit > settings.size())
                continue;
            const SimMeterSetUp::AlarmRecord c = came.take(r.limit);
            const SimMeterSetUp::Alarm &a = settings[r.limit - 1];
            const double from = secondOf(c), to = secondOf(r);
            const double delay = std::max(a.delay, 1000) / 1000.0, crossing = 0.2;
            const double peak = c.value + (c.value - a.limit);
            const double wholeFrom = std::floor(from),
                         halfway = wholeFrom + std::floor((std::floor(to) - wholeFrom) / 2.0);
            Event event{e, {}};
            event.knots << Knot{from - delay - 120.0, 0.0} << Knot{from - delay, amountFor(*e, from - delay, a.limit)}
                        << Knot{from, amountFor(*e, from, c.value)} << Knot{halfway, amountFor(*e, halfway, peak)}
                        << Knot{to - crossing, amountFor(*e, to - crossing, a.limit)}
                        << Knot{to, amountFor(*e, to, r.value)} << Knot{to + 120.0, 0.0};
            m_events << event;
        }
    }
    static const Excursion *excursionOf(int channel)
    {
        for (const Excursion &e : excursions) {
            if (e.channel == channel)
                return &e;
        }
        return nullptr;
    }
    static double secondOf(const SimMeterSetUp::AlarmRecord &r)
    {
        return r.hour * 3600.0 + r.minute * 60.0 + r.second + r.millisecond / 1000.0;
    }
    double amountFor(const Excursion &e, double t, double target) const
    {
        const auto reading = [&](double x) {
            State s = at(t);
            apply(s, e, x, m_i0);
            return threePhaseReadings(s).value(QLatin1String(e.reading)) * e.units;
        };
        const double range = e.cause == Cause::Lag ? 15.0 : e.cause == Cause::Frequency ? 1.0 : 0.3;
        return solve(reading, -range, range, target);
    }

    std::array<Phasor, 3> m_v0, m_i0;
    QVector<Event> m_events;
};

// --- The DC charger ----------------------------------------------------------------

// The day hour by hour relative to the present: bus voltage, the two output currents
// and the ripple factors. The depot's vehicles charge at full current through the night
// and top up through the day, the bus voltage sagging under the load and the ripple
// rising as the current falls.
struct DcHour
{
    double voltage, current1, current2, rippleU, rippleI1, rippleI2;
};
const DcHour dcHours[] = {
    {0.985, 1.05, 1.04, 1.20, 0.90, 0.92}, // 00:00
    {0.984, 1.06, 1.05, 1.22, 0.88, 0.90}, // 01:00
    {0.986, 1.04, 1.03, 1.18, 0.90, 0.92}, // 02:00
    {0.990, 0.95, 0.97, 1.10, 0.96, 0.95}, // 03:00
    {0.994, 0.80, 0.84, 1.00, 1.08, 1.05}, // 04:00
    {1.000, 0.62, 0.66, 0.85, 1.25, 1.22}, // 05:00
    {1.004, 0.45, 0.50, 0.75, 1.45, 1.40}, // 06:00
    {1.008, 0.40, 0.42, 0.70, 1.55, 1.52}, // 07:00
    {1.010, 0.48, 0.45, 0.75, 1.42, 1.46}, // 08:00
    {1.006, 0.66, 0.60, 0.85, 1.22, 1.28}, // 09:00
    {1.002, 0.82, 0.76, 0.92, 1.10, 1.15}, // 10:00
    {0.998, 0.93, 0.90, 0.97, 1.03, 1.06}, // 11:00
    {0.996, 0.98, 0.99, 1.00, 1.00, 1.01}, // 12:00
    {0.998, 1.01, 1.02, 1.02, 0.99, 0.99}, // 13:00
    {1.000, 1.00, 1.00, 1.00, 1.00, 1.00}, // 14:00: the present operating point
};

SimReadings dcReadings(double t, const SimReadings &present)
{
    const auto at = [t](double DcHour::*field) { return hourly(dcHours, t, field); };
    return SimDirectCurrentPoint::readingsOf(
        present.value("U") * at(&DcHour::voltage) * (1.0 + 0.002 * swing(t, 37)),
        present.value("I1") * at(&DcHour::current1) * (1.0 + 0.01 * swing(t, 29)),
        present.value("I2") * at(&DcHour::current2) * (1.0 + 0.01 * swing(t, 43)),
        present.value("RF_U") * at(&DcHour::rippleU) * (1.0 + 0.05 * swing(t, 53)),
        present.value("RF_I1") * at(&DcHour::rippleI1) * (1.0 + 0.04 * swing(t, 31)),
        present.value("RF_I2") * at(&DcHour::rippleI2) * (1.0 + 0.04 * swing(t, 41)));
}

const QVector<Demand> dcDemands = {
    {"DMD_I1", "I1"}, {"DMD_I2", "I2"}, {"DMD_I_SUM", "I_SUM"},
    {"DMD_P1", "P1"}, {"DMD_P2", "P2"}, {"DMD_P_SUM", "P_SUM"},
};

class ThreePhaseSimDay : public SimDay
{
public:
    ThreePhaseSimDay(const SimThreePhaseState &present, const SimReadings &presentReadings)
        : SimDay(threePhaseDemands, presentReadings), m_day(present.voltages, present.currents)
    {
        sample(m_day.knotSeconds());
    }
    SimReadings readingsAt(double second, bool detailed) const override
    {
        return SimThreePhasePoint::readingsOf(m_day.at(std::max(0.0, std::min(second, daySeconds))), detailed);
    }

private:
    ThreePhaseDay m_day;
};

class DirectCurrentSimDay : public SimDay
{
public:
    explicit DirectCurrentSimDay(const SimReadings &present) : SimDay(dcDemands, present) { sample({}); }
    SimReadings readingsAt(double second, bool) const override
    {
        return dcReadings(std::max(0.0, std::min(second, daySeconds)), m_present);
    }
};

} // namespace

SimDay::SimDay(const QVector<Demand> &demands, const SimReadings &present) : m_demands(demands), m_present(present) {}

// Every minute of the day and every moment the Alarm Log names; the demands at the end
// of each minute, as the meter set up with a 15-minute window had them.
void SimDay::sample(const QVector<double> &moments)
{
    Extremes extremes;
    for (int m = 0; m < minutes; ++m) {
        m_minutes << readingsAt(60.0 * m, false);
        extremes.add(m_minutes.last(), 60.0 * m);
    }
    for (double second : moments) {
        if (second > 0.0 && second < daySeconds)
            extremes.add(readingsAt(second, false), second);
    }
    for (int m = 1; m < minutes; ++m)
        extremes.add(demandsAt(m, demandMinutes, -1.0e9), 60.0 * m);
    SimReadings present = m_present;
    const SimReadings demands = demandsAt(presentMinute, demandMinutes, -1.0e9);
    for (auto it = demands.cbegin(); it != demands.cend(); ++it)
        present.insert(it.key(), it.value());
    extremes.addPresent(present);
    m_extremes = extremes.extremes();
}

// The mean of each reading over the window that ended at the boundary, by the one-minute
// readings of the day and the present ones from the day's end on; nothing counts from
// before a demand clear, so the demands build up again over the window.
SimReadings SimDay::demandsAt(double boundaryMinute, int windowMinutes, double clearedMinute) const
{
    const double window = std::max(1, windowMinutes);
    const double from = std::max(boundaryMinute - window, clearedMinute);
    SimReadings demands;
    for (const Demand &d : m_demands) {
        const QLatin1String reading(d.reading);
        double sum = 0.0;
        for (int m = int(std::floor(from)); m < boundaryMinute; ++m) {
            const double overlap = std::min(double(m + 1), boundaryMinute) - std::max(double(m), from);
            if (overlap <= 0.0)
                continue;
            const SimReadings &r = m >= m_minutes.size() ? m_present : m_minutes.at(std::max(m, 0));
            sum += overlap * r.value(reading);
        }
        demands.insert(QLatin1String(d.demand), sum / window);
    }
    return demands;
}

std::unique_ptr<SimDay> threePhase(const SimThreePhaseState &present, const SimReadings &presentReadings)
{
    return std::unique_ptr<SimDay>(new ThreePhaseSimDay(present, presentReadings));
}

std::unique_ptr<SimDay> directCurrent(const SimReadings &present)
{
    return std::unique_ptr<SimDay>(new DirectCurrentSimDay(present));
}

} // namespace SimDayTrajectory
