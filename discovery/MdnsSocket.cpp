#include "discovery/MdnsSocket.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

namespace {

bool isIpv4Loopback(const sockaddr_in &address) { return ntohl(address.sin_addr.s_addr) == 0x7F000001u; }

bool isIpv6Loopback(const sockaddr_in6 &address)
{
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mappedLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
    return std::memcmp(&address.sin6_addr, loopback, 16) == 0
        || std::memcmp(&address.sin6_addr, mappedLoopback, 16) == 0;
}

// Writes the text of host and service into buffer; the length is what
// snprintf reports, cut to the capacity minus 1.
MdnsText formatAddress(char *buffer, std::size_t capacity, const char *format, const char *host, const char *service)
{
    if (!buffer || capacity == 0)
        return {buffer, 0};
    const int written = std::snprintf(buffer, capacity, format, host, service);
    if (written < 0)
        return {buffer, 0};
    const std::size_t length = static_cast<std::size_t>(written);
    return {buffer, length < capacity ? length : capacity - 1};
}

MdnsText numericAddressText(char *buffer, std::size_t capacity, const sockaddr *address, std::size_t length,
                            std::uint16_t port, bool ipv6)
{
    char host[1025];
    char service[32];
    if (::getnameinfo(address, static_cast<socklen_t>(length), host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return {buffer, 0};
    if (port == 0)
        return formatAddress(buffer, capacity, "%s%s", host, "");
    return formatAddress(buffer, capacity, ipv6 ? "[%s]:%s" : "%s:%s", host, service);
}

} // namespace

int openMdnsClientSockets(int sockets[], int maximum, int port)
{
    std::vector<NetworkAdapterAddress> addresses;
    if (!NetworkInterfaces::listAdapterAddresses(addresses)) {
        std::printf("Failed to get network adapter addresses\n");
        return 0;
    }
    return openMdnsClientSockets(sockets, maximum, port, addresses);
}

int openMdnsClientSockets(int sockets[], int maximum, int port, const std::vector<NetworkAdapterAddress> &addresses)
{
    int opened = 0;
    char text[128];
    for (const NetworkAdapterAddress &entry : addresses) {
        if (!entry.adapterUp || opened >= maximum)
            continue;
        if (entry.address.ss_family == AF_INET) {
            sockaddr_in address;
            std::memcpy(&address, &entry.address, sizeof address);
            if (isIpv4Loopback(address))
                continue;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            const int socket = openMdnsSocketIpv4(&address);
            if (socket < 0)
                continue;
            sockets[opened++] = socket;
            const MdnsText shown = ipv4AddressToText(text, sizeof text, &address, sizeof address);
            std::printf("Local IPv4 address: %.*s\n", static_cast<int>(shown.length), shown.text);
        } else if (entry.address.ss_family == AF_INET6) {
            sockaddr_in6 address;
            std::memcpy(&address, &entry.address, sizeof address);
            if (address.sin6_scope_id != 0 || !entry.preferred || isIpv6Loopback(address))
                continue;
            address.sin6_port = htons(static_cast<std::uint16_t>(port));
            const int socket = openMdnsSocketIpv6(&address);
            if (socket < 0)
                continue;
            sockets[opened++] = socket;
            const MdnsText shown = ipv6AddressToText(text, sizeof text, &address, sizeof address);
            std::printf("Local IPv6 address: %.*s\n", static_cast<int>(shown.length), shown.text);
        }
    }
    return opened;
}

int openMdnsSocketIpv4(const sockaddr_in *address)
{
    const int socket = NetworkSocket::openUdpSocket(AF_INET);
    if (socket < 0)
        return -1;
    const int reuse = 1;
    const unsigned char ttl = 1;
    const unsigned char loop = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    ::setsockopt(socket, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ::setsockopt(socket, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);

    ip_mreq membership;
    std::memset(&membership, 0, sizeof membership);
    membership.imr_multiaddr = mdnsMulticastDestination().ipv4.sin_addr;
    membership.imr_interface.s_addr = address ? address->sin_addr.s_addr : htonl(INADDR_ANY);
    if (::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
        NetworkSocket::closeSocket(socket);
        return -1;
    }

    int bound;
    if (address) {
        ::setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &address->sin_addr, sizeof address->sin_addr);
        bound = ::bind(socket, reinterpret_cast<const sockaddr *>(address), sizeof *address);
    } else {
        sockaddr_in any;
        std::memset(&any, 0, sizeof any);
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&any), sizeof any);
    }
    if (bound != 0) {
        NetworkSocket::closeSocket(socket);
        return -1;
    }
    NetworkSocket::setNonBlocking(socket);
    return socket;
}

int openMdnsSocketIpv6(const sockaddr_in6 *address)
{
    const int socket = NetworkSocket::openUdpSocket(AF_INET6);
    if (socket < 0)
        return -1;
    const int reuse = 1;
    const int hops = 1;
    const int loop = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    ::setsockopt(socket, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
    ::setsockopt(socket, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &loop, sizeof loop);

    ipv6_mreq membership;
    std::memset(&membership, 0, sizeof membership);
    membership.ipv6mr_multiaddr = mdnsMulticastDestination().ipv6.sin6_addr;
    membership.ipv6mr_interface = 0;
    if (::setsockopt(socket, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
        NetworkSocket::closeSocket(socket);
        return -1;
    }

    int bound;
    if (address) {
        const unsigned int interfaceIndex = 0;
        ::setsockopt(socket, IPPROTO_IPV6, IPV6_MULTICAST_IF, &interfaceIndex, sizeof interfaceIndex);
        bound = ::bind(socket, reinterpret_cast<const sockaddr *>(address), sizeof *address);
    } else {
        sockaddr_in6 any;
        std::memset(&any, 0, sizeof any);
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&any), sizeof any);
    }
    if (bound != 0) {
        NetworkSocket::closeSocket(socket);
        return -1;
    }
    NetworkSocket::setNonBlocking(socket);
    return socket;
}

MdnsText ipv4AddressToText(char *buffer, std::size_t capacity, const sockaddr_in *address, std::size_t length)
{
    return numericAddressText(buffer, capacity, reinterpret_cast<const sockaddr *>(address), length,
                              ntohs(address->sin_port), false);
}

MdnsText ipv6AddressToText(char *buffer, std::size_t capacity, const sockaddr_in6 *address, std::size_t length)
{
    return numericAddressText(buffer, capacity, reinterpret_cast<const sockaddr *>(address), length,
                              ntohs(address->sin6_port), true);
}

MdnsText addressToText(char *buffer, std::size_t capacity, const sockaddr *address, std::size_t length)
{
    if (!address || length < sizeof(sa_family_t))
        return {buffer, 0};
    // Copy into properly typed storage: the sender address comes as bytes.
    sockaddr_storage storage;
    std::memset(&storage, 0, sizeof storage);
    const std::size_t copied = length < sizeof storage ? length : sizeof storage;
    std::memcpy(&storage, address, copied);
    if (storage.ss_family == AF_INET6) {
        if (copied < sizeof(sockaddr_in6))
            return {buffer, 0};
        return ipv6AddressToText(buffer, capacity, reinterpret_cast<const sockaddr_in6 *>(&storage),
                                 sizeof(sockaddr_in6));
    }
    if (copied < sizeof(sockaddr_in))
        return {buffer, 0};
    return ipv4AddressToText(buffer, capacity, reinterpret_cast<const sockaddr_in *>(&storage), sizeof(sockaddr_in));
}
