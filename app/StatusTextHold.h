#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Keeps a text in the status bar readable for its whole time: an update's success is
// followed at once by the success of the page's re-read, which would replace it within
// milliseconds. While a held text stands, a later success text waits until its time is
// over and then shows; a failure or warning shows at once and ends the hold.
class StatusTextHold : public QObject
{
    Q_OBJECT

public:
    explicit StatusTextHold(int holdMs, QObject *parent = nullptr);

    // Shows text now, or (a success while a text is held) once the held text's time is over.
    // held: the text is held for holdMs.
    void show(const QString &text, bool success, bool held = false);

signals:
    // The text to put in the status bar now, with its colour.
    void showNow(const QString &text, bool success);

private:
    void release();

    QTimer m_hold;
    QString m_waiting;
    bool m_hasWaiting = false;
};
