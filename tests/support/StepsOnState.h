#pragma once

#include <QTimer>
#include <QVector>

#include <functional>

// A user's acts timed by the state they need instead of by the clock: while the event loop
// runs (the program's own local event loops included), the state is looked at every 20 ms,
// and each time it holds, the next step runs, until every step has run. A busy machine thus
// delays the steps with the state, never past it.
class StepsOnState
{
public:
    StepsOnState(std::function<bool()> state, QVector<std::function<void()>> steps);

    // How many steps have started.
    int stepsRun() const { return m_started; }
    bool allRun() const { return m_started >= m_steps.size(); }

private:
    QTimer m_timer;
    std::function<bool()> m_state;
    QVector<std::function<void()>> m_steps;
    int m_next = 0;    // the step to start next
    int m_started = 0; // steps begun
};
