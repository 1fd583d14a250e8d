#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QVector>

// The meter's clock in its seven registers (weekday 0 Sunday to 6 Saturday, year, month,
// day, hour, minute, second): it runs from the time it was last set, in whole seconds,
// and turns its weekday on with the date. Registers that changed since it last wrote
// them (a write of the program, a command) set it; registers that name no valid time
// stand as written until a valid time is set.
class SimDeviceClock
{
public:
    explicit SimDeviceClock(const QDateTime &start);

    // The registers as they read now, given the registers as they stand.
    QVector<quint16> tick(const QVector<quint16> &registers);

private:
    void set(const QVector<quint16> &registers);

    QDateTime m_setTime; // invalid: stopped
    int m_setWeekday = 0;
    QElapsedTimer m_sinceSet;
    QVector<quint16> m_written;
};
