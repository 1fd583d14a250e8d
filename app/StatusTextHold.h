#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

// Decides what the status bar shows and for how long, so that every text stays readable and
// none passes for another meter's. Results come fast: an update's success is followed at
// once by the page's re-read, a failed save by the periodic read's success a few
// milliseconds later, a meter that stops answering fails one read after another, and with
// several meters open their texts come in between.
//
// Each text stands holdMs, then the bar is cleared. A failure shows at once, whatever
// stands. A success replaces at once a success that is not held, and a failure of its own
// kind (the request that failed has now succeeded); while a failure or a held text stands
// its time, a success of another kind waits and shows once that time is over: every
// write's result in turn, of other successes only the latest. A write's result is never
// dropped: one that a failure replaces before its time is over shows again after it. A
// standing failure (a page read that failed) is not cleared when its time is over: it
// stays, or comes back after the texts that followed it, until a success of its kind, so
// that a link that keeps failing keeps saying so between its failures; its failing again
// shows nothing new. While texts wait, a success that replaces another takes the rest of
// its time, so that successes coming within holdMs of each other keep nothing back for
// ever. Several standing failures come back in turn. An ended request (nobody waits for it
// any more) shows nothing and answers nothing.
//
// A text of a meter whose tab is not the current one is shown naming that meter (its key
// and ": " before the text), a page read's success of such a meter not at all, so that the
// bar never says of the page shown what another meter's page did.
class StatusTextHold : public QObject
{
    Q_OBJECT

public:
    enum class Result { Success, Failure, Ended };
    enum class Stand {
        Plain,        // stands holdMs; a failure keeps successes of other kinds back meanwhile
        Held,         // a write's result: keeps later successes back for its holdMs, never dropped
        UntilSuccess, // a failure that stays until a success of its kind
    };

    struct Text
    {
        QString text;
        Result result = Result::Success;
        // Texts of one kind (a device and operation) answer one another; an empty kind is a
        // kind of its own.
        QString kind;
        Stand stand = Stand::Plain;
        QString meter;              // the meter it tells of; empty: shown as it is, whatever tab is current
        bool shownElsewhere = true; // false: not shown while another meter's tab is current
    };

    explicit StatusTextHold(int holdMs, QObject *parent = nullptr);

    void show(const Text &text);
    // The meter whose tab is current (empty: none); the text shown follows at once.
    void setCurrentMeter(const QString &meter);
    // The shown text's time is over. The timer calls it; a test steps the time with it.
    void timeUp();

signals:
    // The text to put in the status bar now, with its colour; it stays until the next
    // showNow or cleared.
    void showNow(const QString &text, bool success);
    // The bar is to show nothing.
    void cleared();

private:
    struct Entry : Text
    {
        bool success() const { return result == Result::Success; }
        bool keepsBack() const { return !success() || stand == Stand::Held; }
    };

    void showFailure(const Entry &entry);
    void showSuccess(const Entry &entry);
    // Shows the entry; keepTime: it takes the rest of the shown text's time, if any runs.
    void put(const Entry &entry, bool keepTime = false);
    // What follows once the shown text's time is over or it may no longer stand.
    void showNext();
    void wait(const Entry &entry);
    bool visible(const Entry &entry) const;
    QString displayed(const Entry &entry) const;
    bool timeRunning() const { return m_showing && m_time.isActive(); }
    // Index in m_standing of the standing failure of that kind; -1 when none.
    int standingOf(const QString &kind) const;
    bool isShown(const Entry &entry) const
    {
        return m_showing && m_shown.kind == entry.kind && m_shown.text == entry.text && m_shown.meter == entry.meter;
    }
    static bool sameKind(const QString &a, const QString &b) { return !a.isEmpty() && a == b; }

    QTimer m_time;
    Entry m_shown;
    bool m_showing = false;
    QVector<Entry> m_waiting;  // in the order they are to show
    QVector<Entry> m_standing; // failures that stay until their success, in the order they came
    QString m_currentMeter;
};
