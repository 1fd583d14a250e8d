#pragma once

#include "firmware/FirmwareConfig.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// A frame handed to the port: a view into MeterUpdater's frame buffer, valid
// until the next frame is built.
struct BootFrame
{
    const std::uint8_t *data = nullptr;
    std::uint32_t length = 0;
};

// CRC-16/MODBUS: start 0xFFFF, reflected polynomial 0xA001, no final XOR.
std::uint16_t modbusCrc16(const std::uint8_t *data, int count);

// The bytes after the last '/' of a path (the whole path when it has none).
std::string fileNameFromPath(const std::string &path);

// A to Z become a to z; every other byte stays.
void toLowerInPlace(std::string &text);

// Turns an encrypted firmware file into the plain image the boot loader
// receives, and builds and judges every boot-loader frame. One per port: each
// ComAdapter owns one, used by one task at a time.
class MeterUpdater : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t imageCapacity = 1053576;
    static constexpr std::size_t frameCapacity = 512;
    static constexpr std::size_t headerLength = 48;
    static constexpr std::size_t streamHeaderLength = 24;
    static constexpr std::size_t chunkLength = 4096 + 17;
    static constexpr int maxPageBytes = 240;

    MeterUpdater();
    ~MeterUpdater() override;

    // Why the last load failed.
    enum class LoadProblem {
        None,
        KeysUnreadable, // the firmware configuration (see FirmwareConfig::problem)
        CannotOpen,
        Empty,
        NotFirmware, // no firmware file header
        CutShort,    // the header's payload reaches past the file's end
        NoDecrypt,   // the payload does not authenticate under the file's name and these keys
    };

    // File reading. loadFile also reads the firmware configuration (master key
    // and guard values); 0 on success, -1 on any failure.
    int loadFile(const std::string &path);
    LoadProblem loadProblem() const { return problem; }
    // Why the configuration could not be read, when that was the problem.
    QString keysProblem() const { return config.problem(); }
    void readVersion();
    int readFirmwareFile(const char *path, std::uint8_t *image, int *length);
    int decodeFirmwareFile(const std::uint8_t *raw, std::size_t rawLength, std::uint8_t *image, int *length,
                           const std::string &fileName);
    static int checkFileHeader(const std::uint8_t *header, std::uint32_t *payloadLength, std::uint16_t *format);
    static int decryptPayload(std::uint8_t *image, int *length, const std::uint8_t *payload,
                              std::uint32_t payloadLength, const std::uint8_t *masterKey, std::uint8_t masterKeyLength,
                              const char *name, std::size_t nameLength);

    // Where the configuration is read from; the working folder's
    // "User/firmware.ini" unless set.
    void setConfigPath(const QString &path) { configPath = path; }

    // Derived values of the loaded image.
    const std::string &imageVersion() const { return version; }
    const std::uint8_t *identificationBytes() const;
    std::uint32_t startAddress() const;
    // False when the identification block lies outside the image or writing
    // would start at or past its end: erasing a meter for it would leave it
    // with nothing written.
    bool hasImageToWrite() const;
    std::uint32_t length() const { return std::uint32_t(imageLength); }
    const std::uint8_t *imageData() const { return image.get(); }

    // Frames.
    BootFrame buildEnterBootFrame(std::uint8_t slaveAddress);
    BootFrame buildCommandF2Frame();
    BootFrame buildIdentifyFrame();
    BootFrame patchIdentifyFrame(const std::uint8_t *reply);
    BootFrame buildCommand03Frame();
    BootFrame buildEraseFrame();
    BootFrame buildDataFrame(std::uint32_t address, int count);
    BootFrame buildLengthFrame();
    BootFrame buildFinishFrame();
    int appendCrc(int pos);

    // 0 when the reply is the one expected after the step's frame, 999 when
    // the identify step receives a status reply, 1 otherwise.
    int checkReply(int step, int length, const std::uint8_t *reply) const;
    // The length of the reply that step expects; a reply is complete once that many
    // bytes have come.
    static int replyLength(int step);

    std::int32_t sentTotal = 0;

private:
    BootFrame frameOf(int length) const { return {frame.get(), std::uint32_t(length)}; }
    std::size_t identificationOffset() const;

    std::int32_t imageLength = 0;
    std::string version;
    std::unique_ptr<std::uint8_t[]> frame;
    // Zeroed memory from calloc: the program makes its updater at start-up, and a buffer of
    // this size filled with zeros there would be written page by page before the first window.
    struct FreeImage
    {
        void operator()(std::uint8_t *bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t[], FreeImage> image;
    FirmwareConfig config;
    QString configPath;
    LoadProblem problem = LoadProblem::None;
};
