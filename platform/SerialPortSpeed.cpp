// Arbitrary serial speeds through the kernel's termios2. Kept in a file of its
// own: <asm/termbits.h> clashes with the C library's <termios.h>.
#include "platform/SerialPort.h"

#if defined(__linux__)
#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

bool SerialPort::setCustomSpeed(int fd, int baudRate)
{
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = unsigned(baudRate);
    tio.c_ospeed = unsigned(baudRate);
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

int SerialPort::speed(int fd)
{
    struct termios2 tio;
    if (fd < 0 || ioctl(fd, TCGETS2, &tio) != 0)
        return 0;
    return int(tio.c_ospeed);
}
#else
bool SerialPort::setCustomSpeed(int, int) { return false; }
int SerialPort::speed(int) { return 0; }
#endif
