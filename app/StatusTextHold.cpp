#include "app/StatusTextHold.h"

StatusTextHold::StatusTextHold(int holdMs, QObject *parent) : QObject(parent)
{
    m_time.setSingleShot(true);
    m_time.setTimerType(Qt::PreciseTimer); // never before its time
    m_time.setInterval(holdMs);
    connect(&m_time, &QTimer::timeout, this, &StatusTextHold::timeUp);
}

void StatusTextHold::show(const QString &text, bool success, const QString &kind, Stand stand)
{
    const Entry entry{text, success, kind, !success || stand == Stand::Held};
    if (success || stand == Stand::UntilSuccess) {
        // A success ends the standing failure of its kind; a standing failure takes the
        // place of the one its kind had.
        for (int i = m_standing.size() - 1; i >= 0; --i) {
            if (sameKind(m_standing.at(i).kind, kind))
                m_standing.remove(i);
        }
        if (!success && !kind.isEmpty())
            m_standing.append(entry);
    }
    const bool answersShown = !m_shown.success && sameKind(m_shown.kind, kind);
    if (success && m_showing && m_time.isActive() && m_shown.keepsBack && !answersShown) {
        m_waiting = entry; // the latest success is the one to show
        m_hasWaiting = true;
        return;
    }
    put(entry);
}

void StatusTextHold::put(const Entry &entry)
{
    m_shown = entry;
    m_showing = true;
    m_hasWaiting = false;
    emit showNow(entry.text, entry.success);
    m_time.start();
}

void StatusTextHold::timeUp()
{
    if (m_hasWaiting) {
        put(m_waiting);
        return;
    }
    if (!m_standing.isEmpty()) {
        const Entry &latest = m_standing.constLast();
        // The standing failure shown stays; one that texts after it replaced comes back.
        if (m_showing && !m_shown.success && m_shown.kind == latest.kind && m_shown.text == latest.text)
            return;
        put(latest);
        return;
    }
    m_showing = false;
    emit cleared();
}
