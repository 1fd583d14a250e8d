#pragma once

#include "firmware/BinInfo.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

class ConnectEnd;
class MeterUpdater;
class SerialPort;
struct BootFrame;

// The raw serial ports of the firmware update and the boot-loader sequences run
// on them. Not a QObject: the request worker makes one to list the machine's
// COM ports and one per port being updated, used by one pool task at a time.
// Modbus traffic never passes through here.
class ComAdapter
{
public:
    static constexpr int receiveBufferSize = 100;

    ComAdapter();
    ~ComAdapter();
    ComAdapter(const ComAdapter &) = delete;
    ComAdapter &operator=(const ComAdapter &) = delete;

    // COM ports of the machine.
    QList<int> enumeratePorts() const;
    QVector<int> availablePorts() const;

    // Port operations; diagnostics go to the debug output.
    SerialPort *createPortHandle(int comNum);
    bool openPort(int comNum, int baudRate, std::uint8_t parity, std::uint8_t byteSize, std::uint8_t stopBits);
    bool isPortOpen(int comNum) const;
    void closePort(const int &comNum);
    int writePort(int comNum, const std::uint8_t *data, std::uint32_t length, int delayMs);
    int readPort(int comNum, std::uint8_t *buffer, int count);
    int waitInputSettled(int comNum);
    int receiveReply(int comNum, std::uint8_t *buffer);
    // Waits for a reply of expectedLength bytes until timeoutMs after the last frame
    // written (or the last reply taken, or the end of the erase wait) and takes it as
    // soon as it is complete; a longer one once it has settled, a shorter one at the
    // time-out; at once 0 when the line has gone away. Returns the number of bytes now in
    // the 100-byte buffer.
    int awaitReply(int comNum, std::uint8_t *buffer, int expectedLength, int timeoutMs);
    // Waits ms with the port open, watching its line: false at once when the line has gone
    // away (or the port is not open), true once the time has passed.
    bool waitWatchingLine(int comNum, int ms);
    int purgePort(int comNum);
    void closeAllPorts();

    // Boot-loader sequences: 0 success, 1 failure.
    int enterBootMode(const int &comNum, const QString &filePath);
    int bootHandshake(const int &comNum);
    int bootConnect(const int &comNum, const QString &filePath);
    int writeFirmware(const int &comNum);

    // Ended from another thread once nobody waits for this connect any more: the
    // sequences then ask no meter into its boot loader (every enter-boot request, 0xF2
    // probe and 0x03 command is written only while the connect has not ended, and the
    // sequence returns 1 at the first one refused). Null: never.
    void setConnectEnd(ConnectEnd *end) { connectEnd = end; }
    // Whether a reply showed the meter's boot loader running (an enter-boot echo, an
    // answer to 0xF2, 0x03 or identify) and no write has completed since: the meter then
    // waits in its boot loader. Safe from any thread at any time.
    bool bootLoaderReached() const { return reachedBootLoader.load(); }
    // Whether part of a reply that would have shown the boot loader running came before the
    // line went away (an adapter pulled mid-reply): the meter may then wait in its boot
    // loader, though no whole reply said so. Safe from any thread at any time.
    bool bootLoaderMayBeReached() const { return partOfBootLoaderReply.load(); }

    // A write of the last sequence went nowhere: the line took no data within the write's
    // bound (an adapter or virtual port that opens but stalls its output). The sequence
    // failed at that write; another one on the line would only wait as long again.
    bool lineStalled() const { return stalledLine; }

    // The last load found a firmware file with nothing to write (see
    // MeterUpdater::hasImageToWrite): the sequence failed before opening the port.
    bool fileRefused() const { return refusedFile; }

    BinInfo binInfo() const { return fileInfo; }
    BootDeviceInfo deviceInfo() const { return bootInfo; }
    // Write progress in percent; safe from any thread at any time.
    float progress() const { return writeProgress.load(std::memory_order_relaxed); }

    // Where the firmware configuration is read from (tests); the working
    // folder's "User/firmware.ini" unless set.
    void setConfigPath(const QString &path);

private:
    using Clock = std::chrono::steady_clock;

    int loadFirmware(const QString &filePath);
    enum class Request { Sent, WriteFailed, Ended };

    // Writes a request that asks the meter into its boot loader and pauses, unless the
    // connect has ended by the moment it would be written.
    Request ask(int comNum, const BootFrame &frame, int pauseMs);
    // Judges a reply that, accepted, shows the boot loader running.
    int judgeBootLoaderReply(int comNum, int step);
    // Reads the queued reply into the buffer and dumps it to standard output.
    int takeReply(int comNum, std::uint8_t *buffer, int queued);
    // Writes a frame and pauses; false when the write failed.
    bool send(int comNum, const BootFrame &frame, int pauseMs);
    // The pause after a frame, counting what comes meanwhile: a reply often comes whole
    // within it, and a line that goes during it takes what came with it.
    void pauseAfterFrame(int comNum, int ms);
    // Receives the reply to the frame just sent and judges it for a step.
    int judge(int comNum, int step);
    int identify(int comNum);
    // The frames after the last page: length, finish and the closing probe.
    int closeWrite(int comNum);
    void setProgress(float percent) { writeProgress.store(percent, std::memory_order_relaxed); }

    std::map<int, std::unique_ptr<SerialPort>> portHandles;
    std::unique_ptr<MeterUpdater> updater;
    BinInfo fileInfo;
    BootDeviceInfo bootInfo;
    std::atomic<float> writeProgress{0.0f};
    bool refusedFile = false;
    bool stalledLine = false;
    std::unique_ptr<std::uint8_t[]> receiveBuffer;
    ConnectEnd *connectEnd = nullptr;
    std::atomic<bool> reachedBootLoader{false};
    std::atomic<bool> partOfBootLoaderReply{false};
    bool lineGoneMidReply = false; // the last awaited reply was cut by the line's going
    int inputSinceWrite = 0;       // the most input counted in the pause after the last frame
    // Where the time-out of the next reply counts from.
    Clock::time_point replyWindowStart = Clock::now();
};
