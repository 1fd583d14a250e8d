/*
 * Plays a meter's boot loader on a terminal device. start() launches a worker whose run() gathers
 * bytes, has frameLength() cut them into frames and passes each to handle(), which records it and
 * picks the step for its command. Records are shared with the test under the mutex; the steps
 * release it before they sleep, call a hook or reply. The hooks themselves are read without the
 * lock, so they must be set before start(). Whether the fake has booted and whether a length frame
 * came decide how later frames are answered.
 */
#include "support/FakeBootLoader.h"

#include "firmware/MeterUpdater.h"
#include "support/PeerPriority.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// The range must lie within bytes. Boot-loader frames are summed from offset 2, enter-boot
// requests from offset 0.
quint16 crcOf(const QByteArray &bytes, int from, int count)
{
    return modbusCrc16(reinterpret_cast<const std::uint8_t *>(bytes.constData()) + from, count);
}

// The output speed a terminal is set to, in baud; -1 for one without a standard constant.
int lineSpeed(int fd)
{
    termios tio{};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0)
        return -1;
    struct Rate
    {
        speed_t code;
        int baud;
    };
    // The speed_t values are codes that need not equal the baud rate, hence the table.
    static const Rate rates[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},    {B19200, 19200},
                                 {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
    const speed_t code = ::cfgetospeed(&tio);
    for (const Rate &rate : rates) {
        if (rate.code == code)
            return rate.baud;
    }
    return -1;
}

} // namespace

FakeBootLoader::FakeBootLoader(const QString &devicePath, const Behaviour &behaviour)
    : path(devicePath), b(behaviour), booted(behaviour.inBootLoader)
{}

// The worker uses the members, and destroying a joinable std::thread would terminate the program.
FakeBootLoader::~FakeBootLoader() { stop(); }

bool FakeBootLoader::start()
{
    // Non-blocking, so that a read cannot hold the worker past a stop(). A failure further down
    // leaves the descriptor open until stop() closes it.
    fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    // Held open before the program opens its end, which it then holds exclusively; the
    // terminal settings both ends of one pty share are read through it, nothing else.
    if (!b.programDevice.isEmpty()) {
        programFd = ::open(b.programDevice.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (programFd < 0)
            return false;
    }
    // Set before the thread exists, since run() returns as soon as it finds this false.
    running = true;
    worker = std::thread([this] {
        PeerPriority::raiseThisThread();
        run();
    });
    return true;
}

void FakeBootLoader::stop()
{
    // The worker notices this after its current frame or a poll of at most 20 ms. It is joined
    // before the descriptors close, so it never uses a closed one; the resets to -1 make a second
    // call harmless.
    running = false;
    if (worker.joinable())
        worker.join();
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (programFd >= 0) {
        ::close(programFd);
        programFd = -1;
    }
}

QVector<QByteArray> FakeBootLoader::frames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

QVector<FakeBootLoader::Page> FakeBootLoader::pages() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return receivedPages;
}

int FakeBootLoader::count(quint8 command) const
{
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const QByteArray &f : received) {
        // Enter-boot requests are in the same list but start with 0x01, so they are not counted
        // here.
        if (quint8(f[0]) == 0xFE && quint8(f[2]) == command)
            ++n;
    }
    return n;
}

int FakeBootLoader::enterBootRequests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return enterBootCount;
}

QVector<int> FakeBootLoader::enterBootSpeeds() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return enterBootSpeedsSeen;
}

int FakeBootLoader::badCrcFrames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return badCrc;
}

qint64 FakeBootLoader::lengthFrameTotal() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lengthTotal;
}

// Length of the frame at the buffer's start: 0 when more bytes are needed, -1
// when the first byte starts no frame.
int FakeBootLoader::frameLength(const QByteArray &buf) const
{
    if (buf.isEmpty())
        return 0;
    if (quint8(buf[0]) == 0x01)
        return buf.size() >= 2 ? (quint8(buf[1]) == 0x6A ? 13 : -1) : 0;
    if (quint8(buf[0]) != 0xFE)
        return -1;
    if (buf.size() < 3)
        return 0;
    switch (quint8(buf[2])) {
    case 0xF2:
    case 0xF3:
        return 5;
    case 0x01:
        return 18;
    case 0x03:
        return 10;
    case 0x02:
        return 7;
    case 0xF1:
        return 8;
    default:
        // In a data frame the command byte is the number of data bytes. Six bytes precede the data
        // and two CRC bytes follow: 0x80 gives 128 + 8 = 136.
        return quint8(buf[2]) + 8;
    }
}

void FakeBootLoader::run()
{
    QByteArray buffer;
    while (running) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            char chunk[512];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0)
                buffer.append(chunk, int(n));
            // A cut line reads nothing and polls ready for ever.
            else if (p.revents & POLLHUP)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (;;) {
            const int length = frameLength(buffer);
            if (length < 0) {
                // Dropping a single byte and looking again finds the next frame start after stray
                // bytes.
                buffer.remove(0, 1);
                continue;
            }
            if (length == 0 || buffer.size() < length)
                break;
            const QByteArray frame = buffer.left(length);
            buffer.remove(0, length);
            // Runs to its end before more is read, so a delayed reply also holds back the frames
            // behind it.
            handle(frame);
        }
    }
}

void FakeBootLoader::reply(const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A write may take only part of the bytes, and a full line gives EAGAIN; both go round
        // again with the rest. Other errors give the reply up.
        if (n > 0)
            done += int(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void FakeBootLoader::replyAt(Stage stage, const QByteArray &bytes, int page)
{
    const bool cutHere = b.cutLine && b.cutAt == stage && (stage != Stage::PageEcho || page == b.faultPage);
    // The cut happens once. Later replies go out whole and do not call the hook again.
    if (!cutHere || cut.load()) {
        reply(bytes);
        return;
    }
    // Half, rounded down but at least one byte: 2 of a 4-byte acknowledgement, 3 of a 7-byte page
    // echo.
    const QByteArray part = bytes.left(std::max(1, bytes.size() / 2));
    reply(part);
    // The part has crossed the cable when the program's end holds it; the program then
    // counts it on its next polls of the line.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int queued = 0;
    // FIONREAD counts the unread bytes without taking them. If the program reads them first the
    // count may never be reached, so the deadline ends the wait; without programFd there is no
    // wait here.
    while (programFd >= 0 && std::chrono::steady_clock::now() < deadline
           && (::ioctl(programFd, FIONREAD, &queued) != 0 || queued < part.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // With a settle poll of 50 ms this is 200 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * bootTiming().settlePollMs));
    // Set before the hook runs, so that lineCut() already holds inside it.
    cut.store(true);
    if (cutHook)
        cutHook();
}

void FakeBootLoader::holdReply(Stage stage, int page) const
{
    if (stage == Stage::PageEcho && b.delayedPage >= 0 && page != b.delayedPage)
        return;
    const int ms = b.replyDelayMs.value(stage, 0);
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FakeBootLoader::handle(const QByteArray &f)
{
    std::unique_lock<std::mutex> lock(mutex);
    received.append(f);

    if (quint8(f[0]) == 0x01) {
        handleEnterBoot(f, lock);
        return;
    }

    // The sum leaves out the first two bytes and the CRC itself, hence size - 4, and is sent high
    // byte first. A frame with a wrong sum is counted but still processed.
    const quint16 crc = crcOf(f, 2, f.size() - 4);
    if (quint8(f[f.size() - 2]) != (crc >> 8) || quint8(f[f.size() - 1]) != (crc & 0xFF))
        ++badCrc;
    const quint8 command = quint8(f[2]);
    if (b.hangsOnceBooted && booted)
        return;

    switch (command) {
    case 0xF2:
        handleProbe(lock);
        return;
    case 0x03:
        lock.unlock();
        if (booted)
            reply(hex("fe000301"));
        return;
    case 0x01:
        handleIdentify(lock);
        return;
    case 0x02:
        lock.unlock();
        handleErase();
        return;
    case 0xF1:
        // Three bytes, highest first: 01 02 03 gives 66051. From here on handleProbe() takes a
        // probe for the one after the finish.
        lengthTotal = (qint64(quint8(f[3])) << 16) | (quint8(f[4]) << 8) | quint8(f[5]);
        lock.unlock();
        holdReply(Stage::LengthAck);
        if (b.fault != Fault::NoLengthAck)
            replyAt(Stage::LengthAck, hex("fe00f101"));
        return;
    case 0xF3:
        lock.unlock();
        holdReply(Stage::FinishAck);
        if (b.fault != Fault::NoFinishAck)
            replyAt(Stage::FinishAck, hex("fe00f301"));
        return;
    default:
        handlePage(f, command, lock);
        return;
    }
}

void FakeBootLoader::handleEnterBoot(const QByteArray &f, std::unique_lock<std::mutex> &lock)
{
    // Here the CRC covers the first 11 bytes and comes low byte first, the reverse of the
    // boot-loader frames.
    const quint16 crc = crcOf(f, 0, 11);
    if (quint8(f[11]) != (crc & 0xFF) || quint8(f[12]) != (crc >> 8))
        ++badCrc;
    // The index counts from 0, so echoEnterBootAt = 1 echoes the second request and -1 matches
    // none.
    const int index = enterBootCount++;
    const int speed = programFd >= 0 ? lineSpeed(programFd) : -1;
    if (programFd >= 0)
        enterBootSpeedsSeen.append(speed);
    // The mutex is not recursive: a hook that called frames() or another locked getter would
    // deadlock if it were still held.
    lock.unlock();
    if (enterBootHook)
        enterBootHook();
    if (b.hangsOnceBooted && booted)
        return;
    if (index == b.echoEnterBootAt || (b.echoEnterBootAtBaud > 0 && speed == b.echoEnterBootAtBaud)) {
        // Written without the lock, which holds only because nothing but the worker touches it
        // after construction.
        booted = true;
        QByteArray echo = f.left(6);
        const quint16 c = crcOf(echo, 0, 6);
        reply(echo + char(c & 0xFF) + char(c >> 8));
    }
}

void FakeBootLoader::handleProbe(std::unique_lock<std::mutex> &lock)
{
    const bool finishing = lengthTotal >= 0;
    // Once booted, -2 stands in for the index so that neither a real index nor the default -1
    // matches. Before that, answerF2At = 2 answers the third probe.
    const int probe = booted ? -2 : f2BeforeBoot++;
    lock.unlock();
    if (finishing) {
        holdReply(Stage::FinalF2);
        if (b.fault != Fault::NoFinalF2Ack)
            reply(hex("fe00f201"));
    } else if (probe == b.answerF2At) {
        booted = true;
        reply(hex("fe00f201"));
    }
}

void FakeBootLoader::handleIdentify(std::unique_lock<std::mutex> &lock)
{
    // The lock is still held here; handle() releases it on return.
    if (!booted)
        return;
    // The first identify request gets both status replies and sets the count to 2, so the next one
    // takes the patched branch.
    const bool status = b.statusFirst && statusRepliesSent < 2;
    const bool patched = b.statusFirst && statusRepliesSent >= 2;
    lock.unlock();
    const QByteArray ids = b.model.left(4) + b.hardVer.left(3) + b.softVer.left(3);
    if (status) {
        const QByteArray s = hex("fe0001ff00000000") + "FP00" + b.hardVer.left(3) + b.softVer.left(3)
            + QByteArray(11, '\0');
        reply(s);
        // The second status reply comes apart from the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(b.secondStatusMs));
        reply(s);
        std::lock_guard<std::mutex> again(mutex);
        statusRepliesSent = 2;
    } else if (patched) {
        // 4 + 25 = 29 bytes, as long as the full identify reply of 8 + 10 + 11.
        reply(hex("fe000101") + QByteArray(25, '\0'));
    } else {
        replyAt(Stage::Identify, hex("fe00010100000000") + ids + QByteArray(11, '\0'));
    }
}

void FakeBootLoader::handleErase()
{
    if (b.fault == Fault::NoEraseAck)
        return;
    holdReply(Stage::EraseAck);
    replyAt(Stage::EraseAck, hex("fe000201"));
    if (b.fault == Fault::NoEraseDone)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(b.eraseMs));
    replyAt(Stage::EraseDone, hex("fe000255"));
}

void FakeBootLoader::handlePage(const QByteArray &f, quint8 command, std::unique_lock<std::mutex> &lock)
{
    const quint32 address = (quint32(quint8(f[3])) << 16) | (quint8(f[4]) << 8) | quint8(f[5]);
    receivedPages.append({address, f.mid(6, command)});
    // Every data frame gets a new index from 0, a repeated address included; faultPage and
    // delayedPage are compared with this index.
    const int page = receivedPages.size() - 1;
    lock.unlock();
    if (dataHook)
        dataHook();
    holdReply(Stage::PageEcho, page);
    QByteArray echo = f.left(6) + char(0x01);
    // Only the lowest address byte changes, without a carry: FF becomes 00.
    if (b.fault == Fault::WrongEcho && page == b.faultPage)
        echo[5] = char(quint8(echo[5]) + 1);
    replyAt(Stage::PageEcho, echo, page);
}

BootTiming quickBootTiming()
{
    // Replies are awaited up to the program's time-outs, so the pauses only set the
    // earliest look at each; the erase wait gives the completion more than a second
    // beyond the fake's erase time.
    BootTiming t;
    t.commandPauseMs = 250;
    t.dataPauseMs = 250;
    t.settlePollMs = 50;
    // Against the default eraseMs of 1000 this leaves 1500 ms to spare.
    t.eraseWaitMs = 2500;
    t.connectStaggerMs = 300;
    t.progressPollMs = 100;
    t.writeResultDelayMs = 300;
    t.writeResultGapMs = 50;
    return t;
}
