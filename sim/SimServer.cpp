#include "sim/SimServer.h"

#include "platform/EndWithParent.h"

#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <ctime>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopSignal = 0; // the signal that asks it to end; 0: none

void onSignal(int number) { stopSignal = number; }

// Ends the simulator on the signal, unless whoever started it asked it to ignore that
// one: a shell ignores interrupts for a script's background jobs, nohup hang-ups.
void handleSignal(int number, bool unlessIgnored)
{
    struct sigaction action = {};
    if (unlessIgnored && sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
        return;
    action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr); // no restart: the wait for requests returns at once
}

const char *signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "?";
    }
}

// Whether the serial line's other end has gone: a pty whose master closed (the socat of a
// pty pair ended), a serial adapter unplugged.
bool lineHungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

int word16(const uint8_t *p) { return (p[0] << 8) | p[1]; }

QString hexBytes(const uint8_t *p, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("%1").arg(uint(p[i]), 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

qint64 monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Garbage on the line comes in chunks this often, while it lasts.
constexpr int garbageIntervalMs = 50;

} // namespace

SimServer::SimServer(SimRegisterImage &image, const Options &options) : m_image(image), m_options(options)
{
    reopenLog();
    if (options.strayBytes > 0)
        m_faults << Fault{Fault::Stray, 0, -1, options.strayBytes, qMax(options.faultAfter, 0)};
    if (options.lateReplyMs > 0)
        m_faults << Fault{Fault::Late, 0, -1, options.lateReplyMs, qMax(options.faultAfter, 0)};
    m_replySlave = options.replySlave;
}

SimServer::~SimServer()
{
    for (int c : qAsConst(m_clients))
        ::close(c);
    if (m_serverSocket >= 0)
        ::close(m_serverSocket);
    if (m_ctx) {
        if (m_options.tcpPort < 0)
            modbus_close(m_ctx);
        modbus_free(m_ctx);
    }
    if (m_log)
        fclose(m_log);
}

void SimServer::reopenLog()
{
    if (m_log)
        fclose(m_log);
    m_log = m_options.logPath.isEmpty() ? nullptr : fopen(m_options.logPath.toLocal8Bit().constData(), "w");
}

void SimServer::logRequest(int functionCode, int address, int count, const QString &data)
{
    if (!m_log)
        return;
    fprintf(m_log, "%d %d %d%s%s\n", functionCode, address, count, data.isEmpty() ? "" : " ",
            data.toLatin1().constData());
    fflush(m_log);
}

bool SimServer::openTcp()
{
    m_ctx = modbus_new_tcp(m_options.host.toLatin1().constData(), m_options.tcpPort);
    if (!m_ctx)
        return false;
    m_serverSocket = modbus_tcp_listen(m_ctx, 16);
    if (m_serverSocket < 0)
        return false;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(m_serverSocket, reinterpret_cast<sockaddr *>(&address), &length);
    printf("READY tcp %d\n", ntohs(address.sin_port));
    fflush(stdout);
    return true;
}

bool SimServer::openRtu()
{
    m_ctx = modbus_new_rtu(m_options.rtuDevice.toLocal8Bit().constData(), m_options.baudRate, m_options.parity, 8,
                           m_options.stopBits);
    if (!m_ctx)
        return false;
    modbus_set_slave(m_ctx, m_options.slave);
    if (modbus_connect(m_ctx) != 0)
        return false;
    printf("READY rtu %s\n", m_options.rtuDevice.toLocal8Bit().constData());
    fflush(stdout);
    return true;
}

const SimServer::Fault *SimServer::matchingFault(Fault::Kind kind, int functionCode, int address, int count) const
{
    for (const Fault &f : m_faults) {
        if (f.kind != kind || (f.functionCode != 0 && f.functionCode != functionCode))
            continue;
        if (f.address < 0 || (f.address >= address && f.address < address + qMax(count, 1)))
            return &f;
    }
    return nullptr;
}

SimServer::Fault SimServer::takeOneTimeFault(Fault::Kind kind, int functionCode, int address, int count)
{
    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &f = m_faults[i];
        if (f.kind != kind || (f.functionCode != 0 && f.functionCode != functionCode))
            continue;
        if (f.address >= 0 && (f.address < address || f.address >= address + qMax(count, 1)))
            continue;
        if (f.skip > 0) {
            --f.skip;
            return Fault{kind, 0, -1, 0};
        }
        const Fault taken = f;
        m_faults.remove(i);
        return taken;
    }
    return Fault{kind, 0, -1, 0};
}

bool SimServer::garbageActive() const { return m_garbageUntilMs > 0 && monotonicMs() < m_garbageUntilMs; }

void SimServer::writeNoise(int fd, int bytes, bool unasked)
{
    QByteArray noise(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i) {
        // xorshift: the same noise in every run
        m_noiseSeed ^= m_noiseSeed << 13;
        m_noiseSeed ^= m_noiseSeed >> 17;
        m_noiseSeed ^= m_noiseSeed << 5;
        noise[i] = char(m_noiseSeed & 0xFF);
    }
    int written = 0;
    while (written < bytes) {
        // Unasked noise never waits for a peer that does not read.
        const ssize_t n = m_options.tcpPort >= 0 ? ::send(fd, noise.constData() + written, size_t(bytes - written),
                                                          MSG_NOSIGNAL | (unasked ? MSG_DONTWAIT : 0))
                                                 : ::write(fd, noise.constData() + written, size_t(bytes - written));
        if (n <= 0)
            return;
        written += int(n);
    }
}

void SimServer::stayBusy(int fd, int ms)
{
    usleep(useconds_t(ms) * 1000);
    // A meter busy with a late reply does not hear the requests sent in the meantime.
    if (m_options.tcpPort < 0)
        tcflush(fd, TCIFLUSH);
}

void SimServer::reply(const uint8_t *query, int length, int exceptionCode, const Fault &stray, int lateMs,
                      int replyFunction)
{
    const int fd = modbus_get_socket(m_ctx);
    if (lateMs > 0)
        stayBusy(fd, lateMs);
    if (stray.value > 0) {
        writeNoise(fd, stray.value);
        // Noise as a line turnaround gives it: the true reply follows a while later.
        if (stray.gapMs > 0)
            stayBusy(fd, stray.gapMs);
    }
    QByteArray request(reinterpret_cast<const char *>(query), length);
    if (m_replySlave >= 0)
        request[modbus_get_header_length(m_ctx) - 1] = char(m_replySlave);
    const auto *q = reinterpret_cast<const uint8_t *>(request.constData());
    if (exceptionCode < 0)
        modbus_reply(m_ctx, q, length, m_image.mapping());
    else if (exceptionCode < MODBUS_EXCEPTION_MAX && replyFunction == 0)
        modbus_reply_exception(m_ctx, q, unsigned(exceptionCode));
    else
        replyRawException(q, exceptionCode, replyFunction);
}

void SimServer::replyRawException(const uint8_t *query, int exceptionCode, int replyFunction)
{
    // libmodbus sends only the codes it knows, for the request's own function; a meter may
    // send any.
    const int offset = modbus_get_header_length(m_ctx);
    const uint8_t function = uint8_t((replyFunction != 0 ? replyFunction : query[offset]) | 0x80);
    if (m_options.tcpPort < 0) {
        uint8_t raw[] = {query[0], function, uint8_t(exceptionCode)};
        modbus_send_raw_request(m_ctx, raw, int(sizeof raw));
        return;
    }
    const uint8_t adu[] = {query[0], query[1], 0, 0, 0, 3, query[6], function, uint8_t(exceptionCode)};
    ::send(modbus_get_socket(m_ctx), adu, sizeof adu, MSG_NOSIGNAL);
}

SimServer::Outcome SimServer::handle(const uint8_t *query, int length)
{
    const int offset = modbus_get_header_length(m_ctx);
    if (length < offset + 5)
        return Outcome::Reply;
    const int functionCode = query[offset];
    const int address = word16(query + offset + 1);
    int count = word16(query + offset + 3);
    QString data;
    switch (functionCode) {
    case 5:
        data = word16(query + offset + 3) == 0xFF00 ? QStringLiteral("1") : QStringLiteral("0");
        count = 1;
        break;
    case 6:
        data = hexBytes(query + offset + 3, 2);
        count = 1;
        break;
    case 15:
    case 16: {
        const int bytes = qMin<int>(query[offset + 5], length - offset - 6);
        data = hexBytes(query + offset + 6, qMax(bytes, 0));
        break;
    }
    default:
        break;
    }
    logRequest(functionCode, address, count, data);
    m_image.beforeRequest();

    if (garbageActive()) {
        writeNoise(modbus_get_socket(m_ctx), 5 + int(m_noiseSeed % 40));
        return Outcome::Answered;
    }
    if (matchingFault(Fault::Drop, functionCode, address, count))
        return Outcome::Drop;
    if (const Fault *delay = matchingFault(Fault::Delay, functionCode, address, count))
        usleep(useconds_t(delay->value) * 1000);
    const Fault stray = takeOneTimeFault(Fault::Stray, functionCode, address, count);
    const int late = takeOneTimeFault(Fault::Late, functionCode, address, count).value;
    if (const Fault *exception = matchingFault(Fault::Exception, functionCode, address, count)) {
        reply(query, length, exception->value, stray, late, exception->replyFunction);
        return Outcome::Answered;
    }
    // A write is applied by the reply; the record window a pointer write selects is
    // filled right after it.
    reply(query, length, -1, stray, late);
    if (functionCode == 16 || functionCode == 6)
        m_image.afterRegisterWrite(address, count);
    return Outcome::Answered;
}

QString SimServer::runCommand(const QString &line)
{
    const QStringList p = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.isEmpty())
        return QString();
    const QString &c = p[0];
    auto number = [&](int i, int fallback) {
        bool ok = false;
        const int v = p.value(i).toInt(&ok, 0);
        return ok ? v : fallback;
    };
    if (c == QLatin1String("set") && p.size() == 3) {
        const QString hex = p[2];
        QVector<quint16> words;
        for (int i = 0; i + 4 <= hex.size(); i += 4)
            words << quint16(hex.mid(i, 4).toUInt(nullptr, 16));
        m_image.setRegisters(number(1, 0), words);
    } else if ((c == QLatin1String("coil") || c == QLatin1String("input")) && p.size() == 3) {
        QVector<bool> bits;
        for (const QChar ch : p[2])
            bits << (ch == QLatin1Char('1'));
        m_image.setBits(c == QLatin1String("coil"), number(1, 0), bits);
    } else if (c == QLatin1String("exception") && p.size() >= 3) {
        Fault exception{Fault::Exception, number(1, 0), number(2, -1), qBound(0, number(3, 2), 255)};
        exception.replyFunction = qBound(0, number(4, 0), 127);
        m_faults << exception;
    } else if (c == QLatin1String("delay") && p.size() >= 2) {
        m_faults << Fault{Fault::Delay, number(2, 0), number(3, -1), number(1, 0)};
    } else if (c == QLatin1String("drop")) {
        m_faults << Fault{Fault::Drop, number(1, 0), number(2, -1), 0};
    } else if (c == QLatin1String("stray") && p.size() >= 2) {
        m_faults << Fault{
            Fault::Stray, number(2, 0), number(3, -1), qBound(1, number(1, 3), 256), 0, qBound(0, number(4, 0), 60000)};
    } else if (c == QLatin1String("late") && p.size() >= 2) {
        m_faults << Fault{Fault::Late, number(2, 0), number(3, -1), qMax(number(1, 0), 1)};
    } else if (c == QLatin1String("reply-slave") && p.size() == 2) {
        m_replySlave = qBound(-1, number(1, -1), 255);
    } else if (c == QLatin1String("garbage") && p.size() == 2) {
        m_garbageUntilMs = monotonicMs() + qMax(number(1, 0), 0);
    } else if (c == QLatin1String("clear-faults")) {
        m_faults.clear();
        m_replySlave = -1;
        m_garbageUntilMs = 0;
    } else if (c == QLatin1String("record") && p.size() == 5) {
        return servedRecord(number(1, -1), p[2], number(3, -1), number(4, 0));
    } else if (c == QLatin1String("get") && p.size() == 3) {
        return heldRegisters(number(1, -1), number(2, 0));
    } else if (c == QLatin1String("clear-log")) {
        reopenLog();
    } else if (c == QLatin1String("quit")) {
        endServing(End::Quit);
    } else {
        return QStringLiteral("ERROR unknown command: ") + line;
    }
    return QStringLiteral("OK");
}

// What a log's record window holds once its pointer is written: the pointer words are
// applied as a write over the wire applies them (but not logged), and the window's words
// come back in hex after the "OK", so that a test can compare what the program read.
QString SimServer::servedRecord(int pointerAddress, const QString &pointerHex, int windowAddress, int windowCount)
{
    const modbus_mapping_t *mapping = m_image.mapping();
    QVector<quint16> pointer;
    for (int i = 0; i + 4 <= pointerHex.size(); i += 4)
        pointer << quint16(pointerHex.mid(i, 4).toUInt(nullptr, 16));
    const auto inImage = [mapping](int address, int count) {
        return address >= 0 && count > 0 && address + count <= mapping->nb_registers;
    };
    if (!inImage(pointerAddress, pointer.size()) || !inImage(windowAddress, windowCount))
        return QStringLiteral("ERROR no such registers");
    m_image.beforeRequest();
    m_image.setRegisters(pointerAddress, pointer);
    m_image.afterRegisterWrite(pointerAddress, pointer.size());
    QString words;
    for (int i = 0; i < windowCount; ++i)
        words += QStringLiteral("%1").arg(uint(mapping->tab_registers[windowAddress + i]), 4, 16, QLatin1Char('0'));
    return QStringLiteral("OK ") + words.toUpper();
}

// The holding registers as a read over the wire would find them now (the clock and the
// counters brought up to date, nothing logged): what a test checks the meter holds with,
// apart from the requests the program sent.
QString SimServer::heldRegisters(int address, int count)
{
    const modbus_mapping_t *mapping = m_image.mapping();
    if (address < 0 || count <= 0 || address + count > mapping->nb_registers)
        return QStringLiteral("ERROR no such registers");
    m_image.beforeRequest();
    QString words;
    for (int i = 0; i < count; ++i)
        words += QStringLiteral("%1").arg(uint(mapping->tab_registers[address + i]), 4, 16, QLatin1Char('0'));
    return QStringLiteral("OK ") + words.toUpper();
}

bool SimServer::readCommands()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return false;
    if (n <= 0) {
        // The end of the commands ends the meter, as "quit" does: whoever started it has
        // closed its input or has ended, and nobody is left to stop it.
        endServing(End::InputEnded, n < 0 ? QString::fromLocal8Bit(strerror(errno)) : QString());
        return false;
    }
    m_commandBuffer.append(buffer, int(n));
    int newline;
    while ((newline = m_commandBuffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_commandBuffer.left(newline)).trimmed();
        m_commandBuffer.remove(0, newline + 1);
        const QString answer = runCommand(line);
        if (!answer.isEmpty()) {
            printf("%s\n", answer.toUtf8().constData());
            fflush(stdout);
        }
    }
    return true;
}

// Waits up to one tick for the command channel, a new TCP client or a request; sends the
// unasked garbage of an armed garbage fault meanwhile. False when the wait failed.
bool SimServer::waitForActivity(fd_set &readable)
{
    const bool tcp = m_options.tcpPort >= 0;
    FD_ZERO(&readable);
    int highest = -1;
    auto watch = [&](int fd) {
        FD_SET(fd, &readable);
        highest = qMax(highest, fd);
    };
    if (m_options.commandsOnInput)
        watch(STDIN_FILENO);
    if (tcp) {
        watch(m_serverSocket);
        for (int c : qAsConst(m_clients))
            watch(c);
    } else {
        watch(modbus_get_socket(m_ctx));
    }
    const bool garbage = garbageActive();
    if (garbage && monotonicMs() - m_lastGarbageMs >= garbageIntervalMs) {
        // Unasked garbage between the requests as well.
        m_lastGarbageMs = monotonicMs();
        if (tcp) {
            for (int c : qAsConst(m_clients))
                writeNoise(c, 16 + int(m_noiseSeed % 48), true);
        } else {
            writeNoise(modbus_get_socket(m_ctx), 16 + int(m_noiseSeed % 48), true);
        }
    }
    timeval tick{0, garbage ? garbageIntervalMs * 1000 : 200000};
    if (select(highest + 1, &readable, nullptr, nullptr, &tick) < 0) {
        FD_ZERO(&readable);
        if (errno == EINTR)
            return true;
        endServing(End::WaitFailed, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

// Accepts a new client and answers the requests that have come in; a client whose
// request is dropped or whose connection ends is closed.
void SimServer::serveTcp(const fd_set &readable)
{
    uint8_t query[MODBUS_MAX_ADU_LENGTH];
    if (FD_ISSET(m_serverSocket, &readable)) {
        const int client = ::accept(m_serverSocket, nullptr, nullptr);
        if (client >= 0)
            m_clients << client;
    }
    for (int i = m_clients.size() - 1; i >= 0; --i) {
        const int client = m_clients[i];
        if (!FD_ISSET(client, &readable))
            continue;
        modbus_set_socket(m_ctx, client);
        const int length = modbus_receive(m_ctx, query);
        Outcome outcome = Outcome::Drop;
        if (length > 0)
            outcome = handle(query, length);
        else if (length == 0)
            continue;
        if (outcome == Outcome::Reply)
            modbus_reply(m_ctx, query, length, m_image.mapping());
        if (outcome == Outcome::Drop) {
            ::close(client);
            m_clients.remove(i);
        }
    }
}

void SimServer::serveRtu(const fd_set &readable)
{
    if (!FD_ISSET(modbus_get_socket(m_ctx), &readable))
        return;
    // A line without its other end reads as always ready and never brings a byte.
    if (lineHungUp(modbus_get_socket(m_ctx))) {
        endServing(End::LineClosed);
        return;
    }
    uint8_t query[MODBUS_MAX_ADU_LENGTH];
    const int length = modbus_receive(m_ctx, query);
    if (length > 0) {
        // A dropped request over a serial line is one left without an answer.
        if (handle(query, length) == Outcome::Reply)
            modbus_reply(m_ctx, query, length, m_image.mapping());
    } else if (length < 0) {
        modbus_flush(m_ctx);
    }
}

bool SimServer::inputCanBringCommands()
{
    struct stat input = {};
    if (::fstat(STDIN_FILENO, &input) != 0)
        return false;
    struct stat null = {};
    return !(S_ISCHR(input.st_mode) && ::stat("/dev/null", &null) == 0 && input.st_rdev == null.st_rdev);
}

void SimServer::endServing(End end, const QString &reason)
{
    if (m_end != End::None)
        return;
    m_end = end;
    m_endReason = reason;
}

int SimServer::sayWhyItEnds() const
{
    QByteArray why;
    int exitCode = 0;
    if (stopSignal != 0 && m_end == End::None) {
        // The system ends it with SIGTERM when the process that started it ends (never
        // under nohup, which does not ask for that).
        why = stopSignal == SIGTERM && m_options.endsWithStarter && parentHasEnded() ? QByteArray("the process that started it ended")
                                                        : QByteArray("signal ") + signalName(stopSignal);
    } else {
        switch (m_end) {
        case End::InputEnded:
            why = m_endReason.isEmpty() ? QByteArray("the end of its input")
                                        : "its input failed: " + m_endReason.toLocal8Bit();
            break;
        case End::Quit:
            why = "\"quit\" on its input";
            break;
        case End::LineClosed:
            why = "its serial line " + m_options.rtuDevice.toLocal8Bit() + " closed: the other end went away";
            exitCode = 1;
            break;
        case End::WaitFailed:
        case End::None:
            why = "cannot wait for requests: " + m_endReason.toLocal8Bit();
            exitCode = 1;
            break;
        }
    }
    fprintf(stderr, "quorvane2-sim: ends: %s\n", why.constData());
    return exitCode;
}

bool SimServer::startedUnderNohup()
{
    struct sigaction action = {};
    return sigaction(SIGHUP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void SimServer::catchStopSignals()
{
    handleSignal(SIGTERM, false);
    handleSignal(SIGINT, true);
    handleSignal(SIGHUP, true);
}

int SimServer::run()
{
    std::signal(SIGPIPE, SIG_IGN);
    if (!m_image.mapping()) {
        fprintf(stderr, "quorvane2-sim: cannot allocate the register image\n");
        return 1;
    }
    const bool tcp = m_options.tcpPort >= 0;
    if (!(tcp ? openTcp() : openRtu())) {
        fprintf(stderr, "quorvane2-sim: cannot open %s: %s\n",
                tcp ? "the TCP port" : m_options.rtuDevice.toLocal8Bit().constData(), modbus_strerror(errno));
        return 1;
    }
    if (!m_options.commandsOnInput)
        fprintf(stderr, "quorvane2-sim: its input is /dev/null, no console: it serves until a signal (kill PID)%s\n",
                m_options.endsWithStarter ? " or the end of the process that started it" : "");
    while (m_end == End::None && !stopSignal) {
        fd_set readable;
        if (!waitForActivity(readable))
            break;
        if (FD_ISSET(STDIN_FILENO, &readable))
            readCommands();
        if (tcp)
            serveTcp(readable);
        else
            serveRtu(readable);
    }
    return sayWhyItEnds();
}
