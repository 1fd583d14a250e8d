#pragma once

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

private:
    QString m_portsFolder;
    int m_comNumber;
    QProcess m_socat;
    QString m_error;
};
