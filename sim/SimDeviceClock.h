#pragma once

#include <QDateTime>
#include <QVector>

// The meter's clock in its seven registers (weekday 0 Sunday to 6 Saturday, year, month,
// day, hour, minute, second): it runs from the time it was last set, in whole seconds, on
// the simulator's run time (ms from its start, when the clock stood at `start`),
// and turns its weekday on with the date. Registers that changed since it last wrote
// them (a write of the program, a command) set it; registers that name no valid time
// stand as written until a valid time is set.
class SimDeviceClock
{
public:
    explicit SimDeviceClock(const QDateTime &start);

    // The registers as they read at that run time, given the registers as they stand.
    QVector<quint16> tick(const QVector<quint16> &registers, qint64 runMs);
    // The time it has run to at that run time, to the millisecond (its registers show the
    // whole seconds); invalid while stopped.
    QDateTime preciseTime(qint64 runMs) const;

private:
    void set(const QVector<quint16> &registers, qint64 runMs);

    QDateTime m_setTime; // invalid: stopped
    int m_setWeekday = 0;
    qint64 m_setAtRunMs = 0;
    QVector<quint16> m_written;
};
