#include "support/SimulatedMeter.h"

#include "support/PeerPriority.h"

#include "pages/PageReadInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstring>

SimulatedMeter::SimulatedMeter(const Options &options) : m_options(options) {}

SimulatedMeter::SimulatedMeter() : SimulatedMeter(Options()) {}

SimulatedMeter::~SimulatedMeter() { stop(); }

QString SimulatedMeter::programPath()
{
    const QString fromEnvironment = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QV_SIM"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(QV_TESTSUPPORT_SIM_PATH);
}

bool SimulatedMeter::start(int timeoutMs)
{
    QStringList args{QStringLiteral("--family"), QString::number(m_options.family),
                     QStringLiteral("--serial"), m_options.serial,
                     QStringLiteral("--slave"),  QString::number(m_options.slave),
                     QStringLiteral("--log"),    m_dir.filePath(QStringLiteral("requests.log"))};
    if (!m_options.firmware.isEmpty())
        args << QStringLiteral("--firmware") << m_options.firmware;
    if (!m_options.modelCode.isEmpty())
        args << QStringLiteral("--model") << m_options.modelCode;
    if (m_options.rtuDevice.isEmpty()) {
        args << QStringLiteral("--tcp") << QStringLiteral("0");
    } else {
        args << QStringLiteral("--rtu") << m_options.rtuDevice << QStringLiteral("--baud")
             << QString::number(m_options.baudRate) << QStringLiteral("--parity") << m_options.parity
             << QStringLiteral("--stop-bits") << QString::number(m_options.stopBits);
    }
    args << m_options.extraArguments;

    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(programPath(), args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("simulator did not start: ") + m_process.errorString();
        return false;
    }
    QString line;
    while (readLine(line, timeoutMs)) {
        if (line.startsWith(QLatin1String("READY"))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.value(1) == QLatin1String("tcp"))
                m_tcpPort = quint16(parts.value(2).toUInt());
            // Set up, it serves as a meter does: in its own time, however busy the machine.
            PeerPriority::raiseProcess(pid_t(m_process.processId()));
            return true;
        }
    }
    m_error = QStringLiteral("simulator not ready: ") + line;
    stop();
    return false;
}

void SimulatedMeter::stop()
{
    resume();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool SimulatedMeter::pause(int atMostMs)
{
    const qint64 pid = m_process.processId();
    if (m_resumer != 0 || m_process.state() != QProcess::Running || pid <= 0)
        return false;
    // Stopped, the meter would not take the end its parent's end asks for: a process of its
    // own continues it at the latest, whatever becomes of the test.
    // Ended early (resume()), it ends its sleep with it.
    const QString resumeLater = QStringLiteral(
                                    "trap 'kill $! 2>/dev/null; exit 0' TERM; sleep %1 & wait $!; kill -CONT %2")
                                    .arg(QString::number(qMax(atMostMs, 1) / 1000.0, 'f', 3))
                                    .arg(pid);
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), resumeLater}, QString(), &m_resumer)
        || m_resumer <= 0) {
        m_resumer = 0;
        m_error = QStringLiteral("the meter's resumer did not start");
        return false;
    }
    if (::kill(pid_t(pid), SIGSTOP) != 0) {
        resume();
        m_error = QStringLiteral("the meter could not be paused: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}

bool SimulatedMeter::resume()
{
    if (m_resumer == 0)
        return true;
    const qint64 pid = m_process.processId();
    const bool resumed = pid > 0 && ::kill(pid_t(pid), SIGCONT) == 0;
    ::kill(pid_t(m_resumer), SIGTERM);
    m_resumer = 0;
    return resumed;
}

bool SimulatedMeter::isRunning() const { return m_process.state() == QProcess::Running; }

bool SimulatedMeter::readLine(QString &line, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs) {
            line = QStringLiteral("(no answer)");
            return false;
        }
        m_process.waitForReadyRead(50);
    }
    line = QString::fromUtf8(m_process.readLine()).trimmed();
    return true;
}

bool SimulatedMeter::query(const QString &line, QString &answer, int timeoutMs)
{
    if (m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("simulator not running");
        return false;
    }
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    if (!readLine(answer, timeoutMs) || (answer != QLatin1String("OK") && !answer.startsWith(QLatin1String("OK ")))) {
        m_error = line + QStringLiteral(": ") + answer;
        return false;
    }
    return true;
}

bool SimulatedMeter::command(const QString &line, int timeoutMs)
{
    QString answer;
    if (!query(line, answer, timeoutMs))
        return false;
    if (answer != QLatin1String("OK")) {
        m_error = line + QStringLiteral(": ") + answer;
        return false;
    }
    return true;
}

static QString commandWords(const QVector<quint16> &words)
{
    QString s;
    for (quint16 w : words)
        s += QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
    return s;
}

static QString bitText(const QVector<bool> &bits)
{
    QString s;
    for (bool b : bits)
        s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

bool SimulatedMeter::setRegisters(int address, const QVector<quint16> &words)
{
    return command(QStringLiteral("set %1 %2").arg(address).arg(commandWords(words)));
}

bool SimulatedMeter::setCoils(int address, const QVector<bool> &bits)
{
    return command(QStringLiteral("coil %1 %2").arg(address).arg(bitText(bits)));
}

bool SimulatedMeter::setInputs(int address, const QVector<bool> &bits)
{
    return command(QStringLiteral("input %1 %2").arg(address).arg(bitText(bits)));
}

bool SimulatedMeter::exceptionOn(int functionCode, int address, int exceptionCode, int replyFunction)
{
    return command(
        QStringLiteral("exception %1 %2 %3 %4").arg(functionCode).arg(address).arg(exceptionCode).arg(replyFunction));
}

bool SimulatedMeter::delayOn(int delayMs, int functionCode, int address)
{
    return command(QStringLiteral("delay %1 %2 %3").arg(delayMs).arg(functionCode).arg(address));
}

bool SimulatedMeter::dropOn(int functionCode, int address)
{
    return command(QStringLiteral("drop %1 %2").arg(functionCode).arg(address));
}

bool SimulatedMeter::strayBytesOn(int count, int functionCode, int address, int gapMs)
{
    return command(QStringLiteral("stray %1 %2 %3 %4").arg(count).arg(functionCode).arg(address).arg(gapMs));
}

bool SimulatedMeter::lateReplyOn(int lateMs, int functionCode, int address)
{
    return command(QStringLiteral("late %1 %2 %3").arg(lateMs).arg(functionCode).arg(address));
}

bool SimulatedMeter::replySlaveOn(int address) { return command(QStringLiteral("reply-slave %1").arg(address)); }

bool SimulatedMeter::garbageFor(int ms) { return command(QStringLiteral("garbage %1").arg(ms)); }

bool SimulatedMeter::clearFaults() { return command(QStringLiteral("clear-faults")); }

bool SimulatedMeter::clearRequests() { return command(QStringLiteral("clear-log")); }

QVector<SimRequest> SimulatedMeter::requests() const
{
    QVector<SimRequest> result;
    QFile file(m_dir.filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 3)
            continue;
        SimRequest r;
        r.functionCode = parts[0].toInt();
        r.address = parts[1].toInt();
        r.count = parts[2].toInt();
        r.data = parts.value(3);
        result << r;
    }
    return result;
}

QVector<SimRequest> SimulatedMeter::requestsSince(int mark) const { return requests().mid(mark); }

QVector<SimRequest> SimulatedMeter::writesSince(int mark, int address) const
{
    QVector<SimRequest> writes;
    for (const SimRequest &r : requestsSince(mark)) {
        if (r.functionCode == 16 && (address < 0 || r.address == address))
            writes << r;
    }
    return writes;
}

QString hexWords(std::initializer_list<int> words, int total)
{
    QString text;
    for (int w : words)
        text += QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
    return text + QStringLiteral("0000").repeated(qMax(0, total - int(words.size())));
}

QVector<SimRequest> blockRequests(const QVector<PageReadInfo> &blocks)
{
    QVector<SimRequest> requests;
    for (const PageReadInfo &b : blocks)
        requests << SimRequest{b.functionCode, b.startAddress, b.count, QString()};
    return requests;
}

QVector<SimRequest> holdingReads(std::initializer_list<QPair<int, int>> blocks)
{
    QVector<SimRequest> requests;
    for (const QPair<int, int> &b : blocks)
        requests << SimRequest{3, b.first, b.second, QString()};
    return requests;
}

QString describeRequests(const QVector<SimRequest> &requests)
{
    QStringList parts;
    for (const SimRequest &r : requests)
        parts << QStringLiteral("fc%1 0x%2/%3")
                     .arg(r.functionCode)
                     .arg(QString::number(r.address, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                     .arg(r.count);
    return parts.join(QStringLiteral("; "));
}

QVector<quint16> SimulatedMeter::registers(int address, int count)
{
    QString answer;
    if (count <= 0 || !query(QStringLiteral("get %1 %2").arg(address).arg(count), answer, 5000))
        return {};
    const QString hex = answer.mid(3);
    if (hex.size() != 4 * count)
        return {};
    QVector<quint16> words;
    for (int i = 0; i < count; ++i)
        words << quint16(hex.midRef(4 * i, 4).toUInt(nullptr, 16));
    return words;
}

QVector<quint16> SimulatedMeter::servedWindow(int pointerAddress, const QVector<quint16> &pointer, int windowAddress,
                                              int windowCount)
{
    QString answer;
    if (windowCount <= 0
        || !query(QStringLiteral("record %1 %2 %3 %4")
                      .arg(pointerAddress)
                      .arg(commandWords(pointer))
                      .arg(windowAddress)
                      .arg(windowCount),
                  answer, 5000))
        return {};
    const QString hex = answer.mid(3);
    if (hex.size() != 4 * windowCount)
        return {};
    QVector<quint16> words;
    for (int i = 0; i < windowCount; ++i)
        words << quint16(hex.midRef(4 * i, 4).toUInt(nullptr, 16));
    return words;
}
