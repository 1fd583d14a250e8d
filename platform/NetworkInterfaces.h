#pragma once

// The unicast addresses of the machine's network adapters, in the system's
// order, with what the LAN scan needs to choose among them.

#include <string>
#include <vector>

#include "platform/NetworkSocket.h"

struct NetworkAdapterAddress
{
    std::string adapterName;
    bool adapterUp = false; // administratively up and running
    bool loopbackAdapter = false;
    sockaddr_storage address{}; // AF_INET or AF_INET6, port 0
    socklen_t addressLength = 0;
    // IPv6 only: the address has passed duplicate-address detection and is
    // neither tentative, optimistic, deprecated nor failed.
    bool preferred = true;
};

namespace NetworkInterfaces {

// Fills addresses with every IPv4 and IPv6 unicast address of every adapter.
// False when the system cannot list them (addresses is then empty).
bool listAdapterAddresses(std::vector<NetworkAdapterAddress> &addresses);

} // namespace NetworkInterfaces
