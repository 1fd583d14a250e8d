#pragma once

#include "firmware/BinInfo.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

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
    int purgePort(int comNum);
    void closeAllPorts();

    // Boot-loader sequences: 0 success, 1 failure.
    int enterBootMode(const int &comNum, const QString &filePath);
    int bootHandshake(const int &comNum);
    int bootConnect(const int &comNum, const QString &filePath);
    int writeFirmware(const int &comNum);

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
    int loadFirmware(const QString &filePath);
    // Writes a frame and pauses; false when the write failed.
    bool send(int comNum, const BootFrame &frame, int pauseMs);
    // Receives the reply to the frame just sent and judges it for a step.
    int judge(int comNum, int step);
    int identify(int comNum);
    void setProgress(float percent) { writeProgress.store(percent, std::memory_order_relaxed); }

    std::map<int, std::unique_ptr<SerialPort>> portHandles;
    std::unique_ptr<MeterUpdater> updater;
    BinInfo fileInfo;
    BootDeviceInfo bootInfo;
    std::atomic<float> writeProgress{0.0f};
    bool refusedFile = false;
    std::unique_ptr<std::uint8_t[]> receiveBuffer;
};
