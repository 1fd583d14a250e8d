/*
 * Works out the registers on each tick from the last set time and the run time since, so no
 * rounding builds up, and takes registers unlike its last output as a new setting.
 */
#include "sim/SimDeviceClock.h"

// Qt numbers Sunday 7; the remainder makes it 0.
SimDeviceClock::SimDeviceClock(const QDateTime &start) : m_setTime(start), m_setWeekday(start.date().dayOfWeek() % 7) {}

void SimDeviceClock::set(const QVector<quint16> &registers, qint64 runMs)
{
    const QDateTime time(QDate(registers[1], registers[2], registers[3]),
                         QTime(registers[4], registers[5], registers[6]), Qt::UTC);
    m_setTime = time.isValid() ? time : QDateTime();
    m_setWeekday = registers[0];
    m_setAtRunMs = runMs;
}

QVector<quint16> SimDeviceClock::tick(const QVector<quint16> &registers, qint64 runMs)
{
    if (registers.size() != 7)
        return registers;
    // Before the first tick nothing has been written, so the registers' initial content cannot set
    // the clock.
    if (!m_written.isEmpty() && registers != m_written)
        set(registers, runMs);
    if (!m_setTime.isValid()) {
        // Kept so that a later change, even back to the earlier registers, counts as a setting.
        m_written = registers;
        return registers;
    }
    const QDateTime now = m_setTime.addSecs((runMs - m_setAtRunMs) / 1000);
    // A weekday the meter was set to keeps its own count; one outside 0 to 6 stays.
    const qint64 days = m_setTime.date().daysTo(now.date());
    // Set to 6, it reads (6 + 2) % 7 = 1 two dates later.
    const int weekday = m_setWeekday <= 6 ? int((m_setWeekday + days) % 7) : m_setWeekday;
    m_written = {quint16(weekday),
                 quint16(now.date().year()),
                 quint16(now.date().month()),
                 quint16(now.date().day()),
                 quint16(now.time().hour()),
                 quint16(now.time().minute()),
                 quint16(now.time().second())};
    return m_written;
}

QDateTime SimDeviceClock::preciseTime(qint64 runMs) const
{
    return m_setTime.isValid() ? m_setTime.addMSecs(runMs - m_setAtRunMs) : QDateTime();
}
