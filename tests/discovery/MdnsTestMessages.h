#pragma once

// Hand-built DNS messages for the discovery tests, written byte by byte so the
// parser is checked against the wire format rather than against its own writer.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace MdnsTestMessages {

inline void put16(QByteArray &m, std::uint16_t v)
{
    m.append(char(v >> 8));
    m.append(char(v & 0xFF));
}

inline void put32(QByteArray &m, std::uint32_t v)
{
    put16(m, std::uint16_t(v >> 16));
    put16(m, std::uint16_t(v & 0xFFFF));
}

inline QByteArray header(std::uint16_t id, std::uint16_t questions, std::uint16_t answers, std::uint16_t authority = 0,
                         std::uint16_t additional = 0)
{
    QByteArray m;
    put16(m, id);
    put16(m, 0x8400); // response, authoritative
    put16(m, questions);
    put16(m, answers);
    put16(m, authority);
    put16(m, additional);
    return m;
}

// Labels of a dotted name, ending with a zero byte.
inline QByteArray name(const QByteArray &dotted)
{
    QByteArray m;
    for (const QByteArray &label : dotted.split('.')) {
        if (label.isEmpty())
            continue;
        m.append(char(label.size()));
        m.append(label);
    }
    m.append('\0');
    return m;
}

inline QByteArray pointer(int offset)
{
    QByteArray m;
    put16(m, std::uint16_t(0xC000 | offset));
    return m;
}

inline void record(QByteArray &m, const QByteArray &owner, std::uint16_t type, const QByteArray &data,
                   std::uint16_t cls = 0x8001, std::uint32_t ttl = 120)
{
    m.append(owner);
    put16(m, type);
    put16(m, cls);
    put32(m, ttl);
    put16(m, std::uint16_t(data.size()));
    m.append(data);
}

inline QByteArray txtStrings(const QList<QByteArray> &strings)
{
    QByteArray m;
    for (const QByteArray &s : strings) {
        m.append(char(s.size()));
        m.append(s);
    }
    return m;
}

// Offsets inside realShapedReply(), used by the tests that read it.
constexpr int kServiceNameOffset = 12; // "_sftp-ssh._tcp.local." in the question
constexpr int kTcpLocalOffset = 22;    // "_tcp.local." inside it
constexpr int kLocalOffset = 27;       // "local." inside it

// A DNS-SD answer as a device sends it: the question echoed, a PTR answer to
// the instance, and SRV, TXT, A and AAAA records in the additional section,
// every name after the first compressed.
inline QByteArray realShapedReply(std::uint16_t id, const QByteArray &instance = "MyMeter")
{
    QByteArray m = header(id, 1, 1, 0, 4);
    m.append(name("_sftp-ssh._tcp.local."));
    put16(m, 12);
    put16(m, 0x0001);
    // PTR: owner points at the question's name; target instance + pointer.
    const int instanceOffset = m.size() + 2 + 10; // where the target name will start
    record(m, pointer(kServiceNameOffset), 12,
           QByteArray(1, char(instance.size())) + instance + pointer(kServiceNameOffset));
    // SRV 0 0 22 meter.local.
    QByteArray srv;
    put16(srv, 0);
    put16(srv, 0);
    put16(srv, 22);
    srv.append(char(5));
    srv.append("meter");
    srv.append(pointer(kLocalOffset));
    record(m, pointer(instanceOffset), 33, srv);
    record(m, pointer(instanceOffset), 16, txtStrings({"a=1", "b=x=y"}));
    record(m, name("meter.local."), 1, QByteArray("\xC0\xA8\x01\x14", 4));
    QByteArray aaaa(16, '\0');
    aaaa[0] = char(0xfd);
    aaaa[15] = char(0x20);
    record(m, name("meter.local."), 28, aaaa);
    return m;
}

} // namespace MdnsTestMessages
