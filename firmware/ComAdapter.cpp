#include "firmware/ComAdapter.h"

#include "firmware/BootTiming.h"
#include "firmware/ConnectEnd.h"
#include "firmware/FirmwareLogging.h"
#include "firmware/MeterUpdater.h"
#include "platform/ComPortMap.h"
#include "platform/SerialPort.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// The Windows driver's input queue holds 1024 bytes; a device that keeps
// talking beyond that is taken as settled once that much is queued.
constexpr int inputQueueSize = 1024;
// The boot loader's write ends after this many blank (0xFF) pages.
constexpr int maxBlankPages = 30;

// Enter-boot request rates, tried in this order: every rate a meter's Modbus line may be
// set to in the start window, so that a meter at any of them is asked.
constexpr int enterBootRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200};

constexpr std::uint8_t dataBits = 8;
constexpr std::uint8_t noParity = 0;
constexpr std::uint8_t oneStopBit = 0;

void sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(unsigned(ms));
}

QString latin1(const std::uint8_t *bytes, int count)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(bytes), count);
}

} // namespace

ComAdapter::ComAdapter() : updater(new MeterUpdater), receiveBuffer(new std::uint8_t[receiveBufferSize]()) {}

ComAdapter::~ComAdapter() = default;

void ComAdapter::setConfigPath(const QString &path) { updater->setConfigPath(path); }

QList<int> ComAdapter::enumeratePorts() const
{
    QList<int> ports;
    for (int comNum : ComPortMap::availablePorts()) {
        ports.append(comNum);
        qCDebug(lcFirmware) << "Port number is" << comNum;
    }
    qCDebug(lcFirmware) << "Port check over!";
    return ports;
}

QVector<int> ComAdapter::availablePorts() const
{
    QVector<int> ports;
    std::set<int> seen;
    for (int comNum : enumeratePorts()) {
        if (seen.insert(comNum).second)
            ports.append(comNum);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

SerialPort *ComAdapter::createPortHandle(int comNum)
{
    portHandles.erase(comNum);
    auto port = std::make_unique<SerialPort>();
    if (!port->open(ComPortMap::devicePath(comNum))) {
        qCDebug(lcFirmware) << "Handle create failed!";
        return nullptr;
    }
    SerialPort *handle = port.get();
    portHandles[comNum] = std::move(port);
    return handle;
}

bool ComAdapter::openPort(int comNum, int baudRate, std::uint8_t parity, std::uint8_t byteSize, std::uint8_t stopBits)
{
    if (isPortOpen(comNum))
        closePort(comNum);
    else
        qCDebug(lcFirmware) << "Try to open port" << comNum;
    if (parity > 4) {
        qCDebug(lcFirmware) << "Parity not in range!";
        return false;
    }
    if (stopBits > 2) {
        qCDebug(lcFirmware) << "Stop Bit not in range!";
        return false;
    }
    SerialPort *port = createPortHandle(comNum);
    if (!port)
        return false;
    // A failure below leaves the port recorded: it counts as open until closed.
    if (!port->loadLineSettings()) {
        qCDebug(lcFirmware) << "Com state get failed!";
        return false;
    }
    if (!port->applyLineSettings(baudRate, parity, byteSize, stopBits)) {
        qCDebug(lcFirmware) << "Com state set failed!";
        return false;
    }
    port->setRts(true);
    // What waits in the input is dropped. The output of a port just opened holds nothing of
    // a real line's (each write waited until its bytes had left); on a virtual line (a pty,
    // a virtual COM port) it may still hold the request written just before this opening,
    // on its way to the far end, and discarding it would lose that request.
    port->purge(true, false);
    return true;
}

bool ComAdapter::isPortOpen(int comNum) const
{
    if (portHandles.count(comNum))
        return true;
    qCDebug(lcFirmware).noquote() << "Com " + QString::number(comNum) + " is not open!";
    return false;
}

void ComAdapter::closePort(const int &comNum)
{
    auto it = portHandles.find(comNum);
    if (it == portHandles.end())
        return;
    it->second->close();
    portHandles.erase(it);
}

int ComAdapter::writePort(int comNum, const std::uint8_t *data, std::uint32_t length, int delayMs)
{
    if (!isPortOpen(comNum))
        return 0;
    qCDebug(lcFirmware) << "Write Length is :" << length;
    SerialPort *port = portHandles.at(comNum).get();
    const int written = port->write(data, length);
    if (written < 0 || std::uint32_t(written) != length) {
        port->purge(true, false);
        qCDebug(lcFirmware) << "Write data from com failed!";
        if (port->lastWriteStalled()) {
            stalledLine = true;
            qCDebug(lcFirmware).noquote() << "Com " + QString::number(comNum) + ": the line takes no data!";
        }
        return 0;
    }
    sleepMs(delayMs);
    return written;
}

int ComAdapter::readPort(int comNum, std::uint8_t *buffer, int count)
{
    if (!isPortOpen(comNum))
        return 0;
    SerialPort *port = portHandles.at(comNum).get();
    const int got = port->read(buffer, count, bootTiming().readIntervalMs);
    if (got < 0) {
        port->purge(true, false);
        qCDebug(lcFirmware) << "Read data from com failed!";
        return 0;
    }
    return got;
}

int ComAdapter::waitInputSettled(int comNum)
{
    if (!isPortOpen(comNum))
        return 0;
    const SerialPort *port = portHandles.at(comNum).get();
    int previous = 0;
    int current = 0;
    do {
        previous = current;
        sleepMs(bootTiming().settlePollMs);
        const int queued = port->bytesAvailable();
        if (queued >= 0)
            current = queued;
    } while (current != previous && current < inputQueueSize);
    return current;
}

int ComAdapter::receiveReply(int comNum, std::uint8_t *buffer)
{
    buffer[0] = 0;
    return takeReply(comNum, buffer, waitInputSettled(comNum));
}

int ComAdapter::awaitReply(int comNum, std::uint8_t *buffer, int expectedLength, int timeoutMs)
{
    buffer[0] = 0;
    lineGoneMidReply = false;
    if (!isPortOpen(comNum))
        return 0;
    const SerialPort *port = portHandles.at(comNum).get();
    const Clock::time_point deadline = replyWindowStart + std::chrono::milliseconds(timeoutMs);
    int previous = -1;
    int queued = 0;
    for (;;) {
        const int now = port->bytesAvailable();
        // A line that cannot count what waits on it has gone away (an adapter unplugged):
        // what it had queued is lost, and no reply can come on it any more.
        if (now < 0) {
            qCDebug(lcFirmware) << "The line is gone!";
            lineGoneMidReply = queued > 0 || inputSinceWrite > 0;
            replyWindowStart = Clock::now();
            return 0;
        }
        queued = now;
        // A reply of the expected length is whole; anything longer is judged once it
        // has stopped growing, so that no rest of it is taken for the next reply.
        const bool complete = queued == expectedLength || (queued > expectedLength && queued == previous)
            || queued >= inputQueueSize;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (complete || left <= 0)
            break;
        previous = queued;
        sleepMs(int(std::max<long long>(1, std::min<long long>(left, bootTiming().settlePollMs))));
    }
    const int got = takeReply(comNum, buffer, queued);
    replyWindowStart = Clock::now();
    return got;
}

bool ComAdapter::waitWatchingLine(int comNum, int ms)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    const auto port = portHandles.find(comNum);
    for (;;) {
        // As in awaitReply: a line that cannot count what waits on it has gone away.
        if (port == portHandles.end() || port->second->bytesAvailable() < 0) {
            qCDebug(lcFirmware) << "The line is gone!";
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return true;
        sleepMs(int(std::min<long long>(left, bootTiming().settlePollMs)));
    }
}

int ComAdapter::takeReply(int comNum, std::uint8_t *buffer, int queued)
{
    qCDebug(lcFirmware) << queued;
    if (queued == 0) {
        qCDebug(lcFirmware) << "Received nothing!";
        return 0;
    }
    const int got = readPort(comNum, buffer, std::min(queued, receiveBufferSize));
    // A reply never exceeds the buffer; whatever came beyond it is noise that
    // must not be taken for the start of the next reply.
    if (queued > receiveBufferSize)
        purgePort(comNum);
    // The reply's bytes on standard output are part of the program's debug output,
    // which users and their scripts read: these lines keep their text and stream.
    std::printf("Received Message is : ");
    for (int i = 0; i < got; ++i)
        std::printf("%02x ", buffer[i]);
    std::printf("\n");
    std::fflush(stdout);
    return got;
}

int ComAdapter::purgePort(int comNum)
{
    auto it = portHandles.find(comNum);
    if (it == portHandles.end())
        return 0;
    return it->second->purge(true, false) ? 1 : 0;
}

void ComAdapter::closeAllPorts()
{
    std::vector<int> open;
    for (const auto &entry : portHandles)
        open.push_back(entry.first);
    for (int comNum : open)
        closePort(comNum);
    portHandles.clear();
    fileInfo = BinInfo();
    bootInfo = BootDeviceInfo();
    writeProgress.store(0.0f);
    receiveBuffer[0] = 0;
}

int ComAdapter::loadFirmware(const QString &filePath)
{
    refusedFile = false;
    stalledLine = false;
    if (updater->loadFile(filePath.toUtf8().toStdString()) != 0)
        return 1;
    updater->readVersion();
    // Decided before any frame goes out: the write would erase the meter and
    // then have nothing to send.
    if (!updater->hasImageToWrite()) {
        qCDebug(lcFirmware) << "The firmware file has nothing to write!";
        refusedFile = true;
        return 1;
    }
    return 0;
}

bool ComAdapter::send(int comNum, const BootFrame &frame, int pauseMs)
{
    replyWindowStart = Clock::now();
    inputSinceWrite = 0;
    if (writePort(comNum, frame.data, frame.length, 0) == 0)
        return false;
    pauseAfterFrame(comNum, pauseMs);
    return true;
}

void ComAdapter::pauseAfterFrame(int comNum, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    const auto port = portHandles.find(comNum);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || port == portHandles.end())
            return;
        sleepMs(int(std::min<long long>(left, bootTiming().settlePollMs)));
        const int queued = port->second->bytesAvailable();
        // A line gone is told by the reply's wait, which comes next.
        if (queued < 0)
            return;
        inputSinceWrite = std::max(inputSinceWrite, queued);
    }
}

ComAdapter::Request ComAdapter::ask(int comNum, const BootFrame &frame, int pauseMs)
{
    bool written = false;
    const auto write = [&] {
        replyWindowStart = Clock::now();
        inputSinceWrite = 0;
        written = writePort(comNum, frame.data, frame.length, 0) != 0;
    };
    if (!connectEnd)
        write();
    else if (!connectEnd->writeUnlessEnded(write))
        return Request::Ended;
    if (!written)
        return Request::WriteFailed;
    pauseAfterFrame(comNum, pauseMs);
    return Request::Sent;
}

int ComAdapter::judgeBootLoaderReply(int comNum, int step)
{
    const int verdict = judge(comNum, step);
    // A status reply to identify comes from the boot loader too.
    if (verdict == 0 || (step == 3 && verdict == 999))
        reachedBootLoader.store(true);
    // What had come of the reply is lost with the line; it was the start of an answer.
    else if (lineGoneMidReply)
        partOfBootLoaderReply.store(true);
    return verdict;
}

int ComAdapter::judge(int comNum, int step)
{
    const BootTiming &t = bootTiming();
    int timeoutMs = t.commandReplyTimeoutMs;
    if (step == 0)
        timeoutMs = t.enterBootReplyTimeoutMs;
    else if (step == 7)
        timeoutMs = t.pageReplyTimeoutMs;
    const int length = awaitReply(comNum, receiveBuffer.get(), MeterUpdater::replyLength(step), timeoutMs);
    return updater->checkReply(step, length, receiveBuffer.get());
}

int ComAdapter::enterBootMode(const int &comNum, const QString &filePath)
{
    const BootTiming &t = bootTiming();
    if (loadFirmware(filePath) != 0)
        return 1;

    // A meter running its normal firmware echoes the enter-boot request at its
    // own Modbus speed, which is not known here. Every request below is written unless
    // the connect has ended (ask), and the first one refused ends the sequence.
    for (int baudRate : enterBootRates) {
        if (!openPort(comNum, baudRate, noParity, dataBits, oneStopBit)) {
            // Said, so that a request that never went out is not taken for one unanswered.
            qCDebug(lcFirmware).noquote() << "Com " + QString::number(comNum) + " did not open at "
                    + QString::number(baudRate) + " baud: no enter-boot request at that rate!";
            continue;
        }
        const Request request = ask(comNum, updater->buildEnterBootFrame(1), t.commandPauseMs);
        // A line that takes no data takes none at the next rate either.
        if (request == Request::Ended || (request == Request::WriteFailed && stalledLine)) {
            closePort(comNum);
            return 1;
        }
        if (request == Request::Sent && judgeBootLoaderReply(comNum, 0) == 0) {
            sleepMs(t.acceptPauseMs);
            closePort(comNum);
            return 0;
        }
        closePort(comNum);
    }
    closePort(comNum);
    sleepMs(t.probeGapMs);

    // No echo: the boot loader may already run, at 38400 or at 9600 baud.
    if (openPort(comNum, 38400, noParity, dataBits, oneStopBit)) {
        const Request request = ask(comNum, updater->buildCommandF2Frame(), t.commandPauseMs);
        if (request == Request::Ended) {
            closePort(comNum);
            return 1;
        }
        if (request == Request::WriteFailed) {
            closePort(comNum);
            if (stalledLine)
                return 1;
        } else if (judgeBootLoaderReply(comNum, 2) == 0) {
            sleepMs(t.acceptPauseMs);
            closePort(comNum);
            return 0;
        }
    }
    sleepMs(t.probeGapMs);
    if (!openPort(comNum, 9600, noParity, dataBits, oneStopBit))
        return 1;
    if (ask(comNum, updater->buildCommandF2Frame(), t.commandPauseMs) != Request::Sent) {
        closePort(comNum);
        return 1;
    }
    if (judgeBootLoaderReply(comNum, 2) != 0)
        return 1;
    sleepMs(t.acceptPauseMs);
    closePort(comNum);
    return 0;
}

int ComAdapter::bootHandshake(const int &comNum)
{
    const BootTiming &t = bootTiming();
    if (!openPort(comNum, 9600, noParity, dataBits, oneStopBit))
        return 1;
    if (ask(comNum, updater->buildCommand03Frame(), t.commandPauseMs) != Request::Sent) {
        closePort(comNum);
        return 1;
    }
    if (judgeBootLoaderReply(comNum, 1) != 0)
        return 1;
    closePort(comNum);
    sleepMs(t.reopenPauseMs);
    if (!openPort(comNum, 38400, noParity, dataBits, oneStopBit))
        return 1;
    return identify(comNum);
}

int ComAdapter::bootConnect(const int &comNum, const QString &filePath)
{
    if (loadFirmware(filePath) != 0)
        return 1;
    if (!openPort(comNum, 38400, noParity, dataBits, oneStopBit))
        return 1;
    return identify(comNum);
}

int ComAdapter::identify(int comNum)
{
    const BootTiming &t = bootTiming();
    if (!send(comNum, updater->buildIdentifyFrame(), t.commandPauseMs)) {
        closePort(comNum);
        return 1;
    }
    const std::uint8_t *ident = updater->identificationBytes();
    auto fillRecords = [&](const std::uint8_t *reply) {
        fileInfo = BinInfo();
        fileInfo.model = latin1(ident, 4);
        fileInfo.hardVer = latin1(ident + 4, 3);
        bootInfo = BootDeviceInfo();
        bootInfo.comNum = comNum;
        bootInfo.model = latin1(reply + 8, 4);
        bootInfo.hardVer = latin1(reply + 12, 3);
        bootInfo.softVer = latin1(reply + 15, 3);
    };

    const int first = judgeBootLoaderReply(comNum, 3);
    if (first == 0) {
        fillRecords(receiveBuffer.get());
        qCDebug(lcFirmware).noquote() << fileInfo.model + fileInfo.hardVer + bootInfo.model + bootInfo.hardVer
                + bootInfo.softVer;
        sleepMs(t.acceptPauseMs);
        return 0;
    }
    // A boot loader that reports its status first wants the identification
    // patched with what it reported; it reports it twice, the second reply awaited
    // only once the first has come. Nothing or another reply ends the exchange.
    if (first != 999 || judge(comNum, 3) != 999)
        return 1;
    // The status reply names the boot loader ("FP00" and its versions); keep it,
    // with the file's identification taken before the frame is patched.
    fillRecords(receiveBuffer.get());
    if (!send(comNum, updater->patchIdentifyFrame(receiveBuffer.get()), t.commandPauseMs)) {
        closePort(comNum);
        return 1;
    }
    if (judgeBootLoaderReply(comNum, 4) != 0)
        return 1;
    sleepMs(t.acceptPauseMs);
    return 0;
}

int ComAdapter::writeFirmware(const int &comNum)
{
    const BootTiming &t = bootTiming();
    // Never erase a meter for an image that writes nothing (the connect refuses it already).
    if (!updater->hasImageToWrite()) {
        closePort(comNum);
        return 1;
    }
    if (!send(comNum, updater->buildEraseFrame(), t.commandPauseMs)) {
        closePort(comNum);
        return 1;
    }
    if (judge(comNum, 5) != 0)
        return 1;
    if (!waitWatchingLine(comNum, t.eraseWaitMs))
        return 1;
    // The completion may have come during the wait; if not, its time-out starts now.
    replyWindowStart = Clock::now();
    if (judge(comNum, 6) != 0)
        return 1;
    sleepMs(t.stepPauseMs);

    const std::uint32_t start = updater->startAddress();
    const std::uint32_t end = updater->length();
    const std::uint8_t *image = updater->imageData();
    // The boot loader's rule: a page whose first 20 data bytes are all 0xFF counts as
    // blank wherever it lies, is sent all the same, and the write ends once the 30th
    // blank page has been acknowledged. Ending there is safe only when the rest of the
    // image is blank too (erased memory reads 0xFF); otherwise real firmware would stay
    // unwritten, so the loop goes on until such a point or the end of the image.
    std::uint32_t blankFrom = end;
    while (blankFrom > start && image[blankFrom - 1] == 0xFF)
        --blankFrom;

    updater->sentTotal = 0;
    int failedEchoes = 0;
    int blankPages = 0;
    std::uint32_t address = start;
    while (failedEchoes == 0 && (blankPages < maxBlankPages || address < blankFrom) && address < end) {
        const int count = int(std::min<std::uint32_t>(MeterUpdater::maxPageBytes, end - address));
        const int probe = std::min(count, 20);
        if (std::all_of(image + address, image + address + probe, [](std::uint8_t b) { return b == 0xFF; })) {
            qCDebug(lcFirmware) << "Is the FF Page";
            ++blankPages;
        }
        if (!send(comNum, updater->buildDataFrame(address, count), t.dataPauseMs)) {
            closePort(comNum);
            return 1;
        }
        failedEchoes += judge(comNum, 7);
        address += std::uint32_t(count);
        const float percent = 100.0f * float(address - start) / float(end - start);
        setProgress(percent >= 100.0f ? 99.99f : percent);
        sleepMs(t.pagePauseMs);
    }
    if (failedEchoes > 0)
        return 1;
    sleepMs(t.stepPauseMs);
    setProgress(100.0f);
    return closeWrite(comNum);
}

int ComAdapter::closeWrite(int comNum)
{
    const BootTiming &t = bootTiming();
    if (!send(comNum, updater->buildLengthFrame(), t.commandPauseMs)) {
        closePort(comNum);
        return 1;
    }
    if (judge(comNum, 8) != 0)
        return 1;
    sleepMs(t.stepPauseMs);
    if (!send(comNum, updater->buildFinishFrame(), t.commandPauseMs)) {
        closePort(comNum);
        return 1;
    }
    if (judge(comNum, 9) != 0)
        return 1;
    sleepMs(t.stepPauseMs);
    // The boot loader has acknowledged the whole image and its finish: the write is
    // done. The closing probe is still sent, but a boot loader that has already left
    // for the new firmware may not answer it.
    if (send(comNum, updater->buildCommandF2Frame(), t.commandPauseMs) && judge(comNum, 2) != 0)
        qCDebug(lcFirmware) << "No answer to the closing probe; the finish was acknowledged";
    closePort(comNum);
    // The meter has its firmware whole and leaves its boot loader.
    reachedBootLoader.store(false);
    partOfBootLoaderReply.store(false);
    return 0;
}
