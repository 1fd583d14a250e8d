/*
 * Creates random secrets, patterned images and encrypted firmware files, and writes them to disk.
 * writeFirmwareSetup joins the parts: it stores the secrets as an ini file and encrypts the image
 * with a key derived from the same master key and the firmware file's name. The name given to
 * makeFirmwareFile must therefore be the one the file is stored under, apart from case.
 */
#include "support/FirmwareTestKit.h"

#include <QFile>

#include <sodium.h>

namespace {

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, '\0');
    randombytes_buf(bytes.data(), size_t(n));
    return bytes;
}

} // namespace

FirmwareSecrets FirmwareSecrets::random()
{
    // Must come before the random bytes are drawn. A repeated call returns 1, so only a negative
    // result is a failure.
    if (sodium_init() < 0)
        qFatal("libsodium cannot be initialised");
    FirmwareSecrets s;
    s.masterKey = randomBytes(64);
    s.enterBootGuard = randomBytes(4);
    s.identifyGuard = randomBytes(2);
    s.command03Guard = randomBytes(4);
    s.eraseGuard = randomBytes(2);
    return s;
}

QByteArray FirmwareSecrets::iniText() const
{
    return "[Firmware]\nMasterKey=" + masterKey.toHex() + "\nEnterBootGuard=" + enterBootGuard.toHex()
        + "\nIdentifyGuard=" + identifyGuard.toHex() + "\nCommand03Guard=" + command03Guard.toHex()
        + "\nEraseGuard=" + eraseGuard.toHex() + "\n";
}

bool FirmwareSecrets::writeIni(const QString &path) const { return writeBytes(path, iniText()); }

QString writeFirmwareSetup(const QString &folder, const FirmwareSecrets &secrets, const QByteArray &image)
{
    const QString name = QStringLiteral("VX01_Main_315_R1.mfw");
    const QString path = folder + QLatin1Char('/') + name;
    // QFile creates no directories, so folder/User must exist already or the result is empty.
    if (!secrets.writeIni(folder + QStringLiteral("/User/firmware.ini"))
        || !writeBytes(path, makeFirmwareFile(image, name, secrets.masterKey)))
        return QString();
    return path;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray makeFirmwareFile(const QByteArray &image, const QString &fileName, const QByteArray &masterKey,
                            const FirmwareFileOptions &options)
{
    if (sodium_init() < 0)
        qFatal("libsodium cannot be initialised");
    const QByteArray name = fileName.toLower().toUtf8();
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    // The lower-cased name is hashed with the master key as the hash key, so each file name gets
    // its own stream key.
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char *>(name.constData()), size_t(name.size()),
                       reinterpret_cast<const unsigned char *>(masterKey.constData()), size_t(masterKey.size()));

    QByteArray payload(crypto_secretstream_xchacha20poly1305_HEADERBYTES, '\0');
    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_push(&state, reinterpret_cast<unsigned char *>(payload.data()), key);
    const int chunk = 4096;
    // Rounds up: 10000 bytes make 3 messages, the last of 1808. An empty image makes none and
    // leaves only the stream header.
    const int messages = (image.size() + chunk - 1) / chunk;
    for (int m = 0; m < messages; ++m) {
        const QByteArray plain = image.mid(m * chunk, chunk);
        QByteArray cipher(plain.size() + int(crypto_secretstream_xchacha20poly1305_ABYTES), '\0');
        const bool last = m == messages - 1;
        unsigned char tag = crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        // An early final tag does not end the loop; the remaining messages still follow it.
        if ((last && options.finalTagOnLast) || m == options.finalTagAt)
            tag = crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        crypto_secretstream_xchacha20poly1305_push(&state, reinterpret_cast<unsigned char *>(cipher.data()), nullptr,
                                                   reinterpret_cast<const unsigned char *>(plain.constData()),
                                                   size_t(plain.size()), nullptr, 0, tag);
        payload += cipher;
    }

    QByteArray header(48, '\0');
    header[0] = 'F';
    header[1] = 'W';
    header[7] = 1;
    header[8] = 48;
    header[10] = 1;
    header[12] = char(options.formatLow);
    header[13] = char(options.formatHigh);
    header[18] = 2;
    header[20] = 48;
    // Counts the stream header and each message's extra bytes, but not the 48-byte file header. It
    // is stored lowest byte first: 10000 image bytes give 24 + 10000 + 3 * 17 = 10075, stored as
    // 5B 27 00 00.
    const quint32 length = quint32(payload.size());
    for (int i = 0; i < 4; ++i)
        header[28 + i] = char((length >> (8 * i)) & 0xFF);
    header[32] = 1;
    header[33] = 1;
    return header + payload;
}

QByteArray makeImage(int length, const QByteArray &model, const QByteArray &version)
{
    QByteArray image(length, '\0');
    for (int i = 0; i < length; ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    const int base = version.startsWith('3') ? 2080 : 13344;
    // Model and version must make at least 7 bytes together, or the replacement would shorten the
    // image. An image too short for the block keeps the bare pattern.
    if (base + 7 <= length)
        image.replace(base, 7, (model + version).left(7));
    // Overwrites the pattern where the "3xx" family has its block, so no model text can be read
    // there.
    if (base == 13344 && length >= 2084)
        image.replace(2080, 4, QByteArray(4, '\xFF'));
    return image;
}
