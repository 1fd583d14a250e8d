#pragma once

#include <QVector>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// A Modbus TCP meter on 127.0.0.1 that the test scripts request by request: it serves
// holding registers (function 3) and bits, all off (functions 1 and 2), to one connection
// at a time and answers each request when the test's plan says (at once, late, never, in
// pieces, with other bytes), time-stamping each request as it arrives. Its TCP handshake may
// be held back, as a VPN or a cellular router holds it. It runs on a thread of its own from
// start() to stop(); a reply due later never keeps it from reading the requests that come
// meanwhile.
class ScriptedTcpPeer
{
public:
    using Clock = std::chrono::steady_clock;

    struct Request
    {
        int index = 0; // in arrival order, from 0
        int transactionId = 0;
        int functionCode = 0;
        int address = 0;
        int count = 0;
        Clock::time_point arrived;
    };
    // When the peer answers a request, in ms after it arrived; -1: never.
    using Plan = std::function<int(const Request &request)>;
    // Bytes the peer sends afterMs after the request arrived.
    struct Step
    {
        int afterMs = 0;
        QByteArray bytes;
    };
    // What the peer sends for a request, byte for byte; reply is its true answer, header
    // included.
    using StepPlan = std::function<QVector<Step>(const Request &request, const QByteArray &reply)>;

    ScriptedTcpPeer() = default;
    ~ScriptedTcpPeer();
    ScriptedTcpPeer(const ScriptedTcpPeer &) = delete;
    ScriptedTcpPeer &operator=(const ScriptedTcpPeer &) = delete;

    // Listens on an ephemeral port of 127.0.0.1; false when it cannot.
    bool start();
    // Before start(): a connection's handshake completes only after about holdMs. The peer's
    // accept queue is held full until then by a connection of its own, so the kernel drops
    // the client's first connection request and completes the handshake with the one the
    // client sends again (after 1 s on Linux) once the queue has room.
    void holdHandshakes(int holdMs) { m_handshakeHoldMs = holdMs; }
    void stop();
    int port() const { return m_port; }

    // The replies held back until requests() holds requests; then every reply due goes
    // out in one burst, as a meter behind a pulled cable answers the requests it gets all at
    // once when the cable is put back.
    void holdRepliesUntil(int requests);

    void setRegisters(int address, const QVector<quint16> &words);
    // The plan for every later request; without one every request is answered at once.
    void setPlan(Plan plan);
    // As setPlan, the bytes of each answer and their moments scripted (the later of the two
    // plans set is followed).
    void setStepPlan(StepPlan plan);
    QVector<Request> requests() const;
    void clearRequests();
    // How many times the peer has sent bytes: each reply, each step.
    int sends() const;

private:
    void run();
    void readFrom(int fd);
    void writeDue(int fd);
    QByteArray replyTo(const QByteArray &frame) const; // m_mutex held

    int m_listener = -1;
    int m_port = 0;
    int m_handshakeHoldMs = 0;
    int m_filler = -1; // the connection that holds the accept queue full
    std::thread m_worker;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_mutex; // guards everything below
    QVector<quint16> m_registers = QVector<quint16>(0x10000, 0);
    Plan m_plan;
    StepPlan m_stepPlan;
    QVector<Request> m_requests;
    struct Due
    {
        Clock::time_point at;
        QByteArray bytes;
    };
    QVector<Due> m_due;
    int m_sends = 0;
    int m_holdUntil = 0; // requests before which nothing is sent
    QByteArray m_input;  // the peer's thread only
};
