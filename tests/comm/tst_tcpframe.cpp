#include "comm/LinkTiming.h"
#include "comm/TcpFrame.h"
#include "platform/StreamSocket.h"
#include "support/ScriptedTcpPeer.h"

#include <QtTest>

#include <cerrno>
#include <chrono>
#include <thread>

#include <modbus.h>

namespace {

using Clock = std::chrono::steady_clock;
using Steps = QVector<ScriptedTcpPeer::Step>;

// A reply under another transaction id: the late answer to a request given up on.
QByteArray underId(QByteArray reply, int id)
{
    reply[0] = char(id >> 8);
    reply[1] = char(id);
    return reply;
}

} // namespace

// The receipt of a Modbus TCP reply by its MBAP frames, against a meter scripted on
// 127.0.0.1, at the moments a reading thread can meet: among them a thread woken only
// after the time-out, with what came in time buffered.
class TestTcpFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lateWakeReadsWhatCameInTime_data();
    void lateWakeReadsWhatCameInTime();
    void lateRepliesKeepComingTheWaitEndsAtItsTimeout();

private:
    ScriptedTcpPeer *m_peer = nullptr;
    modbus_t *m_context = nullptr;
};

void TestTcpFrame::init()
{
    m_peer = new ScriptedTcpPeer;
    m_peer->setRegisters(0x1000, {0x0007, 0x0003});
    QVERIFY(m_peer->start());
    m_context = modbus_new_tcp("127.0.0.1", m_peer->port());
    QVERIFY(m_context);
    QCOMPARE(modbus_set_slave(m_context, 1), 0);
    QCOMPARE(modbus_connect(m_context), 0);
}

void TestTcpFrame::cleanup()
{
    if (m_context) {
        modbus_close(m_context);
        modbus_free(m_context);
        m_context = nullptr;
    }
    delete m_peer;
    m_peer = nullptr;
}

void TestTcpFrame::lateWakeReadsWhatCameInTime_data()
{
    // What the meter sent in time: late replies to earlier requests, then (or not) the reply
    // to this one.
    QTest::addColumn<int>("lateReplies");
    QTest::addColumn<bool>("ownSent");
    QTest::newRow("its own reply alone") << 0 << true;
    QTest::newRow("a late reply, then its own") << 1 << true;
    QTest::newRow("three late replies, then its own") << 3 << true;
    QTest::newRow("late replies alone") << 2 << false;
}

void TestTcpFrame::lateWakeReadsWhatCameInTime()
{
    // The reading thread waits for the reply, and is woken only after the time-out (a busy
    // machine), when what the meter sent in time lies whole in the socket's buffer. The
    // deadline bounds the waiting, not the reading of what has come: a reply that came in
    // time is taken, behind however many late ones.
    QFETCH(int, lateReplies);
    QFETCH(bool, ownSent);
    const int timeoutMs = 100;
    int expectedBytes = 0;
    m_peer->setStepPlan([&](const ScriptedTcpPeer::Request &r, const QByteArray &own) {
        Steps steps;
        for (int k = lateReplies; k >= 1; --k)
            steps << ScriptedTcpPeer::Step{0, underId(own, r.transactionId - k)};
        if (ownSent)
            steps << ScriptedTcpPeer::Step{0, own};
        expectedBytes = own.size() * steps.size();
        return steps;
    });
    // Nothing goes out before the reading thread waits.
    m_peer->holdRepliesUntil(2);
    TcpFrame frame;
    const LinkTiming timing = LinkTiming::network(timeoutMs);
    const quint8 request[] = {MODBUS_FC_READ_HOLDING_REGISTERS, 0x10, 0x00, 0x00, 0x02};
    QCOMPARE(frame.sendRequest(m_context, timing, request, int(sizeof request)), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->requests().size(), 1, 10000);

    const int socket = modbus_get_socket(m_context);
    bool woken = false, buffered = false;
    Clock::time_point waitBegan;
    // The first look of the wait is where the thread is held: the replies are let out, and
    // the thread goes on once they are buffered and the time-out has passed.
    const InputWait::CancelCheck lateWake = [&] {
        if (woken)
            return false;
        woken = true;
        m_peer->holdRepliesUntil(0);
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            buffered = expectedBytes > 0 && StreamSocket::pendingBytes(socket) >= expectedBytes;
            if (buffered && Clock::now() >= waitBegan + std::chrono::milliseconds(2 * timeoutMs))
                break;
        }
        return false;
    };
    quint8 pdu[MODBUS_MAX_PDU_LENGTH];
    waitBegan = Clock::now();
    errno = 0;
    const int length = frame.receivePdu(m_context, timing, pdu, lateWake);
    const int error = errno;
    QVERIFY2(woken, "the reply came before the thread waited: the case was not reached");
    QVERIFY2(buffered, "the meter's bytes were not buffered within 10 s");
    if (!ownSent) {
        QCOMPARE(length, -1);
        QCOMPARE(error, ETIMEDOUT);
        return;
    }
    QVERIFY2(length == 6, qPrintable(QStringLiteral("%1, errno %2 (%3)").arg(length).arg(error).arg(strerror(error))));
    const quint8 own[] = {MODBUS_FC_READ_HOLDING_REGISTERS, 4, 0x00, 0x07, 0x00, 0x03};
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(pdu), length),
             QByteArray(reinterpret_cast<const char *>(own), int(sizeof own)));
}

void TestTcpFrame::lateRepliesKeepComingTheWaitEndsAtItsTimeout()
{
    // Late replies to requests given up on keep coming, closer together than the time-out,
    // long past it (a gateway emptying its queue), and this request's own never comes: the
    // wait ends at the time-out counted from its start, never from the last frame dropped.
    const int timeoutMs = 300, floodMs = 4000;
    m_peer->setStepPlan([&](const ScriptedTcpPeer::Request &r, const QByteArray &own) {
        Steps steps;
        for (int at = 50, k = 1; at <= floodMs; at += 50, ++k)
            steps << ScriptedTcpPeer::Step{at, underId(own, r.transactionId - k)};
        return steps;
    });
    TcpFrame frame;
    const LinkTiming timing = LinkTiming::network(timeoutMs);
    const quint8 request[] = {MODBUS_FC_READ_HOLDING_REGISTERS, 0x10, 0x00, 0x00, 0x02};
    QCOMPARE(frame.sendRequest(m_context, timing, request, int(sizeof request)), 0);
    quint8 pdu[MODBUS_MAX_PDU_LENGTH];
    const Clock::time_point began = Clock::now();
    errno = 0;
    const int length = frame.receivePdu(m_context, timing, pdu);
    const int error = errno;
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    QCOMPARE(length, -1);
    QCOMPARE(error, ETIMEDOUT);
    // The time-out and what a loaded machine adds to it, far from the flood's end.
    QVERIFY2(tookMs < floodMs / 2, qPrintable(QString::number(tookMs)));
    QVERIFY(m_peer->sends() > 0);
}

QTEST_GUILESS_MAIN(TestTcpFrame)
#include "tst_tcpframe.moc"
