#pragma once

#include "platform/ComPortClaims.h"

#include <QString>

#include <cstdint>
#include <memory>

struct termios;

// A serial port in raw mode: every byte goes out and comes in exactly as given
// (no line editing, no character translation, no flow control). The port is
// opened exclusively: in this process through ComPortClaims, against other
// processes through an advisory lock on the device beside the terminal's exclusive mode
// (which does not bind a process with CAP_SYS_ADMIN, root), as a Windows port is.
//
// Parity and stop-bit codes are those of the Windows device control block:
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a
// half (two on POSIX), 2 two.
class SerialPort
{
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // Claims and opens the device the path names now; false when it is in use or cannot
    // be opened. A link changed afterwards changes nothing for this port.
    bool open(const QString &devicePath);
    void close();
    bool isOpen() const { return fd >= 0; }
    QString devicePath() const { return path; }

    // Reads the line settings the driver reports.
    bool loadLineSettings();
    // Applies raw mode with the given speed and framing on top of the settings
    // last loaded; false when a value is not supported or the driver refuses.
    bool applyLineSettings(int baudRate, std::uint8_t parity, std::uint8_t byteSize, std::uint8_t stopBits);
    // Raises RTS (a device without modem lines, such as a pseudo terminal, is fine).
    void setRts(bool on);

    // Discards what waits in the input and/or output queue.
    bool purge(bool input, bool output);

    // Writes every byte and waits until they have left; the count written, or
    // -1 on failure. A line that takes no byte, or does not send what it took, for the
    // write's bound (writeStallMs) fails the write as stalled (see lastWriteStalled).
    int write(const std::uint8_t *data, std::uint32_t length);
    // Whether the last write failed because the line took no data within its bound
    // (an adapter that opens but does not send), rather than because it went away.
    bool lastWriteStalled() const { return stalled; }
    // The longest a write waits for the line to take and send its bytes.
    static constexpr int writeStallMs = 5000;
    // Number of bytes waiting in the input queue, or -1 on failure.
    int bytesAvailable() const;
    // Reads up to count bytes; ends when count bytes arrived or intervalMs pass
    // without a new byte. The number read, or -1 on failure, also when the line went
    // away during the read (the bytes read are then no whole reply).
    int read(std::uint8_t *buffer, int count, int intervalMs);

    // Sets a speed the POSIX constants lack (76800 and the like). Implemented
    // apart, since it needs the kernel's own terminal structure.
    static bool setCustomSpeed(int fd, int baudRate);
    // Whether a speed has a POSIX constant, so that any opener of a line can set it.
    static bool isStandardSpeed(int baudRate);
    // The output speed the line runs at, in baud, whichever way it was set; 0 when the
    // driver cannot tell.
    static int speed(int fd);

private:
    int fd = -1;
    QString path;
    ComPortClaim claim;             // what close() releases, whatever the path names by then
    std::unique_ptr<termios> state; // the settings last loaded
    bool stalled = false;
};
