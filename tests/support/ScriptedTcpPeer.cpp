#include "support/ScriptedTcpPeer.h"

#include "support/PeerPriority.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int word(const QByteArray &bytes, int at) { return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]); }

constexpr int headerLength = 7;
// The peer's thread looks at its due replies at least this often.
constexpr int idleWaitMs = 5;

} // namespace

ScriptedTcpPeer::~ScriptedTcpPeer() { stop(); }

bool ScriptedTcpPeer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A held handshake: a backlog of 0 lets one connection wait in the accept queue, the filler.
    const int backlog = m_handshakeHoldMs > 0 ? 0 : 4;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, backlog) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    if (m_handshakeHoldMs > 0) {
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return false;
    }
    m_running = true;
    m_worker = std::thread([this] {
        PeerPriority::raiseThisThread();
        run();
    });
    return true;
}

void ScriptedTcpPeer::stop()
{
    m_running = false;
    if (m_worker.joinable())
        m_worker.join();
    if (m_filler >= 0) {
        ::close(m_filler);
        m_filler = -1;
    }
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

void ScriptedTcpPeer::setRegisters(int address, const QVector<quint16> &words)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < words.size() && address + i < m_registers.size(); ++i)
        m_registers[address + i] = words[i];
}

void ScriptedTcpPeer::holdRepliesUntil(int requests)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdUntil = requests;
}

void ScriptedTcpPeer::setPlan(Plan plan)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plan = std::move(plan);
    m_stepPlan = StepPlan();
}

void ScriptedTcpPeer::setStepPlan(StepPlan plan)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stepPlan = std::move(plan);
    m_plan = Plan();
}

QVector<ScriptedTcpPeer::Request> ScriptedTcpPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void ScriptedTcpPeer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

int ScriptedTcpPeer::sends() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sends;
}

void ScriptedTcpPeer::run()
{
    if (m_filler >= 0) {
        // Nothing is accepted until the hold is over; then the filler goes, and the client's
        // repeated connection request finds room.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(m_handshakeHoldMs);
        while (m_running && Clock::now() < end)
            ::poll(nullptr, 0, idleWaitMs);
        const int held = ::accept(m_listener, nullptr, nullptr);
        if (held >= 0)
            ::close(held);
        ::close(m_filler);
        m_filler = -1;
    }
    int client = -1;
    while (m_running) {
        pollfd p{client >= 0 ? client : m_listener, POLLIN, 0};
        ::poll(&p, 1, idleWaitMs);
        if (client < 0) {
            if (p.revents & POLLIN)
                client = ::accept(m_listener, nullptr, nullptr);
            // Each piece of a reply goes out as it is scripted, never held back to join the next.
            const int on = 1;
            if (client >= 0)
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            continue;
        }
        if (p.revents & (POLLERR | POLLHUP)) {
            ::close(client);
            client = -1;
            m_input.clear();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_due.clear();
            continue;
        }
        if (p.revents & POLLIN)
            readFrom(client);
        writeDue(client);
    }
    if (client >= 0)
        ::close(client);
}

void ScriptedTcpPeer::readFrom(int fd)
{
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0)
        return;
    const Clock::time_point now = Clock::now();
    m_input.append(buffer, int(got));
    while (m_input.size() >= headerLength && m_input.size() >= 6 + word(m_input, 4)) {
        const QByteArray frame = m_input.left(6 + word(m_input, 4));
        m_input.remove(0, frame.size());
        std::lock_guard<std::mutex> lock(m_mutex);
        Request request;
        request.index = m_requests.size();
        request.transactionId = word(frame, 0);
        request.functionCode = frame.size() > headerLength ? quint8(frame[headerLength]) : 0;
        if (frame.size() >= headerLength + 5) {
            request.address = word(frame, headerLength + 1);
            request.count = word(frame, headerLength + 3);
        }
        request.arrived = now;
        m_requests << request;
        if (m_stepPlan) {
            for (const Step &step : m_stepPlan(request, replyTo(frame)))
                m_due << Due{now + std::chrono::milliseconds(step.afterMs), step.bytes};
            continue;
        }
        const int afterMs = m_plan ? m_plan(request) : 0;
        if (afterMs >= 0)
            m_due << Due{now + std::chrono::milliseconds(afterMs), replyTo(frame)};
    }
}

QByteArray ScriptedTcpPeer::replyTo(const QByteArray &frame) const
{
    QByteArray pdu;
    const int functionCode = frame.size() > headerLength ? quint8(frame[headerLength]) : 0;
    const int address = frame.size() >= headerLength + 5 ? word(frame, headerLength + 1) : 0;
    const int count = frame.size() >= headerLength + 5 ? word(frame, headerLength + 3) : 0;
    if (functionCode == 3 && count >= 1 && count <= 125 && address + count <= 0x10000) {
        pdu.append(char(3)).append(char(2 * count));
        for (int i = 0; i < count; ++i)
            pdu.append(char(m_registers[address + i] >> 8)).append(char(m_registers[address + i]));
    } else if ((functionCode == 1 || functionCode == 2) && count >= 1 && count <= 2000) {
        pdu.append(char(functionCode)).append(char((count + 7) / 8)).append(QByteArray((count + 7) / 8, '\0'));
    } else {
        pdu.append(char(functionCode | 0x80)).append(char(1)); // an illegal function
    }
    QByteArray reply = frame.left(4);
    reply.append(char((pdu.size() + 1) >> 8)).append(char(pdu.size() + 1)).append(frame.at(6)).append(pdu);
    return reply;
}

void ScriptedTcpPeer::writeDue(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Clock::time_point now = Clock::now();
    if (m_requests.size() < m_holdUntil)
        return;
    if (m_holdUntil > 0) {
        QByteArray burst;
        for (int i = 0; i < m_due.size();) {
            if (m_due[i].at > now) {
                ++i;
                continue;
            }
            burst += m_due[i].bytes;
            m_due.remove(i);
        }
        m_holdUntil = 0;
        ::send(fd, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL);
        ++m_sends;
        return;
    }
    for (int i = 0; i < m_due.size();) {
        if (m_due[i].at > now) {
            ++i;
            continue;
        }
        ::send(fd, m_due[i].bytes.constData(), size_t(m_due[i].bytes.size()), MSG_NOSIGNAL);
        ++m_sends;
        m_due.remove(i);
    }
}
