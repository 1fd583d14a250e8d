#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// A Modbus RTU meter on the far end of a pty pair that the test scripts byte by byte: it
// serves holding registers (function 3, and 16 writes them), answers each request as the
// test's plan says (at once, late, after noise, not at all) and time-stamps every byte it
// reads and every write it makes, as a wire tap beside a real line would. It runs on a
// thread of its own from start() to stop(); a reply due later never keeps it from reading
// the requests that come meanwhile.
class ScriptedRtuPeer
{
public:
    using Clock = std::chrono::steady_clock;

    struct Request
    {
        int index = 0; // in arrival order, from 0
        int slave = 0;
        int functionCode = 0;
        int address = 0;
        int count = 0;
        QByteArray frame;            // the whole request, checksum included
        Clock::time_point firstByte; // when its first byte was read
        Clock::time_point lastByte;  // when its last byte was read
    };
    // Bytes the peer writes afterMs after the request's last byte arrived.
    struct Step
    {
        int afterMs = 0;
        QByteArray bytes;
    };
    // What the peer sends for a request; reply is the meter's true answer to it.
    using Plan = std::function<QVector<Step>(const Request &request, const QByteArray &reply)>;

    struct Write
    {
        int requestIndex = -1;
        int plannedAfterMs = 0;
        Clock::time_point at; // just before write() was called: the bytes left no sooner
        QByteArray bytes;
    };

    ScriptedRtuPeer(const QString &devicePath, int slave);
    ~ScriptedRtuPeer();

    bool start();
    void stop();

    // Holding registers of the image (the peer serves all 65536, zero at start).
    void setRegisters(int address, const QVector<quint16> &words);
    // The plan for every later request; without one every request is answered at once.
    void setPlan(Plan plan);

    QVector<Request> requests() const;
    QVector<Write> writes() const;
    // The writes made for one request, in their order.
    QVector<Write> writesFor(int requestIndex) const;

    // A frame of body with its checksum appended.
    static QByteArray withChecksum(const QByteArray &body);
    // Bytes that no meter sends: noise on the line, six of them, checksum wrong.
    static QByteArray noise();

private:
    void run();
    void onByte(char byte, Clock::time_point at);
    void handle(Request request);
    QByteArray replyTo(const Request &request);
    int frameLength() const; // of the request being read; 0 while unknown
    void writeDue();

    QString m_path;
    int m_slave;
    int m_fd = -1;
    std::thread m_worker;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_mutex; // guards everything below
    QVector<quint16> m_registers;
    Plan m_plan;
    QVector<Request> m_requests;
    QVector<Write> m_writes;
    struct Due
    {
        Clock::time_point at;
        int requestIndex;
        int afterMs;
        QByteArray bytes;
    };
    QVector<Due> m_due;
    // The request being read (the peer's thread only).
    QByteArray m_frame;
    Clock::time_point m_frameStart;
};
