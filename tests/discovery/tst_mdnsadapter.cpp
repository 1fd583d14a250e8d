// The LAN scan: which adapter addresses get sockets, what a scan collects from
// a responder on 127.0.0.1, how long it waits, and the answer lists.
//
// The adapter list and the query's destination are injected: the scan's
// sockets sit on 127.0.0.x addresses and send to the test responder, so no
// datagram goes to the mDNS groups on a real interface.

#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "discovery/MdnsAdapter.h"
#include "discovery/MdnsMessage.h"
#include "discovery/MdnsSocket.h"
#include "platform/NetworkSocket.h"
#include "MdnsTestMessages.h"

using namespace MdnsTestMessages;

namespace {

const QByteArray kScanQuery = QByteArray::fromHex(
    "000000000001000000000000095f736674702d737368045f746370056c6f63616c00000c8001");

NetworkAdapterAddress ipv4Address(const char *text, bool up = true)
{
    NetworkAdapterAddress entry;
    entry.adapterUp = up;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, text, &a.sin_addr);
    std::memcpy(&entry.address, &a, sizeof a);
    entry.addressLength = sizeof a;
    return entry;
}

NetworkAdapterAddress ipv6Address(const char *text, unsigned scope, bool preferred)
{
    NetworkAdapterAddress entry;
    entry.adapterUp = true;
    entry.preferred = preferred;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_scope_id = scope;
    inet_pton(AF_INET6, text, &a.sin6_addr);
    std::memcpy(&entry.address, &a, sizeof a);
    entry.addressLength = sizeof a;
    return entry;
}

// Addresses that never get a socket: loopback, an adapter that is down,
// link-local, tentative, ::1 and the mapped IPv4 loopback.
std::vector<NetworkAdapterAddress> unusableAddresses()
{
    return {ipv4Address("127.0.0.1"),        ipv4Address("127.0.0.9", false),
            ipv6Address("fe80::1", 1, true), ipv6Address("fd00::5", 0, false),
            ipv6Address("::1", 0, true),     ipv6Address("::ffff:127.0.0.1", 0, true)};
}

// A device stand-in on 127.0.0.1: records every query and answers by script.
class Responder
{
public:
    struct Reply
    {
        int delayMs;
        QByteArray bytes;
    };
    using Script = std::function<std::vector<Reply>(const QByteArray &sender)>;

    explicit Responder(Script script) : script(std::move(script))
    {
        socket = NetworkSocket::openUdpSocket(AF_INET);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof address;
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &len);
        worker = std::thread([this] { run(); });
    }

    ~Responder()
    {
        stop = true;
        worker.join();
        NetworkSocket::closeSocket(socket);
    }

    MdnsDestination destination() const
    {
        MdnsDestination d = mdnsMulticastDestination();
        d.ipv4 = address;
        return d;
    }

    QList<QByteArray> senders() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return querySenders;
    }

    QList<QByteArray> queries() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return queryBytes;
    }

private:
    struct Pending
    {
        std::chrono::steady_clock::time_point due;
        sockaddr_in to;
        QByteArray bytes;
    };

    void run()
    {
        std::vector<Pending> pending;
        while (!stop) {
            bool readable = false;
            if (NetworkSocket::waitReadable(&socket, 1, 20, &readable) > 0) {
                char buffer[2048];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from),
                                             &len);
                if (n > 0) {
                    char text[INET_ADDRSTRLEN];
                    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        querySenders.append(text);
                        queryBytes.append(QByteArray(buffer, int(n)));
                    }
                    for (const Reply &r : script(text))
                        pending.push_back(
                            {std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delayMs), from, r.bytes});
                }
            }
            const auto now = std::chrono::steady_clock::now();
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->due <= now) {
                    ::sendto(socket, it->bytes.constData(), std::size_t(it->bytes.size()), 0,
                             reinterpret_cast<const sockaddr *>(&it->to), sizeof it->to);
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    Script script;
    int socket = -1;
    sockaddr_in address{};
    std::thread worker;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    QList<QByteArray> querySenders;
    QList<QByteArray> queryBytes;
};

// A reply whose only PTR sits in the additional section behind an A answer.
QByteArray ptrInAdditional(const QByteArray &instance)
{
    QByteArray m = header(0, 0, 1, 0, 1);
    record(m, name("meter.local"), 1, QByteArray("\x0a\x00\x00\x01", 4));
    record(m, name("_sftp-ssh._tcp.local"), 12, name(instance + "._sftp-ssh._tcp.local"));
    return m;
}

QList<QPair<QString, QString>> answers(const MdnsAdapter &adapter)
{
    QList<QPair<QString, QString>> pairs;
    const QVector<QString> ips = adapter.ipList();
    const QVector<QString> names = adapter.nameList();
    for (int i = 0; i < ips.size(); ++i)
        pairs.append({ips[i], names.value(i)});
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Hands every record of message to the adapter's callback as if it came from
// sender (text address and port).
void deliver(MdnsAdapter &adapter, const QByteArray &message, const char *senderAddress, int port)
{
    sockaddr_storage from{};
    socklen_t length;
    if (std::strchr(senderAddress, ':')) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&from);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(std::uint16_t(port));
        inet_pton(AF_INET6, senderAddress, &a->sin6_addr);
        length = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&from);
        a->sin_family = AF_INET;
        a->sin_port = htons(std::uint16_t(port));
        inet_pton(AF_INET, senderAddress, &a->sin_addr);
        length = sizeof *a;
    }
    std::vector<unsigned char> exact(message.begin(), message.end());
    walkMdnsReply(-1, reinterpret_cast<sockaddr *>(&from), length, exact.data(), exact.size(), &MdnsAdapter::onRecord,
                  &adapter, 0);
}

} // namespace

class TestMdnsAdapter : public QObject
{
    Q_OBJECT

private slots:
    void scanCollectsAnswersOnEverySocket();
    void noUsableAddress_data();
    void noUsableAddress();
    void socketsOnlyForUsableAddresses();
    void recordCallback_data();
    void recordCallback();
    void sortByLastOctet();
};

void TestMdnsAdapter::scanCollectsAnswersOnEverySocket()
{
    QByteArray oversize = realShapedReply(0, "TooBig");
    oversize.append(QByteArray(3000, '\0'));
    Responder responder([&](const QByteArray &sender) -> std::vector<Responder::Reply> {
        if (sender == "127.0.0.2")
            return {{0, realShapedReply(0, "Meter2")}, {50, ptrInAdditional("Extra")}, {100, oversize}};
        // The second answer comes well after the first: the scan must still
        // be listening, since the network was never quiet for 2 seconds.
        if (sender == "127.0.0.3")
            return {{0, realShapedReply(0x4242, "Meter3")}, {1200, realShapedReply(0, "Meter3")}};
        return {};
    });

    std::vector<NetworkAdapterAddress> list = unusableAddresses();
    for (int i = 2; i <= 41; ++i)
        list.push_back(ipv4Address(QByteArray("127.0.0." + QByteArray::number(i)).constData()));

    MdnsAdapter adapter;
    adapter.setAddressSource([&](std::vector<NetworkAdapterAddress> &out) {
        out = list;
        return true;
    });
    adapter.setDestination(responder.destination());

    QElapsedTimer timer;
    timer.start();
    adapter.scan();
    const qint64 elapsed = timer.elapsed();

    // At most 32 sockets, in adapter order: 127.0.0.2 to 127.0.0.33.
    const QList<QByteArray> senders = responder.senders();
    QCOMPARE(senders.size(), 32);
    QCOMPARE(std::set<QByteArray>(senders.begin(), senders.end()).size(), std::size_t(32));
    QVERIFY(senders.contains("127.0.0.33"));
    QVERIFY(!senders.contains("127.0.0.34"));
    for (const QByteArray &query : responder.queries())
        QCOMPARE(query.toHex(), kScanQuery.toHex());

    // Every PTR answer counts, in any section and twice from one device, with
    // the address the answer came from; the oversize datagram and the other
    // record types add nothing.
    const QList<QPair<QString, QString>> expected{
        {"127.0.0.1", "Extra"}, {"127.0.0.1", "Meter2"}, {"127.0.0.1", "Meter3"}, {"127.0.0.1", "Meter3"}};
    QCOMPARE(answers(adapter), expected);
    QCOMPARE(adapter.ipList().size(), adapter.nameList().size());
    QVERIFY2(elapsed >= 3000 && elapsed < 15000, QByteArray::number(elapsed));
}

void TestMdnsAdapter::noUsableAddress_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("only loopback, down, link-local and tentative addresses") << true;
    QTest::newRow("adapter list unavailable") << false;
}

void TestMdnsAdapter::noUsableAddress()
{
    QFETCH(bool, listed);
    MdnsAdapter adapter;
    adapter.setAddressSource([&](std::vector<NetworkAdapterAddress> &out) {
        out = unusableAddresses();
        return listed;
    });
    deliver(adapter, realShapedReply(0), "10.0.0.1", 5353);
    QCOMPARE(adapter.ipList().size(), 1);

    QElapsedTimer timer;
    timer.start();
    adapter.scan();
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(adapter.ipList().isEmpty());
    QVERIFY(adapter.nameList().isEmpty());
    MdnsQuestion question{kDnsTypePtr, "_sftp-ssh._tcp.local.", 21};
    QCOMPARE(adapter.query(&question, 1), -1);
}

void TestMdnsAdapter::socketsOnlyForUsableAddresses()
{
    std::vector<NetworkAdapterAddress> list = unusableAddresses();
    list.push_back(ipv4Address("127.0.0.2"));
    int sockets[4] = {-1, -1, -1, -1};
    QCOMPARE(openMdnsClientSockets(sockets, 4, 0, list), 1);
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    QCOMPARE(::getsockname(sockets[0], reinterpret_cast<sockaddr *>(&bound), &len), 0);
    char text[INET_ADDRSTRLEN];
    QCOMPARE(QByteArray(inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text)), QByteArray("127.0.0.2"));
    QVERIFY(bound.sin_port != 0);
    closeMdnsSocket(sockets[0]);
    // A maximum of 0 opens nothing.
    QCOMPARE(openMdnsClientSockets(sockets, 0, 0, list), 0);

    char buffer[64];
    const MdnsText shown = addressToText(buffer, sizeof buffer, reinterpret_cast<sockaddr *>(&bound), sizeof bound);
    QVERIFY(QByteArray(shown.text, int(shown.length)).startsWith("127.0.0.2:"));
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(5353);
    inet_pton(AF_INET6, "fd00::20", &v6.sin6_addr);
    const MdnsText shown6 = addressToText(buffer, sizeof buffer, reinterpret_cast<sockaddr *>(&v6), sizeof v6);
    QCOMPARE(QByteArray(shown6.text, int(shown6.length)), QByteArray("[fd00::20]:5353"));
    const MdnsText cut = addressToText(buffer, 6, reinterpret_cast<sockaddr *>(&v6), sizeof v6);
    QCOMPARE(QByteArray(cut.text, int(cut.length)), QByteArray("[fd00"));
}

void TestMdnsAdapter::recordCallback_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("expected"); // "address name" per entry

    QTest::newRow("PTR answer from IPv4")
        << realShapedReply(0) << "192.168.1.20" << QStringList{"192.168.1.20 MyMeter"};
    QTest::newRow("PTR answer from IPv6") << realShapedReply(0) << "fd00::20" << QStringList{"fd00::20 MyMeter"};

    QByteArray others = header(0, 0, 4);
    QByteArray srv(6, '\0');
    srv.append(name("meter.local"));
    record(others, name("MyMeter._sftp-ssh._tcp.local"), 33, srv);
    record(others, name("MyMeter._sftp-ssh._tcp.local"), 16, txtStrings({"a=1"}));
    record(others, name("meter.local"), 1, QByteArray(4, '\1'));
    record(others, name("meter.local"), 28, QByteArray(16, '\1'));
    QTest::newRow("SRV, TXT, A and AAAA change nothing") << others << "192.168.1.20" << QStringList{};

    QByteArray shortPtr = header(0, 0, 1);
    record(shortPtr, name("_sftp-ssh._tcp.local"), 12, QByteArray(1, '\0'));
    QTest::newRow("PTR with one data byte") << shortPtr << "192.168.1.20" << QStringList{};

    QByteArray plain = header(0, 0, 1);
    record(plain, name("_sftp-ssh._tcp.local"), 12, name("plain"));
    QTest::newRow("target of one label") << plain << "10.1.2.3" << QStringList{"10.1.2.3 plain"};
}

void TestMdnsAdapter::recordCallback()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, sender);
    QFETCH(QStringList, expected);
    MdnsAdapter adapter;
    deliver(adapter, message, sender.toLatin1().constData(), 5353);
    QStringList got;
    for (int i = 0; i < adapter.ipList().size(); ++i)
        got << adapter.ipList()[i] + " " + adapter.nameList()[i];
    QCOMPARE(got, expected);
    // Without user data nothing is kept, and the walk is never stopped.
    QCOMPARE(MdnsAdapter::onRecord(-1, nullptr, 0, 1, 0, 12, 1, 0, message.constData(), std::size_t(message.size()), 0,
                                   0, 0, 0, nullptr),
             0);
}

void TestMdnsAdapter::sortByLastOctet()
{
    MdnsAdapter adapter;
    deliver(adapter, realShapedReply(0, "Seven"), "10.0.0.7", 5353);
    deliver(adapter, realShapedReply(0, "FiveA"), "192.168.1.5", 5353);
    deliver(adapter, realShapedReply(0, "FiveB"), "10.0.0.5", 5353);
    adapter.sortByLastOctet();
    QCOMPARE(adapter.ipList(), (QVector<QString>{"10.0.0.5", "10.0.0.7"}));
    QCOMPARE(adapter.nameList(), (QVector<QString>{"FiveB", "Seven"}));
}

QTEST_GUILESS_MAIN(TestMdnsAdapter)
#include "tst_mdnsadapter.moc"
