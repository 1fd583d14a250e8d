#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

// A virtual serial cable: socat joins two pseudo-terminals. One end is the link
// "<portsFolder>/COM<n>", which the program opens as COM port n; the other end is
// given to the simulated meter as its RTU device.
class PtyPair
{
public:
    PtyPair(const QString &portsFolder, int comNumber);
    ~PtyPair();

    // Starts socat and waits until both ends exist; false (see errorText) otherwise.
    bool start(int timeoutMs = 5000);
    void stop();

    int comNumber() const { return m_comNumber; }
    // The program's end: "<portsFolder>/COM<n>".
    QString programDevice() const;
    // The meter's end, a link beside the ports folder.
    QString meterDevice() const;
    QString errorText() const { return m_error; }
    // socat's process id while it runs; 0 otherwise.
    qint64 processId() const { return m_socat.processId(); }

private:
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
    QString m_error;
};
