#include "support/PtyPair.h"

#include "support/PeerPriority.h"

#include "platform/EndWithParent.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

void PtyPair::EndingWithParent::setupChildProcess()
{
    // The request holds from here on; a test that ended before it has already handed
    // the child to another parent.
    if (endWithParent() && ::getppid() != pid_t(m_parent))
        ::_exit(1);
}

PtyPair::PtyPair(const QString &portsFolder, int comNumber) : m_portsFolder(portsFolder), m_comNumber(comNumber) {}

PtyPair::~PtyPair() { stop(); }

QString PtyPair::programDevice() const
{
    return QDir(m_portsFolder).filePath(QStringLiteral("COM%1").arg(m_comNumber));
}

QString PtyPair::meterDevice() const
{
    return QDir(m_portsFolder).filePath(QStringLiteral("../meter-side-COM%1").arg(m_comNumber));
}

bool PtyPair::start(int timeoutMs)
{
    QDir().mkpath(m_portsFolder);
    const QString options = QStringLiteral(",raw,echo=0,link=");
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty") + options + programDevice(),
                   QStringLiteral("pty") + options + QDir::cleanPath(meterDevice())});
    if (!m_socat.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("socat did not start: ") + m_socat.errorString();
        return false;
    }
    // The relay is the cable: it carries bytes at once, however busy the machine.
    PeerPriority::raiseProcess(pid_t(m_socat.processId()));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (QFileInfo::exists(programDevice()) && QFileInfo::exists(meterDevice()))
            return true;
        if (m_socat.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("socat ended: ") + QString::fromLocal8Bit(m_socat.readAll());
            return false;
        }
        QThread::msleep(20);
    }
    m_error = QStringLiteral("socat made no pty links in time");
    return false;
}

void PtyPair::stop()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(2000)) {
            m_socat.kill();
            m_socat.waitForFinished(2000);
        }
    }
}
