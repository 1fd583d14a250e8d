#pragma once

#include <QString>

#include <cstdint>

// What one claim took: the device file it resolved to and that device's identity. The
// opener opens devicePath (not the link it was given, which may be pointed elsewhere at
// any time) and hands the claim back to ComPortClaims::release when it closes.
struct ComPortClaim
{
    QString devicePath;       // the resolved device file; empty when nothing was claimed
    QString identity;         // the device's identity; empty when nothing was claimed
    std::uint64_t serial = 0; // tells this claim from later ones of the same device

    bool isValid() const { return !identity.isEmpty(); }
    // True when the open file fd is the device claimed; a link changed between the claim
    // and the open makes the opener open another file, which must then be given up.
    bool isDeviceOf(int fd) const;
};

// One opener per serial port in the process, as the Windows serial driver enforces: a
// port is claimed before it is opened and released after it is closed; claiming a port
// that is in use fails. Ports are told apart by the device behind their path (the device
// number of a character device, else the file itself), resolved once at the claim: a
// "User/Ports" link and the device it points at are one port, and a release frees the
// device its claim took, whatever the link points at by then. Thread-safe.
class ComPortClaims
{
public:
    // The claim taken; an invalid one when the path names nothing or the port is in use.
    static ComPortClaim claim(const QString &devicePath);
    // Frees what the claim took; releasing an invalid or already released claim does
    // nothing, even when another opener has claimed the device since.
    static void release(const ComPortClaim &claim);
    // True when the device the path names now is claimed.
    static bool isClaimed(const QString &devicePath);
};
