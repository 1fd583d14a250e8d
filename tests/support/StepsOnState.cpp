#include "support/StepsOnState.h"

#include <utility>

StepsOnState::StepsOnState(std::function<bool()> state, QVector<std::function<void()>> steps)
    : m_state(std::move(state)), m_steps(std::move(steps))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this]() {
        if (m_next >= m_steps.size()) {
            m_timer.stop();
            return;
        }
        if (!m_state())
            return;
        // Each step from a timer of its own: a step that runs a local event loop (a click
        // whose page waits for a read) holds up neither the polls nor the next steps.
        const int step = m_next++;
        QTimer::singleShot(0, &m_timer, [this, step]() {
            ++m_started;
            m_steps[step]();
        });
    });
    m_timer.start(20);
}
