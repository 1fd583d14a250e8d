#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The secrets of the firmware update: the 64-byte master key from which each
// firmware file's stream key is derived, and the four guard values the meters'
// boot loader expects inside its frames. They live in "User/firmware.ini" of the
// working folder, never in the program:
//
//   [Firmware]
//   MasterKey=<128 hexadecimal digits>
//   EnterBootGuard=<8 hexadecimal digits>
//   IdentifyGuard=<4 hexadecimal digits>
//   Command03Guard=<8 hexadecimal digits>
//   EraseGuard=<4 hexadecimal digits>
//
// The key is never printed, logged or shown; diagnostics name the file and the
// key that is wrong, never a value. The key bytes are wiped when the object goes.
class FirmwareConfig
{
public:
    static constexpr int masterKeyLength = 64;

    FirmwareConfig();
    ~FirmwareConfig();
    FirmwareConfig(const FirmwareConfig &) = delete;
    FirmwareConfig &operator=(const FirmwareConfig &) = delete;

    // Reads the file; false (with a debug line naming the file) when it is
    // missing, unreadable or any entry is absent or malformed. A failed load
    // leaves the object invalid.
    bool load(const QString &path);

    // "firmware.ini" in the working folder's "User" folder.
    static QString defaultPath();

    bool isValid() const { return valid; }
    // Why the last load failed, for the user: "User/firmware.ini is missing or
    // unreadable", "... has no valid MasterKey entry"; empty after a good load. Names the
    // file and the entry, never a value.
    QString problem() const { return failure; }
    void clear();

    const std::uint8_t *masterKey() const { return key.data(); }
    const std::array<std::uint8_t, 4> &enterBootGuard() const { return enterBoot; }
    const std::array<std::uint8_t, 2> &identifyGuard() const { return identify; }
    const std::array<std::uint8_t, 4> &command03Guard() const { return command03; }
    const std::array<std::uint8_t, 2> &eraseGuard() const { return erase; }

private:
    bool valid = false;
    QString failure;
    std::array<std::uint8_t, masterKeyLength> key{};
    std::array<std::uint8_t, 4> enterBoot{};
    std::array<std::uint8_t, 2> identify{};
    std::array<std::uint8_t, 4> command03{};
    std::array<std::uint8_t, 2> erase{};
};
