/*
 * Tells whether a task was abandoned by comparing a count that only grows with the mark the task
 * began from, so no flag has to be reset between tasks.
 */
#include "comm/TaskGate.h"

void TaskGate::claim()
{
    m_claimMark.store(m_abandons.load());
    m_claimed.store(true);
}

void TaskGate::begin(Ends ends)
{
    m_endsOnStop.store(ends.onStop);
    m_replyWaitEnds.store(ends.replyWait);
    m_endsOnLeave.store(ends.onLeave);
    const bool claimed = m_claimed.exchange(false);
    // Claimed at count 4 and abandoned once before it begins, a task keeps mark 4 against 5 and is
    // left unrun; with ends.unrun false its mark is 5 and it runs.
    const int mark = claimed && ends.unrun ? m_claimMark.load() : m_abandons.load();
    m_taskMark.store(mark);
    m_leftUnrun.store(m_abandons.load() != mark);
}

bool TaskGate::waitAbandoned(bool stopRequested) const
{
    return transfersHalted() || abandonedSinceBegin() || (m_endsOnStop.load() && stopRequested);
}

bool TaskGate::replyUnwanted() const { return m_replyWaitEnds.load() && abandonedSinceBegin(); }

bool TaskGate::requestUnwanted() const { return m_endsOnLeave.load() && abandonedSinceBegin(); }

bool TaskGate::left() const { return !transfersHalted() && (m_leftUnrun.load() || abandonedSinceBegin()); }

bool TaskGate::sendsNoMore(bool owesWait, bool stopRequested) const
{
    return transfersHalted() || m_leftUnrun.load() || (owesWait && waitAbandoned(stopRequested)) || replyUnwanted()
        || requestUnwanted();
}
