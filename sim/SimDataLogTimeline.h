#pragma once

#include <QDateTime>
#include <QVector>

// When one data log records: a record each logging interval on the device clock, on the
// whole intervals of the day (every minute at a 1-minute interval, on the quarter hours at
// 15 minutes). A clock set anew (the time read is not where the clock would have run to)
// starts a new run of records at the next interval after the time set, as a meter records
// by its own clock. The time of record n follows from the run it belongs to.
class SimDataLogTimeline
{
public:
    // A log that has recorded `records` records, the first at `first`, its clock at `now`
    // (elapsedMs on the simulator's timer, which started with the clock at `now`).
    void resume(const QDateTime &first, int intervalMinutes, long long records, const QDateTime &now, qint64 elapsedMs);
    // An empty log whose first record comes at the first whole interval after `now`, or
    // at `notBefore` if that is later. An interval of 0 records nothing.
    void restart(const QDateTime &now, qint64 elapsedMs, int intervalMinutes, const QDateTime &notBefore);
    // The records that have come due since the last call, the clock at `now`: at most
    // `room`, none after `stopAt` (if valid).
    long long recordsDue(const QDateTime &now, qint64 elapsedMs, long long room, const QDateTime &stopAt);
    // The time of record n (from 0); invalid before the first record's time is known.
    QDateTime timeOf(long long n) const;
    // When record n came on the simulator's timer (elapsedMs; before its start for the
    // records a resumed log held then).
    qint64 elapsedMsOf(long long n) const;
    int intervalMinutes() const { return m_intervalMinutes; }

private:
    QDateTime nextWholeInterval(const QDateTime &after) const;

    struct Run
    {
        long long firstRecord;
        QDateTime firstTime;
        qint64 firstElapsedMs;
    };
    QVector<Run> m_runs;
    int m_intervalMinutes = 0;
    long long m_records = 0;
    QDateTime m_next;
    QDateTime m_lastNow;
    qint64 m_lastElapsedMs = 0;
};
