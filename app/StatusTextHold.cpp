#include "app/StatusTextHold.h"

StatusTextHold::StatusTextHold(int holdMs, QObject *parent) : QObject(parent)
{
    m_time.setSingleShot(true);
    m_time.setTimerType(Qt::PreciseTimer); // never before its time
    m_time.setInterval(holdMs);
    connect(&m_time, &QTimer::timeout, this, &StatusTextHold::timeUp);
}

void StatusTextHold::show(const Text &text)
{
    Entry entry;
    static_cast<Text &>(entry) = text;
    if (entry.result == Result::Ended)
        return;
    if (entry.success())
        showSuccess(entry);
    else
        showFailure(entry);
}

void StatusTextHold::showFailure(const Entry &entry)
{
    if (entry.stand == Stand::UntilSuccess && !entry.kind.isEmpty()) {
        // A standing failure takes the place of the one its kind had. The same failure again
        // says nothing new: it stands where it stood, shown or coming back in its turn.
        const int at = standingOf(entry.kind);
        const bool again = at >= 0 && m_standing.at(at).text == entry.text && m_standing.at(at).meter == entry.meter;
        if (at >= 0)
            m_standing[at] = entry;
        else
            m_standing.append(entry);
        if (again && m_showing)
            return;
    }
    // A write's result that the failure replaces before its time is over shows again after it.
    if (timeRunning() && m_shown.stand == Stand::Held && !isShown(entry))
        m_waiting.prepend(m_shown);
    put(entry);
}

void StatusTextHold::showSuccess(const Entry &entry)
{
    // A success ends the standing failure of its kind and makes an earlier success of its
    // kind that still waits (not a write's result) say nothing new.
    const int at = standingOf(entry.kind);
    if (at >= 0)
        m_standing.remove(at);
    for (int i = m_waiting.size() - 1; i >= 0; --i) {
        const Entry &waiting = m_waiting.at(i);
        if (waiting.success() && waiting.stand != Stand::Held && sameKind(waiting.kind, entry.kind))
            m_waiting.remove(i);
    }
    const bool answersShown = m_showing && !m_shown.success() && sameKind(m_shown.kind, entry.kind);
    if (!visible(entry)) {
        if (answersShown) {
            m_time.stop();
            showNext();
        }
        return;
    }
    if (answersShown) {
        put(entry);
        return;
    }
    if (timeRunning() && m_shown.keepsBack()) {
        wait(entry);
        return;
    }
    put(entry, !m_waiting.isEmpty() || !m_standing.isEmpty());
}

void StatusTextHold::wait(const Entry &entry)
{
    // Of the successes that are no write's result only the latest waits.
    if (entry.stand != Stand::Held) {
        for (int i = m_waiting.size() - 1; i >= 0; --i) {
            if (m_waiting.at(i).stand != Stand::Held)
                m_waiting.remove(i);
        }
    }
    m_waiting.append(entry);
}

void StatusTextHold::setCurrentMeter(const QString &meter)
{
    if (meter == m_currentMeter)
        return;
    const QString before = m_showing ? displayed(m_shown) : QString();
    m_currentMeter = meter;
    if (!m_showing)
        return;
    if (!visible(m_shown)) {
        m_time.stop();
        showNext();
        return;
    }
    if (displayed(m_shown) != before)
        emit showNow(displayed(m_shown), m_shown.success());
}

void StatusTextHold::put(const Entry &entry, bool keepTime)
{
    const bool running = timeRunning();
    m_shown = entry;
    m_showing = true;
    emit showNow(displayed(entry), entry.success());
    if (!keepTime || !running)
        m_time.start();
}

void StatusTextHold::timeUp()
{
    m_time.stop();
    showNext();
}

void StatusTextHold::showNext()
{
    while (!m_waiting.isEmpty()) {
        const Entry next = m_waiting.takeFirst();
        if (visible(next)) {
            put(next);
            return;
        }
    }
    if (!m_standing.isEmpty()) {
        // The standing failure shown stays while it is the only one; several come back in
        // turn, and one that texts after it replaced comes back.
        int at = -1;
        for (int i = 0; i < m_standing.size(); ++i) {
            if (isShown(m_standing.at(i)) && !m_shown.success())
                at = i;
        }
        if (at >= 0 && m_standing.size() == 1)
            return;
        put(at >= 0 ? m_standing.at((at + 1) % m_standing.size()) : m_standing.constLast());
        return;
    }
    m_showing = false;
    emit cleared();
}

bool StatusTextHold::visible(const Entry &entry) const
{
    return entry.shownElsewhere || entry.meter.isEmpty() || entry.meter == m_currentMeter;
}

QString StatusTextHold::displayed(const Entry &entry) const
{
    if (entry.meter.isEmpty() || m_currentMeter.isEmpty() || entry.meter == m_currentMeter)
        return entry.text;
    return entry.meter + QStringLiteral(": ") + entry.text;
}

int StatusTextHold::standingOf(const QString &kind) const
{
    for (int i = 0; i < m_standing.size(); ++i) {
        if (sameKind(m_standing.at(i).kind, kind))
            return i;
    }
    return -1;
}
