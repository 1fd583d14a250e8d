#pragma once

#include <QByteArray>
#include <QString>

// Test material for the firmware update: a master key and guard values of the
// test's own making, the "firmware.ini" that carries them, and firmware files
// encrypted with them exactly as the meters' files are made.
struct FirmwareSecrets
{
    QByteArray masterKey;      // 64 bytes
    QByteArray enterBootGuard; // 4 bytes
    QByteArray identifyGuard;  // 2 bytes
    QByteArray command03Guard; // 4 bytes
    QByteArray eraseGuard;     // 2 bytes

    static FirmwareSecrets random();
    QByteArray iniText() const;
    bool writeIni(const QString &path) const;
};

struct FirmwareFileOptions
{
    bool finalTagOnLast = true; // tag the last message final (else an ordinary tag)
    int finalTagAt = -1;        // message index tagged final early; -1 none
    quint8 formatLow = 0x00;    // any value is allowed
    quint8 formatHigh = 0x01;   // must be 1
};

// The 48-byte header and the secret-stream payload of an image, for a file of
// the given name.
QByteArray makeFirmwareFile(const QByteArray &image, const QString &fileName, const QByteArray &masterKey,
                            const FirmwareFileOptions &options = FirmwareFileOptions());

// An image of the given length: a byte pattern with the identification block
// and version of the family ("3xx" at offset 2080, others at 13344).
QByteArray makeImage(int length, const QByteArray &model, const QByteArray &version);

bool writeBytes(const QString &path, const QByteArray &bytes);

// A working folder ready for an update: the secrets' "User/firmware.ini" and the image as
// the firmware file VX01_Main_315_R1.mfw, both in folder. The file's path, or an empty
// text when either could not be written.
QString writeFirmwareSetup(const QString &folder, const FirmwareSecrets &secrets, const QByteArray &image);
