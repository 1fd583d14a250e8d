#include "support/ScriptedRtuPeer.h"

#include "support/PeerPriority.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

int word(const QByteArray &frame, int at) { return quint8(frame[at]) << 8 | quint8(frame[at + 1]); }

// The peer's thread looks at its due writes at least this often.
constexpr auto idleWait = std::chrono::milliseconds(20);

} // namespace

ScriptedRtuPeer::ScriptedRtuPeer(const QString &devicePath, int slave)
    : m_path(devicePath), m_slave(slave), m_registers(0x10000, 0)
{}

ScriptedRtuPeer::~ScriptedRtuPeer() { stop(); }

bool ScriptedRtuPeer::start()
{
    m_fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    ::tcsetattr(m_fd, TCSANOW, &tio);
    m_running = true;
    m_worker = std::thread([this] {
        PeerPriority::raiseThisThread();
        run();
    });
    return true;
}

void ScriptedRtuPeer::stop()
{
    m_running = false;
    if (m_worker.joinable())
        m_worker.join();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void ScriptedRtuPeer::setRegisters(int address, const QVector<quint16> &words)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < words.size() && address + i < m_registers.size(); ++i)
        m_registers[address + i] = words[i];
}

void ScriptedRtuPeer::setPlan(Plan plan)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plan = std::move(plan);
}

QVector<ScriptedRtuPeer::Request> ScriptedRtuPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

QVector<ScriptedRtuPeer::Write> ScriptedRtuPeer::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

QVector<ScriptedRtuPeer::Write> ScriptedRtuPeer::writesFor(int requestIndex) const
{
    QVector<Write> found;
    for (const Write &w : writes())
        if (w.requestIndex == requestIndex)
            found << w;
    return found;
}

QByteArray ScriptedRtuPeer::withChecksum(const QByteArray &body)
{
    const quint16 crc = crc16(body);
    QByteArray frame = body;
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray ScriptedRtuPeer::noise() { return QByteArray::fromHex("5a3c9ff00155"); }

void ScriptedRtuPeer::run()
{
    char buffer[512];
    while (m_running) {
        auto wait = Clock::duration(idleWait);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Due &d : qAsConst(m_due))
                wait = std::min(wait, std::max(Clock::duration::zero(), d.at - Clock::now()));
        }
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
        const timespec timeout{time_t(us / 1000000), long(us % 1000000) * 1000};
        pollfd p{m_fd, POLLIN, 0};
        if (::ppoll(&p, 1, &timeout, nullptr) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            const Clock::time_point at = Clock::now();
            for (ssize_t i = 0; i < n; ++i)
                onByte(buffer[i], at);
        }
        writeDue();
    }
}

int ScriptedRtuPeer::frameLength() const
{
    if (m_frame.size() < 2)
        return 0;
    const int functionCode = quint8(m_frame[1]);
    if (functionCode != 15 && functionCode != 16)
        return 8;
    return m_frame.size() < 7 ? 0 : 9 + quint8(m_frame[6]);
}

void ScriptedRtuPeer::onByte(char byte, Clock::time_point at)
{
    if (m_frame.isEmpty())
        m_frameStart = at;
    m_frame.append(byte);
    const int length = frameLength();
    if (length == 0 || m_frame.size() < length)
        return;
    Request request;
    request.slave = quint8(m_frame[0]);
    request.functionCode = quint8(m_frame[1]);
    request.address = word(m_frame, 2);
    request.count = word(m_frame, 4);
    request.frame = m_frame;
    request.firstByte = m_frameStart;
    request.lastByte = at;
    m_frame.clear();
    handle(request);
}

void ScriptedRtuPeer::handle(Request request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    request.index = m_requests.size();
    m_requests << request;
    const QByteArray body = request.frame.left(request.frame.size() - 2);
    // A meter answers only a whole frame addressed to it.
    if (request.slave != m_slave || withChecksum(body) != request.frame)
        return;
    const QByteArray reply = replyTo(request);
    const QVector<Step> steps = m_plan ? m_plan(request, reply) : QVector<Step>{{0, reply}};
    for (const Step &step : steps)
        m_due << Due{request.lastByte + std::chrono::milliseconds(step.afterMs), request.index, step.afterMs,
                     step.bytes};
}

QByteArray ScriptedRtuPeer::replyTo(const Request &request)
{
    QByteArray body;
    body.append(char(m_slave));
    if (request.functionCode == 3 && request.count >= 1 && request.count <= 125
        && request.address + request.count <= m_registers.size()) {
        body.append(char(3));
        body.append(char(2 * request.count));
        for (int i = 0; i < request.count; ++i) {
            const quint16 w = m_registers[request.address + i];
            body.append(char(w >> 8));
            body.append(char(w & 0xFF));
        }
    } else if (request.functionCode == 16 && request.address + request.count <= m_registers.size()) {
        for (int i = 0; i < request.count; ++i)
            m_registers[request.address + i] = quint16(word(request.frame, 7 + 2 * i));
        body.append(request.frame.mid(1, 5));
    } else {
        body.append(char(request.functionCode | 0x80));
        body.append(char(1)); // illegal function
    }
    return withChecksum(body);
}

void ScriptedRtuPeer::writeDue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::stable_sort(m_due.begin(), m_due.end(), [](const Due &a, const Due &b) { return a.at < b.at; });
    while (!m_due.isEmpty() && m_due.first().at <= Clock::now()) {
        const Due due = m_due.takeFirst();
        // Stamped before the bytes go: the program may read them and answer before this
        // thread runs again, which a stamp taken after write() would place too late.
        const Clock::time_point at = Clock::now();
        qint64 written = 0;
        while (written < due.bytes.size()) {
            const ssize_t n = ::write(m_fd, due.bytes.constData() + written, size_t(due.bytes.size() - written));
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
            written += qMax<ssize_t>(n, 0);
        }
        m_writes << Write{due.requestIndex, due.afterMs, at, due.bytes};
    }
}
