// The mDNS message code: query bytes on the wire, the name writer, the name
// reader's limits, the reply walk and the record parsers.

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <vector>

#include "discovery/MdnsMessage.h"
#include "platform/NetworkSocket.h"
#include "MdnsTestMessages.h"

using namespace MdnsTestMessages;

namespace {

const char kService[] = "_sftp-ssh._tcp.local.";

const QByteArray kScanQuery = QByteArray::fromHex("000000000001000000000000"
                                                  "095f736674702d737368045f746370056c6f63616c00"
                                                  "000c8001");

// A UDP socket on 127.0.0.1, port 0 for an ephemeral port.
int loopbackSocket(std::uint16_t port = 0)
{
    const int s = NetworkSocket::openUdpSocket(AF_INET);
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        NetworkSocket::closeSocket(s);
        return -1;
    }
    NetworkSocket::setNonBlocking(s);
    return s;
}

sockaddr_in boundAddress(int s)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    return a;
}

// Destination that sends a query to a test receiver instead of the groups.
MdnsDestination towards(int receiver)
{
    MdnsDestination d = mdnsMulticastDestination();
    d.ipv4 = boundAddress(receiver);
    return d;
}

// One datagram from a non-blocking socket, waiting up to timeoutMs.
QByteArray receiveOne(int s, int timeoutMs = 1000)
{
    bool readable = false;
    if (NetworkSocket::waitReadable(&s, 1, timeoutMs, &readable) <= 0)
        return {};
    char buffer[4096];
    const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

struct SeenRecord
{
    int section;
    int type;
    std::size_t nameOffset;
    std::size_t nameLength;
    std::size_t dataOffset;
    std::size_t dataLength;
};

int collect(int, const sockaddr *, std::size_t, int section, std::uint16_t, std::uint16_t type, std::uint16_t,
            std::uint32_t, const void *, std::size_t, std::size_t nameOffset, std::size_t nameLength,
            std::size_t dataOffset, std::size_t dataLength, void *user)
{
    static_cast<std::vector<SeenRecord> *>(user)->push_back(
        {section, type, nameOffset, nameLength, dataOffset, dataLength});
    return 0;
}

std::vector<SeenRecord> walk(const QByteArray &m, int queryId, std::size_t *accepted = nullptr)
{
    std::vector<SeenRecord> seen;
    // An exact-size copy: any read past the message is caught by the sanitizer.
    std::vector<unsigned char> exact(m.begin(), m.end());
    const std::size_t n = walkMdnsReply(-1, nullptr, 0, exact.data(), exact.size(), collect, &seen, queryId);
    if (accepted)
        *accepted = n;
    return seen;
}

QByteArray text(const MdnsText &t) { return QByteArray(t.text, int(t.length)); }

} // namespace

class TestMdnsMessage : public QObject
{
    Q_OBJECT

private slots:
    void queryBytes_data();
    void queryBytes();
    void queryRefused_data();
    void queryRefused();
    void nameWriter_data();
    void nameWriter();
    void nameCompression();
    void nameReader_data();
    void nameReader();
    void labelLimits();
    void replyWalk_data();
    void replyWalk();
    void oversizeDatagramYieldsNothing();
    void recordParsers();
    void txtPairs();
    void malformedRecordData();
};

void TestMdnsMessage::queryBytes_data()
{
    QTest::addColumn<int>("ownPort");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ephemeral port asks for unicast answers") << 0 << kScanQuery;
    QByteArray onMdnsPort = kScanQuery;
    onMdnsPort[onMdnsPort.size() - 2] = 0x00;
    QTest::newRow("socket on 5353 asks for multicast answers") << 5353 << onMdnsPort;
}

void TestMdnsMessage::queryBytes()
{
    QFETCH(int, ownPort);
    QFETCH(QByteArray, expected);
    const int receiver = loopbackSocket();
    const int sender = loopbackSocket(std::uint16_t(ownPort));
    QVERIFY(receiver >= 0);
    if (sender < 0)
        QSKIP("cannot bind the port on 127.0.0.1");
    const MdnsQuestion question{kDnsTypePtr, kService, sizeof kService - 1};
    unsigned char buffer[2048];
    const MdnsDestination to = towards(receiver);
    QCOMPARE(sendMdnsQuery(sender, &question, 1, buffer, sizeof buffer, 0, &to), 0);
    QCOMPARE(receiveOne(receiver).toHex(' '), expected.toHex(' '));
    QCOMPARE(sendMdnsQuery(sender, &question, 1, buffer, sizeof buffer, 0x1234, &to), 0x1234);
    QCOMPARE(receiveOne(receiver).left(2), QByteArray("\x12\x34"));
    NetworkSocket::closeSocket(sender);
    NetworkSocket::closeSocket(receiver);
}

void TestMdnsMessage::queryRefused_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("capacity");
    QTest::newRow("no questions") << QByteArray(kService) << 0 << 2048;
    QTest::newRow("capacity below header and one question") << QByteArray(kService) << 1 << 17;
    QTest::newRow("name does not fit") << QByteArray(kService) << 1 << 30;
    // The name fits but its type and class would not: 12 + 22 + 4 = 38 bytes.
    QTest::newRow("type and class do not fit (35)") << QByteArray(kService) << 1 << 35;
    QTest::newRow("type and class do not fit (37)") << QByteArray(kService) << 1 << 37;
    QTest::newRow("label longer than 63") << QByteArray(64, 'x') + ".local" << 1 << 2048;
    QTest::newRow("empty label inside the name") << QByteArray("a..local") << 1 << 2048;
}

void TestMdnsMessage::queryRefused()
{
    QFETCH(QByteArray, name);
    QFETCH(int, count);
    QFETCH(int, capacity);
    const int receiver = loopbackSocket();
    const int sender = loopbackSocket();
    const MdnsQuestion question{kDnsTypePtr, name.constData(), std::size_t(name.size())};
    // Guard bytes after the capacity show that nothing is written past it.
    std::vector<unsigned char> buffer(std::size_t(capacity) + 16, 0xAA);
    const MdnsDestination to = towards(receiver);
    QCOMPARE(sendMdnsQuery(sender, &question, std::size_t(count), buffer.data(), std::size_t(capacity), 0, &to), -1);
    for (std::size_t i = std::size_t(capacity); i < buffer.size(); ++i)
        QCOMPARE(int(buffer[i]), 0xAA);
    QVERIFY(receiveOne(receiver, 100).isEmpty());
    // The smallest buffer that holds the whole query is enough.
    if (name == kService && count == 1) {
        std::vector<unsigned char> exact(38);
        QCOMPARE(sendMdnsQuery(sender, &question, 1, exact.data(), exact.size(), 0, &to), 0);
        QCOMPARE(receiveOne(receiver), kScanQuery);
    }
    NetworkSocket::closeSocket(sender);
    NetworkSocket::closeSocket(receiver);
}

void TestMdnsMessage::nameWriter_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("trailing dot") << QByteArray("local.") << QByteArray::fromHex("056c6f63616c00");
    QTest::newRow("no trailing dot") << QByteArray("local") << QByteArray::fromHex("056c6f63616c00");
    QTest::newRow("root as empty text") << QByteArray("") << QByteArray::fromHex("00");
    QTest::newRow("root as dot") << QByteArray(".") << QByteArray::fromHex("00");
    QTest::newRow("63-byte label") << QByteArray(63, 'q')
                                   << (QByteArray(1, char(63)) + QByteArray(63, 'q') + QByteArray(1, '\0'));
}

void TestMdnsMessage::nameWriter()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    unsigned char buffer[128];
    const auto end = writeDnsName(buffer, sizeof buffer, 3, name.constData(), std::size_t(name.size()), nullptr);
    QVERIFY(end.has_value());
    QCOMPARE(*end, std::size_t(3 + expected.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer) + 3, expected.size()), expected);
    // One byte less than needed fails without writing past the capacity.
    std::vector<unsigned char> tight(std::size_t(expected.size()) + 8, 0xAA);
    QVERIFY(!writeDnsName(tight.data(), std::size_t(expected.size()) - 1, 0, name.constData(), std::size_t(name.size()),
                          nullptr));
    for (std::size_t i = std::size_t(expected.size()) - 1; i < tight.size(); ++i)
        QCOMPARE(int(tight[i]), 0xAA);
}

void TestMdnsMessage::nameCompression()
{
    unsigned char buffer[256];
    DnsNameContext context{};
    auto end = writeDnsName(buffer, sizeof buffer, 12, "_tcp.local.", 11, &context);
    QVERIFY(end);
    QCOMPARE(*end, std::size_t(12 + 12));
    end = writeDnsName(buffer, sizeof buffer, *end, "dev._tcp.local", 14, &context);
    QVERIFY(end);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer) + 24, 6).toHex(), QByteArray("03646576c00c"));
    end = writeDnsName(buffer, sizeof buffer, *end, "other.local.", 12, &context);
    QVERIFY(end);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer) + 30, 8).toHex(), QByteArray("056f74686572c011"));
    // A name equal to the start of an earlier one is not pointed at: "a.a"
    // must not become a pointer into itself.
    DnsNameContext fresh{};
    end = writeDnsName(buffer, sizeof buffer, 0, "a.a", 3, &fresh);
    QVERIFY(end);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), int(*end)).toHex(), QByteArray("0161016100"));
    std::size_t offset = 0;
    char name[64];
    QCOMPARE(text(readDnsName(buffer, *end, offset, name, sizeof name)), QByteArray("a.a."));
    // The ring keeps the 16 most recent offsets.
    DnsNameContext ring{};
    for (std::size_t i = 0; i < 20; ++i)
        rememberNameOffset(&ring, i);
    QCOMPARE(ring.count, std::size_t(16));
    QCOMPARE(ring.next, std::size_t(4));
    QCOMPARE(ring.offsets[0], std::size_t(16));
    QVERIFY(!writeNamePointer(buffer, 1, 12));
}

void TestMdnsMessage::nameReader_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("expectedText");
    QTest::addColumn<int>("expectedOffset"); // -1: invalid, offset unchanged

    const QByteArray reply = realShapedReply(0);
    QTest::newRow("plain name") << reply << kServiceNameOffset << 256 << QByteArray(kService) << 34;
    QTest::newRow("pointer after a label") << reply << 50 << 256 << QByteArray("MyMeter._sftp-ssh._tcp.local.") << 60;
    QTest::newRow("cut to the capacity, offset past the name") << reply << 50 << 10 << QByteArray("MyMeter._s") << 60;

    // A pointer to a pointer to a label reads that label.
    QByteArray chain = QByteArray::fromHex("03616263 00 c000 c005");
    QTest::newRow("pointer to pointer") << chain << 7 << 64 << QByteArray("abc.") << 9;
    QTest::newRow("pointer to a zero byte") << QByteArray::fromHex("00 c000") << 1 << 64 << QByteArray() << 3;
    QTest::newRow("pointer to itself") << QByteArray::fromHex("0000 c002") << 2 << 64 << QByteArray() << -1;
    QTest::newRow("pointer past the message") << QByteArray::fromHex("c0ff") << 0 << 64 << QByteArray() << -1;
    QTest::newRow("pointer cut in half") << QByteArray::fromHex("0161c0") << 0 << 64 << QByteArray() << -1;
    QTest::newRow("label runs past the message") << QByteArray::fromHex("0561626300") << 0 << 64 << QByteArray() << -1;
    QTest::newRow("no terminating zero") << QByteArray::fromHex("016101") << 0 << 64 << QByteArray() << -1;
    QTest::newRow("offset past the message") << QByteArray::fromHex("00") << 1 << 64 << QByteArray() << -1;
}

void TestMdnsMessage::nameReader()
{
    QFETCH(QByteArray, message);
    QFETCH(int, start);
    QFETCH(int, capacity);
    QFETCH(QByteArray, expectedText);
    QFETCH(int, expectedOffset);
    std::vector<unsigned char> exact(message.begin(), message.end());
    std::vector<char> out(std::size_t(capacity) + 8, '#');

    std::size_t offset = std::size_t(start);
    const MdnsText t = readDnsName(exact.data(), exact.size(), offset, out.data(), std::size_t(capacity));
    QCOMPARE(text(t), expectedText);
    QCOMPARE(offset, std::size_t(expectedOffset < 0 ? start : expectedOffset));
    for (std::size_t i = std::size_t(capacity); i < out.size(); ++i)
        QCOMPARE(out[i], '#');

    std::size_t skipped = std::size_t(start);
    QCOMPARE(skipDnsName(exact.data(), exact.size(), skipped), expectedOffset >= 0);
    QCOMPARE(skipped, std::size_t(expectedOffset < 0 ? start : expectedOffset));
}

void TestMdnsMessage::labelLimits()
{
    // 64 labels are read; 65 need a 66th label read and make the name invalid.
    for (int labels : {64, 65}) {
        QByteArray m;
        for (int i = 0; i < labels; ++i)
            m.append("\x01x", 2);
        m.append('\0');
        std::size_t offset = 0;
        char out[256];
        const MdnsText t = readDnsName(m.constData(), std::size_t(m.size()), offset, out, sizeof out);
        QCOMPARE(t.length, std::size_t(labels == 64 ? 128 : 0));
        QCOMPARE(offset, std::size_t(labels == 64 ? m.size() : 0));
    }
    // A label reached through 16 pointers is read; through 17 it is invalid.
    for (int pointers : {16, 17}) {
        QByteArray m = QByteArray::fromHex("017800");
        for (int i = 0; i < pointers; ++i)
            m.append(pointer(i == 0 ? 0 : 3 + 2 * (i - 1)));
        const DnsLabel label = readNameLabel(m.constData(), std::size_t(m.size()), std::size_t(m.size() - 2));
        QCOMPARE(label.offset, std::ptrdiff_t(pointers == 16 ? 1 : -1));
        QCOMPARE(label.followedPointer, pointers == 16);
    }
    QVERIFY(isNamePointer(0xC0));
    QVERIFY(!isNamePointer(0xBF));
}

void TestMdnsMessage::replyWalk_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("queryId");
    QTest::addColumn<QList<int>>("sections"); // one entry per record handed over
    QTest::addColumn<QList<int>>("types");

    const QByteArray reply = realShapedReply(7);
    QTest::newRow("real-shaped reply, any ID")
        << reply << 0 << QList<int>{1, 3, 3, 3, 3} << QList<int>{12, 33, 16, 1, 28};
    QTest::newRow("matching ID") << reply << 7 << QList<int>{1, 3, 3, 3, 3} << QList<int>{12, 33, 16, 1, 28};
    QTest::newRow("foreign ID") << reply << 8 << QList<int>{} << QList<int>{};
    QTest::newRow("shorter than a header") << reply.left(11) << 0 << QList<int>{} << QList<int>{};

    QByteArray three = header(0, 1, 3);
    three.append(name("_sftp-ssh._tcp.local."));
    put16(three, 12);
    put16(three, 1);
    for (const char *n : {"a", "b", "c"})
        record(three, pointer(12), 12, name(QByteArray(n) + ".local"));
    QTest::newRow("one question, three answers") << three << 0 << QList<int>{1, 1, 1} << QList<int>{12, 12, 12};

    QByteArray two = header(0, 2, 1);
    two.append(name("a.local"));
    put16(two, 12);
    put16(two, 1);
    two.append(name("b.local"));
    put16(two, 12);
    put16(two, 1);
    record(two, name("a.local"), 12, name("x.local"));
    QTest::newRow("two questions") << two << 0 << QList<int>{} << QList<int>{};

    QByteArray badQuestion = header(0, 1, 1);
    badQuestion.append(QByteArray::fromHex("c00c")); // points at itself
    put16(badQuestion, 12);
    put16(badQuestion, 1);
    QTest::newRow("question name loops") << badQuestion << 0 << QList<int>{} << QList<int>{};

    QByteArray cutQuestion = header(0, 1, 0);
    cutQuestion.append(name("a.local"));
    cutQuestion.append('\0');
    QTest::newRow("question type and class cut") << cutQuestion << 0 << QList<int>{} << QList<int>{};

    // The second answer's data runs past the datagram: not counted, and the
    // additional section is not walked.
    QByteArray longData = header(0, 0, 2, 0, 1);
    record(longData, name("a.local"), 12, name("x.local"));
    longData.append(name("b.local"));
    put16(longData, 12);
    put16(longData, 1);
    put32(longData, 120);
    put16(longData, 200);
    longData.append("\x01y\x00", 3);
    QTest::newRow("data length past the end") << longData << 0 << QList<int>{1} << QList<int>{12};

    QByteArray fewer = header(0, 0, 5);
    record(fewer, name("a.local"), 1, QByteArray(4, '\1'));
    fewer.append(name("b.local"));
    fewer.append("\x00\x01\x00", 3);
    QTest::newRow("record header cut") << fewer << 0 << QList<int>{1} << QList<int>{1};

    QByteArray authority = header(0, 0, 1, 1, 1);
    record(authority, name("a.local"), 12, name("x.local"));
    record(authority, name("b.local"), 33, QByteArray(8, '\0'));
    record(authority, name("c.local"), 16, txtStrings({"k=v"}));
    QTest::newRow("every section") << authority << 0 << QList<int>{1, 2, 3} << QList<int>{12, 33, 16};
}

void TestMdnsMessage::replyWalk()
{
    QFETCH(QByteArray, message);
    QFETCH(int, queryId);
    QFETCH(QList<int>, sections);
    QFETCH(QList<int>, types);
    std::size_t accepted = 0;
    const std::vector<SeenRecord> seen = walk(message, queryId, &accepted);
    QCOMPARE(accepted, std::size_t(sections.size()));
    QCOMPARE(int(seen.size()), sections.size());
    for (int i = 0; i < sections.size(); ++i) {
        QCOMPARE(seen[std::size_t(i)].section, sections[i]);
        QCOMPARE(seen[std::size_t(i)].type, types[i]);
        QVERIFY(seen[std::size_t(i)].dataOffset + seen[std::size_t(i)].dataLength <= std::size_t(message.size()));
    }
    if (QTest::currentDataTag() == QByteArray("real-shaped reply, any ID")) {
        // The PTR owner name is the 2-byte pointer to the question's name.
        QCOMPARE(seen[0].nameOffset, std::size_t(38));
        QCOMPARE(seen[0].nameLength, std::size_t(2));
        QCOMPARE(seen[0].dataOffset, std::size_t(50));
    }
}

void TestMdnsMessage::oversizeDatagramYieldsNothing()
{
    const int receiver = loopbackSocket();
    const int sender = loopbackSocket();
    const sockaddr_in to = boundAddress(receiver);
    const QByteArray reply = realShapedReply(0);
    std::vector<SeenRecord> seen;
    unsigned char buffer[2048];

    // A reply that fits is walked; the same reply into a smaller buffer is not.
    for (const bool fits : {true, false}) {
        ::sendto(sender, reply.constData(), std::size_t(reply.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                 sizeof to);
        bool readable = false;
        QVERIFY(NetworkSocket::waitReadable(&receiver, 1, 1000, &readable) == 1);
        const std::size_t capacity = fits ? sizeof buffer : std::size_t(reply.size()) - 1;
        QCOMPARE(readMdnsReplies(receiver, buffer, capacity, collect, &seen, 0), std::size_t(fits ? 5 : 0));
    }
    QCOMPARE(seen.size(), std::size_t(5));
    // Nothing waiting: 0 records, no block.
    QCOMPARE(readMdnsReplies(receiver, buffer, sizeof buffer, collect, &seen, 0), std::size_t(0));
    NetworkSocket::closeSocket(sender);
    NetworkSocket::closeSocket(receiver);
}

void TestMdnsMessage::recordParsers()
{
    const QByteArray reply = realShapedReply(0);
    const std::vector<SeenRecord> seen = walk(reply, 0);
    QCOMPARE(seen.size(), std::size_t(5));
    const unsigned char *m = reinterpret_cast<const unsigned char *>(reply.constData());
    const std::size_t size = std::size_t(reply.size());
    char buffer[256];

    QCOMPARE(text(parsePtrRecord(m, size, seen[0].dataOffset, seen[0].dataLength, buffer, sizeof buffer)),
             QByteArray("MyMeter._sftp-ssh._tcp.local."));

    const MdnsSrvRecord srv = parseSrvRecord(m, size, seen[1].dataOffset, seen[1].dataLength, buffer, sizeof buffer);
    QCOMPARE(srv.priority, std::uint16_t(0));
    QCOMPARE(srv.weight, std::uint16_t(0));
    QCOMPARE(srv.port, std::uint16_t(22));
    QCOMPARE(text(srv.name), QByteArray("meter.local."));

    MdnsTxtPair pairs[4];
    QCOMPARE(parseTxtRecord(m, size, seen[2].dataOffset, seen[2].dataLength, pairs, 4), std::size_t(2));
    QCOMPARE(text(pairs[1].key), QByteArray("b"));
    QCOMPARE(text(pairs[1].value), QByteArray("x=y"));

    sockaddr_in a;
    parseARecord(m, size, seen[3].dataOffset, seen[3].dataLength, &a);
    QCOMPARE(a.sin_family, sa_family_t(AF_INET));
    QCOMPARE(a.sin_port, in_port_t(0));
    QCOMPARE(ntohl(a.sin_addr.s_addr), 0xC0A80114u);

    sockaddr_in6 aaaa;
    parseAaaaRecord(m, size, seen[4].dataOffset, seen[4].dataLength, &aaaa);
    char shown[64];
    QCOMPARE(QByteArray(inet_ntop(AF_INET6, &aaaa.sin6_addr, shown, sizeof shown)), QByteArray("fd00::20"));
    QCOMPARE(aaaa.sin6_scope_id, 0u);
}

void TestMdnsMessage::txtPairs()
{
    const QByteArray data = txtStrings(
        {"a=1", "flag", "=v", QByteArray("k\x7f=z"), "b=x=y", "e=", QByteArray("v=\x01\xff", 4)});
    MdnsTxtPair pairs[8];
    const std::size_t n = parseTxtRecord(data.constData(), std::size_t(data.size()), 0, std::size_t(data.size()), pairs,
                                         8);
    QCOMPARE(n, std::size_t(4));
    QCOMPARE(text(pairs[0].key) + "|" + text(pairs[0].value), QByteArray("a|1"));
    QCOMPARE(text(pairs[1].key) + "|" + text(pairs[1].value), QByteArray("b|x=y"));
    QCOMPARE(text(pairs[2].key) + "|" + text(pairs[2].value), QByteArray("e|"));
    QCOMPARE(text(pairs[3].value), QByteArray("\x01\xff", 2));
    // The capacity bounds the pairs; a string running past the data ends the walk.
    QCOMPARE(parseTxtRecord(data.constData(), std::size_t(data.size()), 0, std::size_t(data.size()), pairs, 1),
             std::size_t(1));
    const QByteArray cut = txtStrings({"a=1"})
        + QByteArray("\x09"
                     "b=2",
                     4);
    QCOMPARE(parseTxtRecord(cut.constData(), std::size_t(cut.size()), 0, std::size_t(cut.size()), pairs, 8),
             std::size_t(1));
}

void TestMdnsMessage::malformedRecordData()
{
    const QByteArray m = QByteArray::fromHex("03616263 00 c0a80114 0102");
    const std::size_t size = std::size_t(m.size());
    char buffer[64];
    QCOMPARE(parsePtrRecord(m.constData(), size, 0, 1, buffer, sizeof buffer).length, std::size_t(0));
    QCOMPARE(parsePtrRecord(m.constData(), size, 0, size + 1, buffer, sizeof buffer).length, std::size_t(0));
    QCOMPARE(parsePtrRecord(m.constData(), size, size, std::size_t(-1), buffer, sizeof buffer).length, std::size_t(0));
    QCOMPARE(text(parsePtrRecord(m.constData(), size, 0, 5, buffer, sizeof buffer)), QByteArray("abc."));

    const MdnsSrvRecord srv = parseSrvRecord(m.constData(), size, 0, 7, buffer, sizeof buffer);
    QCOMPARE(srv.port, std::uint16_t(0));
    QCOMPARE(srv.name.length, std::size_t(0));

    sockaddr_in a;
    std::memset(&a, 0x55, sizeof a);
    parseARecord(m.constData(), size, 5, 6, &a);
    QCOMPARE(a.sin_addr.s_addr, 0u);
    parseARecord(m.constData(), size, 9, 4, &a); // 4 bytes, but past the end
    QCOMPARE(a.sin_addr.s_addr, 0u);
    parseARecord(m.constData(), size, 5, 4, &a);
    QCOMPARE(ntohl(a.sin_addr.s_addr), 0xC0A80114u);

    sockaddr_in6 aaaa;
    std::memset(&aaaa, 0x55, sizeof aaaa);
    parseAaaaRecord(m.constData(), size, 0, 4, &aaaa);
    QCOMPARE(aaaa.sin6_family, sa_family_t(AF_INET6));
    QCOMPARE(aaaa.sin6_port, in_port_t(0));
    QCOMPARE(aaaa.sin6_flowinfo, 0u);
    QVERIFY(IN6_IS_ADDR_UNSPECIFIED(&aaaa.sin6_addr));

    MdnsTxtPair pairs[2];
    QCOMPARE(parseTxtRecord(m.constData(), size, 8, 10, pairs, 2), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestMdnsMessage)
#include "tst_mdnsmessage.moc"
