#include "firmware/MeterUpdater.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Offsets of the identification block and version text inside the image.
constexpr std::size_t lowIdentOffset = 2080;
constexpr std::size_t highIdentOffset = 13344;
constexpr std::uint32_t highStartAddress = 0x3000;

struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};

} // namespace

std::uint16_t modbusCrc16(const std::uint8_t *data, int count)
{
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            if (crc & 0x0001)
                crc = std::uint16_t((crc >> 1) ^ 0xA001);
            else
                crc = std::uint16_t(crc >> 1);
        }
    }
    return crc;
}

std::string fileNameFromPath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void toLowerInPlace(std::string &text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
}

MeterUpdater::MeterUpdater()
    : frame(new std::uint8_t[frameCapacity]()), image(static_cast<std::uint8_t *>(std::calloc(imageCapacity, 1)))
{
    if (!image)
        throw std::bad_alloc();
}

MeterUpdater::~MeterUpdater() = default;

int MeterUpdater::loadFile(const std::string &path)
{
    const QString iniPath = configPath.isEmpty() ? FirmwareConfig::defaultPath() : configPath;
    problem = LoadProblem::None;
    if (!config.load(iniPath)) {
        problem = LoadProblem::KeysUnreadable;
        return -1;
    }
    int length = 0;
    if (readFirmwareFile(path.c_str(), image.get(), &length) != 0) {
        // The image buffer was cleared for this load, so nothing of an earlier
        // image is left to describe.
        imageLength = 0;
        return -1;
    }
    imageLength = length;
    return 0;
}

void MeterUpdater::readVersion()
{
    const std::uint8_t *probe = image.get() + lowIdentOffset;
    const bool allZero = std::all_of(probe, probe + 4, [](std::uint8_t b) { return b == 0x00; });
    const bool allFF = std::all_of(probe, probe + 4, [](std::uint8_t b) { return b == 0xFF; });
    const std::size_t base = (allZero || allFF) ? highIdentOffset : lowIdentOffset;
    version.assign(reinterpret_cast<const char *>(image.get() + base + 4), 3);
}

std::size_t MeterUpdater::identificationOffset() const
{
    const bool low = !version.empty() && version[0] == '3';
    return low ? lowIdentOffset : highIdentOffset;
}

const std::uint8_t *MeterUpdater::identificationBytes() const { return image.get() + identificationOffset(); }

std::uint32_t MeterUpdater::startAddress() const
{
    return (!version.empty() && version[0] == '3') ? 0 : highStartAddress;
}

bool MeterUpdater::hasImageToWrite() const
{
    const std::size_t end = std::size_t(std::uint32_t(imageLength));
    return identificationOffset() + 7 <= end && startAddress() < end;
}

int MeterUpdater::readFirmwareFile(const char *path, std::uint8_t *target, int *length)
{
    if (!path || !target || !length)
        return -1;
    // Clear the image first, so that a short image leaves defined bytes
    // wherever the identification or version is looked up.
    std::memset(target, 0, imageCapacity);

    problem = LoadProblem::CannotOpen;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return -1;
    // Each read has its own buffer: ports load their files at the same time.
    std::vector<std::uint8_t> raw(imageCapacity, 0);
    const std::size_t got = std::fread(raw.data(), 1, raw.size(), file.get());
    if (got == 0) {
        problem = std::ferror(file.get()) ? LoadProblem::CannotOpen : LoadProblem::Empty;
        return -1;
    }

    std::string name = fileNameFromPath(path);
    toLowerInPlace(name);
    // Part of the program's debug output, which users and their scripts read: the
    // line keeps its text and stays on standard output.
    std::printf("file_name = %s\n", name.c_str());
    std::fflush(stdout);

    const int ret = decodeFirmwareFile(raw.data(), got, target, length, name);
    sodium_memzero(raw.data(), raw.size());
    return ret == 0 ? 0 : -1;
}

int MeterUpdater::decodeFirmwareFile(const std::uint8_t *raw, std::size_t rawLength, std::uint8_t *target, int *length,
                                     const std::string &fileName)
{
    problem = LoadProblem::NotFirmware;
    if (!raw || rawLength < headerLength)
        return -1;
    std::uint32_t payloadLength = 0;
    std::uint16_t format = 0;
    if (checkFileHeader(raw, &payloadLength, &format) != 0)
        return -1;
    if ((format >> 8) != 1)
        return -1;
    problem = LoadProblem::CutShort;
    if (payloadLength > rawLength - headerLength)
        return -1;
    problem = LoadProblem::KeysUnreadable;
    if (!config.isValid())
        return -1;
    // The stream authenticates chunk by chunk: a file whose name or keys are not the ones
    // it was made with fails at its stream header or first chunk, before any content.
    problem = LoadProblem::NoDecrypt;
    if (payloadLength < crypto_secretstream_xchacha20poly1305_HEADERBYTES
        || decryptPayload(target, length, raw + headerLength, payloadLength, config.masterKey(),
                          FirmwareConfig::masterKeyLength, fileName.data(), fileName.size())
            != 0)
        return -1;
    problem = LoadProblem::None;
    return 0;
}

int MeterUpdater::checkFileHeader(const std::uint8_t *h, std::uint32_t *payloadLength, std::uint16_t *format)
{
    if (!h || !payloadLength || !format)
        return -1;
    auto zeros = [h](int from, int count) {
        return std::all_of(h + from, h + from + count, [](std::uint8_t b) { return b == 0; });
    };
    const bool ok = h[0] == 'F' && h[1] == 'W' && zeros(2, 5) && h[7] == 1 && h[8] == 48 && h[9] == 0 && h[10] == 1
        && h[11] == 0 && h[13] == 1 && h[18] == 2 && h[19] == 0 && h[20] == 48 && zeros(21, 7) && h[32] == 1
        && h[33] == 1;
    if (!ok)
        return -1;
    *format = std::uint16_t(h[12] | (h[13] << 8));
    *payloadLength = std::uint32_t(h[28]) | (std::uint32_t(h[29]) << 8) | (std::uint32_t(h[30]) << 16)
        | (std::uint32_t(h[31]) << 24);
    return 0;
}

int MeterUpdater::decryptPayload(std::uint8_t *target, int *length, const std::uint8_t *payload,
                                 std::uint32_t payloadLength, const std::uint8_t *masterKey,
                                 std::uint8_t masterKeyLength, const char *name, std::size_t nameLength)
{
    if (!target || !length || !payload || !masterKey)
        return -1;
    if (masterKeyLength < crypto_generichash_KEYBYTES_MIN || masterKeyLength > crypto_generichash_KEYBYTES_MAX)
        return -1;
    if (nameLength > 0 && !name)
        return -1;
    // A payload without a whole stream header cannot be a firmware stream.
    if (payloadLength < crypto_secretstream_xchacha20poly1305_HEADERBYTES)
        return -1;
    if (sodium_init() < 0)
        return -1;

    unsigned char streamKey[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    crypto_generichash(streamKey, sizeof streamKey, reinterpret_cast<const unsigned char *>(name), nameLength,
                       masterKey, masterKeyLength);

    crypto_secretstream_xchacha20poly1305_state state;
    const int initRet = crypto_secretstream_xchacha20poly1305_init_pull(&state, payload, streamKey);
    sodium_memzero(streamKey, sizeof streamKey);
    if (initRet != 0) {
        sodium_memzero(&state, sizeof state);
        return -1;
    }

    std::size_t offset = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
    std::size_t total = 0;
    int ret = 0;
    while (offset < payloadLength) {
        const std::size_t chunk = std::min<std::size_t>(payloadLength - offset, chunkLength);
        // The payload is at most imageCapacity bytes, so its plain text always
        // fits; checked anyway so the image can never overflow.
        if (chunk < crypto_secretstream_xchacha20poly1305_ABYTES
            || total + chunk - crypto_secretstream_xchacha20poly1305_ABYTES > imageCapacity) {
            ret = -1;
            break;
        }
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, target + total, &plainLength, &tag, payload + offset,
                                                       chunk, nullptr, 0)
            != 0) {
            ret = -1;
            break;
        }
        offset += chunk;
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL && offset < payloadLength) {
            ret = -1;
            break;
        }
        total += std::size_t(plainLength);
    }
    sodium_memzero(&state, sizeof state);
    // A stream that authenticates but carries no firmware is no firmware file.
    if (ret != 0 || total == 0)
        return -1;
    *length = int(total);
    return 0;
}

BootFrame MeterUpdater::buildEnterBootFrame(std::uint8_t slaveAddress)
{
    std::uint8_t *f = frame.get();
    f[0] = slaveAddress;
    f[1] = 0x6A;
    f[2] = 0xF0;
    f[3] = 0x00;
    f[4] = 0x00;
    f[5] = 0x02;
    f[6] = 0x04;
    std::copy(config.enterBootGuard().begin(), config.enterBootGuard().end(), f + 7);
    const std::uint16_t crc = modbusCrc16(f, 11);
    f[11] = std::uint8_t(crc & 0xFF);
    f[12] = std::uint8_t((crc >> 8) & 0xFF);
    return frameOf(13);
}

int MeterUpdater::appendCrc(int pos)
{
    std::uint8_t *f = frame.get();
    const std::uint16_t crc = modbusCrc16(f + 2, pos - 2);
    f[pos] = std::uint8_t((crc >> 8) & 0xFF);
    f[pos + 1] = std::uint8_t(crc & 0xFF);
    return pos + 2;
}

BootFrame MeterUpdater::buildCommandF2Frame()
{
    std::uint8_t *f = frame.get();
    f[0] = 0xFE;
    f[1] = 0x00;
    f[2] = 0xF2;
    return frameOf(appendCrc(3));
}

BootFrame MeterUpdater::buildIdentifyFrame()
{
    std::uint8_t *f = frame.get();
    f[0] = 0xFE;
    f[1] = 0x00;
    f[2] = 0x01;
    f[3] = config.identifyGuard()[0];
    f[4] = config.identifyGuard()[1];
    f[5] = f[6] = f[7] = f[8] = 0x00;
    std::copy(identificationBytes(), identificationBytes() + 7, f + 9);
    return frameOf(appendCrc(16));
}

BootFrame MeterUpdater::patchIdentifyFrame(const std::uint8_t *reply)
{
    std::copy(reply + 8, reply + 15, frame.get() + 9);
    return frameOf(appendCrc(16));
}

BootFrame MeterUpdater::buildCommand03Frame()
{
    std::uint8_t *f = frame.get();
    f[0] = 0xFE;
    f[1] = 0x00;
    f[2] = 0x03;
    std::copy(config.command03Guard().begin(), config.command03Guard().end(), f + 3);
    f[7] = 0x02;
    return frameOf(appendCrc(8));
}

BootFrame MeterUpdater::buildEraseFrame()
{
    std::uint8_t *f = frame.get();
    f[0] = 0xFE;
    f[1] = 0x00;
    f[2] = 0x02;
    f[3] = config.eraseGuard()[0];
    f[4] = config.eraseGuard()[1];
    return frameOf(appendCrc(5));
}

BootFrame MeterUpdater::buildDataFrame(std::uint32_t address, int count)
{
    count = std::clamp(count, 1, maxPageBytes);
    const std::size_t available = address < imageCapacity ? imageCapacity - address : 0;
    const std::size_t copied = std::min<std::size_t>(std::size_t(count), available);
    const int padded = (count + 15) / 16 * 16;

    std::uint8_t *f = frame.get();
    f[0] = 0xFE;
    f[1] = 0x00;
    f[2] = std::uint8_t(padded);
    f[3] = std::uint8_t((address >> 16) & 0xFF);
    f[4] = std::uint8_t((address >> 8) & 0xFF);
    f[5] = std::uint8_t(address & 0xFF);
    std::memset(f + 6, 0xFF, std::size_t(padded));
    if (copied > 0)
        std::memcpy(f + 6, image.get() + address, copied);
    sentTotal += padded;
    return frameOf(appendCrc(6 + padded));
}

BootFrame MeterUpdater::buildLengthFrame()
{
    std::uint8_t *f = frame.get();
    const std::uint32_t total = std::uint32_t(sentTotal);
    f[0] = 0xFE;
    f[1] = 0x00;
    f[2] = 0xF1;
    f[3] = std::uint8_t((total >> 16) & 0xFF);
    f[4] = std::uint8_t((total >> 8) & 0xFF);
    f[5] = std::uint8_t(total & 0xFF);
    return frameOf(appendCrc(6));
}

BootFrame MeterUpdater::buildFinishFrame()
{
    std::uint8_t *f = frame.get();
    f[0] = 0xFE;
    f[1] = 0x00;
    f[2] = 0xF3;
    return frameOf(appendCrc(3));
}

int MeterUpdater::checkReply(int step, int length, const std::uint8_t *r) const
{
    if (!r)
        return 1;
    auto acknowledges = [&](std::uint8_t command, std::uint8_t status) {
        return length == 4 && r[0] == 0xFE && r[1] == 0x00 && r[2] == command && r[3] == status ? 0 : 1;
    };
    switch (step) {
    case 0:
        return length == 8 && r[1] == 0x6A && r[2] == 0xF0 && r[3] == 0x00 && r[4] == 0x00 && r[5] == 0x02 ? 0 : 1;
    case 1:
        return acknowledges(0x03, 0x01);
    case 2:
        return acknowledges(0xF2, 0x01);
    case 3:
        if (length != 29 || r[0] != 0xFE || r[1] != 0x00 || r[2] != 0x01)
            return 1;
        if (r[3] == 0x01)
            return 0;
        if (r[3] == 0xFF && std::memcmp(r + 8, "FP00", 4) == 0)
            return 999;
        return 1;
    case 4:
        return length == 29 && r[0] == 0xFE && r[1] == 0x00 && r[2] == 0x01 && r[3] == 0x01 ? 0 : 1;
    case 5:
        return acknowledges(0x02, 0x01);
    case 6:
        return acknowledges(0x02, 0x55);
    case 7: {
        const std::uint8_t *f = frame.get();
        return length == 7 && r[0] == 0xFE && r[1] == 0x00 && std::memcmp(r + 2, f + 2, 4) == 0 && r[6] == 0x01 ? 0 : 1;
    }
    case 8:
        return acknowledges(0xF1, 0x01);
    case 9:
        return acknowledges(0xF3, 0x01);
    default:
        return 1;
    }
}

int MeterUpdater::replyLength(int step)
{
    switch (step) {
    case 0:
        return 8;
    case 3:
    case 4:
        return 29;
    case 7:
        return 7;
    default:
        return 4;
    }
}
