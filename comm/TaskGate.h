#pragma once

#include <atomic>

// Whether the running task of a link may still send, and whether its waits are to end: the
// one rule for it, asked by the task's thread and set from the GUI thread.
//
// A task that waits out a failed transfer is no longer wanted once it is abandoned (its page
// was left, its meter's tab closed): the wait ends at once and the task sends nothing more.
// An abandon reaches the running task and one already handed to the pool that has not run
// yet (claimed): that one sends nothing at all. A halt (the program's end) and a hand-over
// of the line (to the boot loader) end every task the same way; a stop request does so for
// the tasks that end on it. A read that an abandon leaves ends its reply wait on a network
// link too: a reply that still comes carries its transaction id and is dropped. (The halt
// lets the reply on its way come: the request on the wire ends as it would.)
class TaskGate
{
public:
    // How the task beginning ends.
    struct Ends
    {
        bool onStop = false; // a stop request ends it (the data-log and dual-source reads)
        // An abandon counts from its claim, so that one that came while it waited in the
        // pool ends it before it sends anything; false: from its start (a read that runs to
        // its end once asked for, the event log).
        bool unrun = true;
        // Its reply waits end on an abandon, and it sends nothing more (a read on a network link).
        bool replyWait = false;
        // An abandon ends it before its next request, failed or not: a read of a page, whose
        // values nobody shows once the page is left.
        bool onLeave = false;
    };

    void halt(bool halted) { m_halted.store(halted); }
    void handOver(bool handingOver) { m_handingOver.store(handingOver); }
    bool handingOver() const { return m_handingOver.load(); }
    // Halted or handing over: nothing more goes on the wire.
    bool transfersHalted() const { return m_halted.load() || m_handingOver.load(); }

    void abandon() { m_abandons.fetch_add(1); }
    int abandonCount() const { return m_abandons.load(); }
    // A request's task is handed to the pool: an abandon from now on reaches it.
    void claim();
    // The task starts (a task run without a claim, the connect, counts from now).
    void begin(Ends ends);

    // Whether the task's waits are to end at once; stopRequested: the link's run state asks
    // for a stop.
    bool waitAbandoned(bool stopRequested) const;
    // Whether the reply the task awaits is no longer wanted.
    bool replyUnwanted() const;
    // Whether the request the task is about to send is no longer wanted.
    bool requestUnwanted() const;
    // Whether the task was abandoned (its page left, its tab closed), not halted nor handed
    // over: what it leaves undone then is no failure, as nobody waits for it any more.
    bool left() const;
    // Whether the task ends before its next request; owesWait: the line is still owed the
    // wait of a failure.
    bool sendsNoMore(bool owesWait, bool stopRequested) const;

private:
    bool abandonedSinceBegin() const { return m_abandons.load() != m_taskMark.load(); }

    std::atomic<int> m_abandons{0};       // abandons so far
    std::atomic<int> m_claimMark{0};      // m_abandons when the task was claimed
    std::atomic<bool> m_claimed{false};   // a claimed task has yet to begin
    std::atomic<int> m_taskMark{0};       // m_abandons the running task began from
    std::atomic<bool> m_leftUnrun{false}; // abandoned before it began: it sends nothing
    std::atomic<bool> m_endsOnStop{false};
    std::atomic<bool> m_replyWaitEnds{false};
    std::atomic<bool> m_endsOnLeave{false};
    std::atomic<bool> m_halted{false};
    std::atomic<bool> m_handingOver{false};
};
