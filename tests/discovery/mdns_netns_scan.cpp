// Runs one LAN scan with the machine's own adapter list and the real mDNS
// groups, against a responder on the second end of a veth pair. Meant to run
// only inside a network namespace that the test created (interfaces lo, v0
// and v1, nothing else); anywhere else it refuses and exits with 3.
//
// Prints the scan's own output, then one "ANSWER <address> <name>" line per
// collected answer.

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <ifaddrs.h>

#include "discovery/MdnsAdapter.h"
#include "discovery/MdnsMessage.h"
#include "platform/NetworkSocket.h"

namespace {

bool onlyTestInterfaces()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool ok = true;
    for (ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        const std::string name = entry->ifa_name ? entry->ifa_name : "";
        if (name != "lo" && name != "v0" && name != "v1")
            ok = false;
    }
    freeifaddrs(list);
    return ok;
}

int reusableSocket(int family)
{
    const int s = NetworkSocket::openUdpSocket(family);
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    if (family == AF_INET6)
        setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    return s;
}

// The answer a device gives: a PTR from the service type to its instance.
std::vector<unsigned char> answer()
{
    std::vector<unsigned char> m(2048);
    const unsigned char header[12] = {0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    std::memcpy(m.data(), header, 12);
    DnsNameContext context{};
    std::size_t at = *writeDnsName(m.data(), m.size(), 12, "_sftp-ssh._tcp.local.", 21, &context);
    const unsigned char fixed[10] = {0, 12, 0, 1, 0, 0, 0, 120, 0, 0};
    std::memcpy(m.data() + at, fixed, 10);
    const std::size_t dataStart = at + 10;
    at = *writeDnsName(m.data(), m.size(), dataStart, "NsMeter._sftp-ssh._tcp.local.", 29, &context);
    writeBigEndian16(m.data() + dataStart - 2, std::uint16_t(at - dataStart));
    m.resize(at);
    return m;
}

} // namespace

int main()
{
    if (!onlyTestInterfaces()) {
        std::fprintf(stderr, "not inside the test's network namespace\n");
        return 3;
    }

    // Responder on v1: listens on the groups, answers from its own addresses.
    const int listen4 = reusableSocket(AF_INET);
    sockaddr_in any4{};
    any4.sin_family = AF_INET;
    any4.sin_port = htons(kMdnsPort);
    bind(listen4, reinterpret_cast<sockaddr *>(&any4), sizeof any4);
    ip_mreq group4{};
    group4.imr_multiaddr = mdnsMulticastDestination().ipv4.sin_addr;
    inet_pton(AF_INET, "10.9.0.2", &group4.imr_interface);
    setsockopt(listen4, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group4, sizeof group4);

    const int listen6 = reusableSocket(AF_INET6);
    sockaddr_in6 any6{};
    any6.sin6_family = AF_INET6;
    any6.sin6_port = htons(kMdnsPort);
    bind(listen6, reinterpret_cast<sockaddr *>(&any6), sizeof any6);
    ipv6_mreq group6{};
    group6.ipv6mr_multiaddr = mdnsMulticastDestination().ipv6.sin6_addr;
    group6.ipv6mr_interface = if_nametoindex("v1");
    setsockopt(listen6, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, &group6, sizeof group6);

    const int reply4 = reusableSocket(AF_INET);
    sockaddr_in from4 = any4;
    inet_pton(AF_INET, "10.9.0.2", &from4.sin_addr);
    bind(reply4, reinterpret_cast<sockaddr *>(&from4), sizeof from4);
    const int reply6 = reusableSocket(AF_INET6);
    sockaddr_in6 from6 = any6;
    inet_pton(AF_INET6, "fd09::2", &from6.sin6_addr);
    bind(reply6, reinterpret_cast<sockaddr *>(&from6), sizeof from6);

    std::atomic<bool> stop{false};
    std::set<std::string> queriedFrom;
    std::thread responder([&] {
        const std::vector<unsigned char> reply = answer();
        const int listening[2] = {listen4, listen6};
        const int replying[2] = {reply4, reply6};
        while (!stop) {
            bool readable[2];
            if (NetworkSocket::waitReadable(listening, 2, 20, readable) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!readable[i])
                    continue;
                unsigned char query[2048];
                sockaddr_storage sender{};
                socklen_t length = sizeof sender;
                const ssize_t n = recvfrom(listening[i], query, sizeof query, 0, reinterpret_cast<sockaddr *>(&sender),
                                           &length);
                // Only the scan's question is answered; the query asks for a
                // unicast answer, so it goes straight back to the sender.
                if (n != 38 || std::memcmp(query + 12, "\x09_sftp-ssh", 10) != 0)
                    continue;
                char text[INET6_ADDRSTRLEN] = "";
                if (sender.ss_family == AF_INET)
                    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&sender)->sin_addr, text, sizeof text);
                else
                    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 *>(&sender)->sin6_addr, text, sizeof text);
                queriedFrom.insert(text);
                sendto(replying[i], reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&sender), length);
            }
        }
    });

    MdnsAdapter adapter;
    adapter.scan();
    stop = true;
    responder.join();

    for (const std::string &sender : queriedFrom)
        std::printf("QUERY %s\n", sender.c_str());
    const QVector<QString> ips = adapter.ipList();
    const QVector<QString> names = adapter.nameList();
    for (int i = 0; i < ips.size(); ++i)
        std::printf("ANSWER %s %s\n", ips[i].toUtf8().constData(), names[i].toUtf8().constData());
    return 0;
}
