#pragma once

#include <QString>

// One opener per serial port in the process, as the Windows serial driver enforces: a
// port is claimed before it is opened and released after it is closed; claiming a port
// that is in use fails. Ports are told apart by their resolved device file, so a
// "User/Ports" link and the device it points at are one port. Thread-safe.
class ComPortClaims
{
public:
    // True when the port was free and is now claimed by the caller.
    static bool claim(const QString &devicePath);
    // Frees a claimed port; releasing a free port does nothing.
    static void release(const QString &devicePath);
    static bool isClaimed(const QString &devicePath);
};
