#pragma once

#include <atomic>

// The end of one port's connect for a Connect of the update window, shared by the update
// tasks, which end it from the GUI thread once nobody waits for the connect, and the
// port's connect task. A request that asks a meter into its boot loader is written only
// through writeUnlessEnded, which looks at the end right before the write: none is written
// once the end is seen, and one already on its way goes out alone. Nothing here waits:
// ending a Connect never waits for a line.
class ConnectEnd
{
public:
    // The Connect has ended. Changes nothing once the connect has settled: a connect that
    // had already ended keeps what happened to it.
    void end() { move(Running, Ended); }
    // The connect task has ended (called by it, before it reports).
    void settle() { move(Running, Settled); }
    // Whether the end came while the connect ran.
    bool isEnded() const { return state.load() == Ended; }

    // Runs write unless the Connect has ended; whether it ran.
    template <typename Write>
    bool writeUnlessEnded(Write &&write)
    {
        if (isEnded())
            return false;
        write();
        return true;
    }

private:
    enum State { Running, Ended, Settled };

    void move(State from, State to)
    {
        int expected = from;
        state.compare_exchange_strong(expected, to);
    }

    std::atomic<int> state{Running};
};
