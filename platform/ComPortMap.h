#pragma once

#include <QString>
#include <QVector>

// Maps the COM numbers the program speaks of to serial devices of this machine.
//
// A link (or file) named "COM<n>" in the ports folder (the working folder's "User/Ports/")
// wins; otherwise COM1-32 are /dev/ttyS0-31, COM33-64 /dev/ttyUSB0-31 and COM65-96
// /dev/ttyACM0-31. Every code that opens a serial port asks here for its path.
class ComPortMap
{
public:
    // The device path of the COM number; empty for a number outside 1 to 96 without a link.
    static QString devicePath(int comNum);
    // The COM numbers of the machine's serial devices (found in sysfs) and of the links in
    // the ports folder, ascending, without duplicates.
    static QVector<int> availablePorts();

    // The folder holding the "COM<n>" links; set by the application settings to
    // "<base folder>/User/Ports".
    static void setPortsFolder(const QString &folder);
    static QString portsFolder();
    // Where the tty class of sysfs lies ("/sys/class/tty" unless a test points elsewhere).
    static void setSysfsTtyFolder(const QString &folder);

    // The COM number a device name such as "ttyUSB3" stands for; 0 when none.
    static int comNumberOfDevice(const QString &deviceName);
};
