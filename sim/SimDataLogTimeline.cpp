#include "sim/SimDataLogTimeline.h"

namespace {

// How far the clock read may lie from where it would have run to before it counts as set
// anew: its registers hold whole seconds.
const qint64 clockSlackMs = 2000;

} // namespace

void SimDataLogTimeline::resume(const QDateTime &first, int intervalMinutes, long long records, const QDateTime &now,
                                qint64 elapsedMs)
{
    m_intervalMinutes = qMax(intervalMinutes, 0);
    m_records = records;
    m_runs = {Run{0, first, -first.msecsTo(now)}};
    m_next = first.addSecs(60LL * m_intervalMinutes * records);
    m_lastNow = now;
    m_lastElapsedMs = elapsedMs;
}

void SimDataLogTimeline::restart(const QDateTime &now, qint64 elapsedMs, int intervalMinutes,
                                 const QDateTime &notBefore)
{
    m_intervalMinutes = qMax(intervalMinutes, 0);
    m_records = 0;
    m_next = nextWholeInterval(now);
    if (notBefore.isValid() && notBefore > m_next)
        m_next = notBefore;
    m_runs = {Run{0, m_next, elapsedMs + now.msecsTo(m_next)}};
    m_lastNow = now;
    m_lastElapsedMs = elapsedMs;
}

QDateTime SimDataLogTimeline::nextWholeInterval(const QDateTime &after) const
{
    if (m_intervalMinutes <= 0 || !after.isValid())
        return after;
    const QDateTime midnight(after.date(), QTime(0, 0), after.timeSpec());
    const qint64 step = 60LL * m_intervalMinutes;
    return midnight.addSecs((midnight.secsTo(after) / step + 1) * step);
}

long long SimDataLogTimeline::recordsDue(const QDateTime &now, qint64 elapsedMs, long long room,
                                         const QDateTime &stopAt)
{
    if (!now.isValid() || m_intervalMinutes <= 0)
        return 0;
    const QDateTime expected = m_lastNow.addMSecs(elapsedMs - m_lastElapsedMs);
    if (!m_lastNow.isValid() || qAbs(expected.msecsTo(now)) > clockSlackMs) {
        m_next = nextWholeInterval(now);
        const qint64 nextMs = elapsedMs + now.msecsTo(m_next);
        if (!m_runs.isEmpty() && m_runs.last().firstRecord == m_records)
            m_runs.last() = Run{m_records, m_next, nextMs};
        else
            m_runs.append(Run{m_records, m_next, nextMs});
    }
    m_lastNow = now;
    m_lastElapsedMs = elapsedMs;
    long long due = 0;
    while (m_next <= now && due < room && (!stopAt.isValid() || m_next <= stopAt)) {
        ++due;
        ++m_records;
        m_next = m_next.addSecs(60LL * m_intervalMinutes);
    }
    return due;
}

QDateTime SimDataLogTimeline::timeOf(long long n) const
{
    for (int i = m_runs.size() - 1; i >= 0; --i) {
        if (m_runs[i].firstRecord <= n)
            return m_runs[i].firstTime.addSecs(60LL * m_intervalMinutes * (n - m_runs[i].firstRecord));
    }
    return QDateTime();
}

qint64 SimDataLogTimeline::elapsedMsOf(long long n) const
{
    for (int i = m_runs.size() - 1; i >= 0; --i) {
        if (m_runs[i].firstRecord <= n)
            return m_runs[i].firstElapsedMs + 60000LL * m_intervalMinutes * (n - m_runs[i].firstRecord);
    }
    return 0;
}
