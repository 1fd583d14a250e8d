#include "platform/NetworkInterfaces.h"

#include <cstdio>
#include <cstring>

#include <ifaddrs.h>
#include <net/if.h>

namespace {

// Address states of IPv6 addresses that are not (yet or any more) preferred,
// as the kernel flags them in its address table.
constexpr unsigned kIfaOptimistic = 0x04;
constexpr unsigned kIfaDadFailed = 0x08;
constexpr unsigned kIfaDeprecated = 0x20;
constexpr unsigned kIfaTentative = 0x40;

struct Ipv6State
{
    unsigned char address[16];
    char adapter[IFNAMSIZ + 1];
    unsigned flags;
};

// getifaddrs does not tell an address's duplicate-address-detection state;
// Linux publishes it in /proc/net/if_inet6. Without that file every address
// counts as preferred.
std::vector<Ipv6State> readIpv6States()
{
    std::vector<Ipv6State> states;
    FILE *file = std::fopen("/proc/net/if_inet6", "r");
    if (!file)
        return states;
    char hex[33];
    unsigned index, prefix, scope, flags;
    char name[IFNAMSIZ + 1];
    while (std::fscanf(file, "%32s %x %x %x %x %16s", hex, &index, &prefix, &scope, &flags, name) == 6) {
        Ipv6State state{};
        bool valid = std::strlen(hex) == 32;
        for (int i = 0; valid && i < 16; ++i) {
            unsigned byte = 0;
            valid = std::sscanf(hex + 2 * i, "%2x", &byte) == 1;
            state.address[i] = static_cast<unsigned char>(byte);
        }
        if (!valid)
            continue;
        std::snprintf(state.adapter, sizeof state.adapter, "%s", name);
        state.flags = flags;
        states.push_back(state);
    }
    std::fclose(file);
    return states;
}

bool isPreferred(const std::vector<Ipv6State> &states, const char *adapter, const in6_addr &address)
{
    for (const Ipv6State &state : states) {
        if (std::strcmp(state.adapter, adapter) == 0 && std::memcmp(state.address, &address, 16) == 0)
            return (state.flags & (kIfaOptimistic | kIfaDadFailed | kIfaDeprecated | kIfaTentative)) == 0;
    }
    return true;
}

} // namespace

namespace NetworkInterfaces {

bool listAdapterAddresses(std::vector<NetworkAdapterAddress> &addresses)
{
    addresses.clear();
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    const std::vector<Ipv6State> ipv6States = readIpv6States();
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        NetworkAdapterAddress item;
        item.adapterName = entry->ifa_name ? entry->ifa_name : "";
        item.adapterUp = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        item.loopbackAdapter = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (family == AF_INET) {
            item.addressLength = sizeof(sockaddr_in);
            std::memcpy(&item.address, entry->ifa_addr, sizeof(sockaddr_in));
        } else {
            item.addressLength = sizeof(sockaddr_in6);
            std::memcpy(&item.address, entry->ifa_addr, sizeof(sockaddr_in6));
            const auto *ipv6 = reinterpret_cast<const sockaddr_in6 *>(&item.address);
            item.preferred = isPreferred(ipv6States, item.adapterName.c_str(), ipv6->sin6_addr);
        }
        addresses.push_back(item);
    }
    ::freeifaddrs(list);
    return true;
}

} // namespace NetworkInterfaces
