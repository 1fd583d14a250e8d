#include "app/StatusTextHold.h"

StatusTextHold::StatusTextHold(int holdMs, QObject *parent) : QObject(parent)
{
    m_hold.setSingleShot(true);
    m_hold.setTimerType(Qt::PreciseTimer); // never before its time
    m_hold.setInterval(holdMs);
    connect(&m_hold, &QTimer::timeout, this, &StatusTextHold::release);
}

void StatusTextHold::show(const QString &text, bool success, bool held)
{
    if (success && !held && m_hold.isActive()) {
        m_waiting = text; // the latest success is the one to show
        m_hasWaiting = true;
        return;
    }
    m_hold.stop();
    m_hasWaiting = false;
    emit showNow(text, success);
    if (held)
        m_hold.start();
}

void StatusTextHold::release()
{
    if (!m_hasWaiting)
        return;
    m_hasWaiting = false;
    emit showNow(m_waiting, true);
}
