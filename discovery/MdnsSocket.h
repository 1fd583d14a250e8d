#pragma once

// Sockets of the LAN scan: one UDP socket per usable local address, joined to
// the mDNS group of its family, and the text form of socket addresses.

#include <cstddef>
#include <vector>

#include "discovery/MdnsMessage.h"
#include "platform/NetworkInterfaces.h"

// Opens a socket for every usable address of the machine's adapters, at most
// maximum of them, each bound to its address and the given port. Prints
// "Failed to get network adapter addresses" and returns 0 when the adapters
// cannot be listed. Returns the number of sockets stored in sockets.
int openMdnsClientSockets(int sockets[], int maximum, int port);

// The same for a given list of adapter addresses, in that order: IPv4
// addresses other than 127.0.0.1, and IPv6 addresses that are preferred, not
// link-local (scope 0), not ::1 and not ::ffff:127.0.0.1, on adapters that are up.
int openMdnsClientSockets(int sockets[], int maximum, int port, const std::vector<NetworkAdapterAddress> &addresses);

// A non-blocking UDP socket joined to 224.0.0.251, bound to address (with its
// port) or, without one, to any address and port 0. -1 on failure.
int openMdnsSocketIpv4(const sockaddr_in *address);
// The same for IPv6 and ff02::fb.
int openMdnsSocketIpv6(const sockaddr_in6 *address);

// Numeric text of an address: the host alone when its port is 0, otherwise
// "host:port" (IPv4) or "[host]:port" (IPv6). Empty when it cannot be converted.
MdnsText ipv4AddressToText(char *buffer, std::size_t capacity, const sockaddr_in *address, std::size_t length);
MdnsText ipv6AddressToText(char *buffer, std::size_t capacity, const sockaddr_in6 *address, std::size_t length);
// By the address family: IPv6 text for IPv6, IPv4 text otherwise.
MdnsText addressToText(char *buffer, std::size_t capacity, const sockaddr *address, std::size_t length);
