#include "support/PtyPair.h"

#include "support/PeerPriority.h"

#include "platform/EndWithParent.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The ptys whose master the process holds open, as "/dev/pts/<n>": the ones it made
// (Linux tells a master's pty in its fd's "tty-index").
QSet<QString> ptysMadeBy(qint64 pid)
{
    QSet<QString> lines;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    static const QRegularExpression index(QStringLiteral("^tty-index:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!QFile::symLinkTarget(fds.filePath(fd)).endsWith(QLatin1String("ptmx")))
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpressionMatch match = index.match(QString::fromLatin1(info.readAll()));
        if (match.hasMatch())
            lines.insert(QStringLiteral("/dev/pts/") + match.captured(1));
    }
    return lines;
}

} // namespace

void PtyPair::EndingWithParent::setupChildProcess()
{
    // The request holds from here on; a test that ended before it has already handed
    // the child to another parent.
    if (endWithParent() && ::getppid() != pid_t(m_parent))
        ::_exit(1);
}

PtyPair::PtyPair(const QString &portsFolder, int comNumber) : m_portsFolder(portsFolder), m_comNumber(comNumber) {}

PtyPair::~PtyPair() { stop(); }

bool PtyPair::linkIsOwn(const QString &link) const
{
    const QString line = QFileInfo(link).canonicalFilePath();
    return !line.isEmpty() && ptysMadeBy(m_socat.processId()).contains(line);
}

void PtyPair::removeLinks() const
{
    QFile::remove(programDevice());
    QFile::remove(QDir::cleanPath(meterDevice()));
}

QString PtyPair::programDevice() const
{
    return QDir(m_portsFolder).filePath(QStringLiteral("COM%1").arg(m_comNumber));
}

QString PtyPair::meterDevice() const
{
    return QDir(m_portsFolder).filePath(QStringLiteral("../meter-side-COM%1").arg(m_comNumber));
}

int PtyPair::bytesForMeter() const
{
    // A second descriptor of the meter's end: the input queue is the terminal's, so the
    // count is what the meter has yet to read, and nothing is taken from it.
    const int fd = ::open(QFile::encodeName(QDir::cleanPath(meterDevice())).constData(),
                          O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int waiting = 0;
    const bool told = ::ioctl(fd, FIONREAD, &waiting) == 0;
    ::close(fd);
    return told ? waiting : -1;
}

bool PtyPair::start(int timeoutMs)
{
    QDir().mkpath(m_portsFolder);
    // Links an earlier socat left (one killed) name freed ptys, which the system may have
    // given another program meanwhile: nothing may take them for this pair's.
    removeLinks();
    const QString options = QStringLiteral(",raw,echo=0,link=");
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty") + options + programDevice(),
                   QStringLiteral("pty") + options + QDir::cleanPath(meterDevice())});
    if (!m_socat.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("socat did not start: ") + m_socat.errorString();
        return false;
    }
    m_pid.store(m_socat.processId());
    // The relay is the cable: it carries bytes at once, however busy the machine.
    PeerPriority::raiseProcess(pid_t(m_socat.processId()));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // A link is this pair's once it names a pty that this socat made.
        if (linkIsOwn(programDevice()) && linkIsOwn(meterDevice()))
            return true;
        if (m_socat.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("socat ended: ") + QString::fromLocal8Bit(m_socat.readAll());
            return false;
        }
        QThread::msleep(20);
    }
    m_error = QStringLiteral("socat made no links to its own ptys in time");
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
    // A socat killed leaves its links behind, naming ptys that are no longer the pair's.
    if (m_pid.exchange(0) != 0)
        removeLinks();
}

void PtyPair::unplug()
{
    const qint64 pid = m_pid.load();
    if (pid == 0)
        return;
    removeLinks();
    ::kill(pid_t(pid), SIGKILL);
}
