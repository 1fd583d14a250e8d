#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <atomic>

// A virtual serial cable: socat joins two pseudo-terminals. One end is the link
// "<portsFolder>/COM<n>", which the program opens as COM port n; the other end is
// given to the simulated meter as its RTU device.
class PtyPair
{
public:
    PtyPair(const QString &portsFolder, int comNumber);
    ~PtyPair();

    // Starts socat and waits until both links name ptys of this socat; false (see
    // errorText) otherwise. Links left by an earlier socat are removed first: the ptys they
    // named may be another program's by now.
    bool start(int timeoutMs = 5000);
    // Ends socat and removes the links it may have left.
    void stop();
    // The cable pulled, as an adapter is unplugged: its links go and socat is killed at
    // once, so that both lines vanish under whoever holds them open. Safe from any thread
    // while the pair runs; stop() or start() afterwards, from the thread that started it.
    void unplug();

    int comNumber() const { return m_comNumber; }
    // The program's end: "<portsFolder>/COM<n>".
    QString programDevice() const;
    // The meter's end, a link beside the ports folder.
    QString meterDevice() const;
    // How many bytes the meter's end holds that the meter has not taken yet (what the
    // program sent a paused meter); -1 when that end cannot be looked at.
    int bytesForMeter() const;
    QString errorText() const { return m_error; }
    // socat's process id while it runs; 0 otherwise.
    qint64 processId() const { return m_socat.processId(); }

    // Whether the link names a pty whose master this pair's socat holds: a link to any
    // other line (another program's pty, one this pair's socat no longer holds) is not.
    bool linkIsOwn(const QString &link) const;

private:
    void removeLinks() const;

    // socat asks the system to end it with the test that started it, so that a test
    // killed or crashed leaves no cable behind. On Linux that is the thread that calls
    // start(): a pair started on a thread lives no longer than that thread.
    class EndingWithParent : public QProcess
    {
    protected:
        void setupChildProcess() override;

    private:
        const qint64 m_parent = QCoreApplication::applicationPid();
    };

    QString m_portsFolder;
    int m_comNumber;
    EndingWithParent m_socat;
    std::atomic<qint64> m_pid{0}; // socat's, while it may run; for unplug() on other threads
    QString m_error;
};
