#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

// Decides what the status bar shows and for how long, so that every text stays readable.
// Results come fast: an update's success is followed at once by the page's re-read, a
// failed save by the periodic read's success a few milliseconds later, and a meter that
// stops answering fails one read after another, each after its time-out.
//
// Each text stands holdMs, then the bar is cleared. A failure shows at once, whatever
// stands. A success replaces at once a success that is not held, and a failure of its own
// kind (the request that failed has now succeeded); while a failure or a held success
// stands its time, a success of another kind waits and shows once that time is over (only
// the latest waits). A standing failure (a page read that failed) is not cleared when its
// time is over: it stays, or comes back after the texts that followed it, until a success
// of its kind, so that a link that keeps failing keeps saying so between its failures.
class StatusTextHold : public QObject
{
    Q_OBJECT

public:
    enum class Stand {
        Plain,        // stands holdMs; a failure keeps successes of other kinds back meanwhile
        Held,         // a success that keeps later successes back for its holdMs, as a failure does
        UntilSuccess, // a failure that stays until a success of its kind
    };

    explicit StatusTextHold(int holdMs, QObject *parent = nullptr);

    // kind: texts of one kind (a device and operation) answer one another; an empty kind
    // is a kind of its own.
    void show(const QString &text, bool success, const QString &kind = QString(), Stand stand = Stand::Plain);

signals:
    // The text to put in the status bar now, with its colour; it stays until the next
    // showNow or cleared.
    void showNow(const QString &text, bool success);
    // The bar is to show nothing.
    void cleared();

private:
    struct Entry
    {
        QString text;
        bool success = true;
        QString kind;
        bool keepsBack = false; // a success of another kind waits while its time runs
    };

    void put(const Entry &entry);
    void timeUp();
    bool sameKind(const QString &a, const QString &b) const { return !a.isEmpty() && a == b; }

    QTimer m_time;
    Entry m_shown;
    bool m_showing = false;
    Entry m_waiting;
    bool m_hasWaiting = false;
    QVector<Entry> m_standing; // failures that stay until their success, the latest last
};
