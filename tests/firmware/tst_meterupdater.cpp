/*
 * Drives the firmware updater without a meter: firmware files are made in a temporary directory,
 * loaded, and the resulting frames, reply verdicts, version choices and refusals are compared with
 * expected bytes and texts. The random secrets and the ini file made from them come first, because
 * both the loads and the expected guard bytes depend on them. Most tests then take a new updater,
 * load a file through the common helper and build frames from it, while the reply table needs no
 * loaded file. Tables feed the row-based tests, and the last group checks the messages given when
 * a connect is refused before it starts.
 */
#include "support/FirmwareTestKit.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/MeterUpdater.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Takes the size from the frame itself, since frames contain zero bytes and a conversion that
// stops at a terminator would cut them short.
QByteArray bytesOf(const BootFrame &f) { return QByteArray(reinterpret_cast<const char *>(f.data), int(f.length)); }

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Appends the checksum of boot frames: it skips the two leading bytes and goes high byte first.
// For fe 00 f2 only f2 is summed, giving 0xC53E, so the result is fe 00 f2 c5 3e. The frame must
// hold at least two bytes.
QByteArray withCrcHighFirst(const QByteArray &frame)
{
    const quint16 crc = modbusCrc16(reinterpret_cast<const std::uint8_t *>(frame.constData()) + 2, frame.size() - 2);
    return frame + char(crc >> 8) + char(crc & 0xFF);
}

} // namespace

class TestMeterUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void crc_data();
    void crc();
    void commandFrames();
    void enterBootFrame();
    void dataFrame_data();
    void dataFrame();
    void lengthFrameCarriesPaddedTotal();
    void identifyAndPatchedFrames();
    void checkReply_data();
    void checkReply();
    void dataEchoComparesWithFrameInBuffer();

    void load_data();
    void load();
    void versionRule_data();
    void versionRule();
    void shortImageGivesDefinedBytes();
    void oversizedFileWithPayloadInside();
    void configurationFaults_data();
    void configurationFaults();
    void fileNameHelpers();
    void connectRefusal_data();
    void connectRefusal();

private:
    // Writes a file and loads it into a fresh updater; the load result.
    int loadBytes(MeterUpdater &updater, const QString &name, const QByteArray &bytes);

    QTemporaryDir dir;
    // Drawn anew for each run, so expected frames have to be put together from these fields and
    // cannot be written as fixed bytes where a guard is involved.
    FirmwareSecrets secrets;
    QString iniPath;
};

// Qt Test runs this before the first test and before the row tables of the tests, which is why
// load_data and the other tables can already use the secrets. If a check fails here, the remaining
// tests are not run.
void TestMeterUpdater::initTestCase()
{
    QVERIFY(dir.isValid());
    secrets = FirmwareSecrets::random();
    iniPath = dir.filePath("firmware.ini");
    QVERIFY(secrets.writeIni(iniPath));
}

// The name matters as much as the bytes: a file loads only under the name it was made for, apart
// from letter case, as the rows of load_data show.
int TestMeterUpdater::loadBytes(MeterUpdater &updater, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // QVERIFY returns without a value and so cannot be used in a function returning int. The code
    // -99 differs from the 0 and -1 that the tests expect, so a failed write is not mistaken for a
    // refused file.
    if (!writeBytes(path, bytes))
        return -99;
    // The path has to be set before loadFile, which fails with -1 when the keys or guards in the
    // ini are not usable.
    updater.setConfigPath(iniPath);
    return updater.loadFile(path.toStdString());
}

void TestMeterUpdater::crc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    QTest::newRow("check value") << QByteArray("123456789") << 0x4B37;
    // Values are the numeric checksum, not the order on the wire: 0xCDC5 is sent as c5 cd in a
    // Modbus request.
    QTest::newRow("read holding request") << hex("01030000000a") << 0xCDC5;
    QTest::newRow("write single request") << hex("010600010003") << 0x0B98;
    QTest::newRow("single byte F2") << hex("f2") << 0xC53E;
    // With no bytes to process the checksum stays at its starting value, 0xFFFF.
    QTest::newRow("empty") << QByteArray() << 0xFFFF;
}

void TestMeterUpdater::crc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(modbusCrc16(reinterpret_cast<const std::uint8_t *>(data.constData()), data.size())), crc);
}

// The file is loaded first because that is the step that reads the ini, and the guard bytes inside
// these frames must equal the ones written there.
void TestMeterUpdater::commandFrames()
{
    MeterUpdater u;
    QVERIFY(
        loadBytes(u, "a_b_315.mfw", makeFirmwareFile(makeImage(4000, "AB12", "315"), "a_b_315.mfw", secrets.masterKey))
        == 0);
    // Spelled out with its checksum, so the byte order is pinned without relying on
    // withCrcHighFirst, which the comparisons below use.
    QCOMPARE(bytesOf(u.buildCommandF2Frame()), hex("fe00f2c53e"));
    QCOMPARE(bytesOf(u.buildFinishFrame()), withCrcHighFirst(hex("fe00f3")));
    QCOMPARE(bytesOf(u.buildCommand03Frame()), withCrcHighFirst(hex("fe0003") + secrets.command03Guard + hex("02")));
    QCOMPARE(bytesOf(u.buildEraseFrame()), withCrcHighFirst(hex("fe0002") + secrets.eraseGuard));
    // The sizes also fix the guard lengths: 10 is three leading bytes, four guard bytes, the
    // closing 02 and two checksum bytes; 7 is three leading bytes, two guard bytes and two
    // checksum bytes.
    QCOMPARE(int(u.buildCommand03Frame().length), 10);
    QCOMPARE(int(u.buildEraseFrame().length), 7);
}

void TestMeterUpdater::enterBootFrame()
{
    MeterUpdater u;
    QVERIFY(loadBytes(u, "e.mfw", makeFirmwareFile(makeImage(3000, "AB12", "315"), "e.mfw", secrets.masterKey)) == 0);
    // The argument 1 matches the first byte of the frame. Seven leading bytes, four guard bytes
    // and two checksum bytes make 13. Unlike the boot frames, the checksum here covers the frame
    // from its very first byte, hence the 11 bytes summed below.
    const QByteArray f = bytesOf(u.buildEnterBootFrame(1));
    QCOMPARE(f.size(), 13);
    QCOMPARE(f.left(7), hex("016af000000204"));
    QCOMPARE(f.mid(7, 4), secrets.enterBootGuard);
    // Modbus order: low byte first.
    const quint16 crc = modbusCrc16(reinterpret_cast<const std::uint8_t *>(f.constData()), 11);
    QCOMPARE(quint8(f[11]), quint8(crc & 0xFF));
    QCOMPARE(quint8(f[12]), quint8(crc >> 8));
}

// Payloads are filled up to a multiple of 16: 1 becomes 16, 17 becomes 32, and 240 stays as it is.
// Addresses travel as three bytes, highest first, so 0x012345 becomes 01 23 45.
void TestMeterUpdater::dataFrame_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("padded");
    QTest::addColumn<QByteArray>("addressBytes");
    QTest::newRow("1 byte") << 0 << 1 << 16 << hex("000000");
    QTest::newRow("16 bytes") << 16 << 16 << 16 << hex("000010");
    QTest::newRow("17 bytes") << 0x3000 << 17 << 32 << hex("003000");
    QTest::newRow("240 bytes") << 0x012345 << 240 << 240 << hex("012345");
}

void TestMeterUpdater::dataFrame()
{
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(int, padded);
    QFETCH(QByteArray, addressBytes);
    // Long enough for the farthest row: 0x012345 + 240 is 74805, and the image has 77824 bytes.
    const QByteArray image = makeImage(0x13000, "CD34", "615");
    MeterUpdater u;
    QVERIFY(loadBytes(u, "d.mfw", makeFirmwareFile(image, "d.mfw", secrets.masterKey)) == 0);
    // buildDataFrame adds to this counter, so it is set to zero to make the value checked at the
    // end come from one frame only.
    u.sentTotal = 0;
    const QByteArray f = bytesOf(u.buildDataFrame(std::uint32_t(address), count));
    // The eight extra bytes are two leading bytes, one length byte, three address bytes and two
    // checksum bytes. The length byte holds the padded size, not the requested count.
    QCOMPARE(f.size(), padded + 8);
    QCOMPARE(quint8(f[2]), quint8(padded));
    QCOMPARE(f.mid(3, 3), addressBytes);
    QCOMPARE(f.mid(6, count), image.mid(address, count));
    // The fill is 0xFF; the 17-byte row has 15 such bytes. When the count is already a multiple of
    // 16, both sides are empty.
    QCOMPARE(f.mid(6 + count, padded - count), QByteArray(padded - count, '\xFF'));
    QCOMPARE(f, withCrcHighFirst(f.left(f.size() - 2)));
    QCOMPARE(u.sentTotal, padded);
}

void TestMeterUpdater::lengthFrameCarriesPaddedTotal()
{
    MeterUpdater u;
    QVERIFY(loadBytes(u, "l.mfw", makeFirmwareFile(makeImage(2000, "AB12", "315"), "l.mfw", secrets.masterKey)) == 0);
    u.sentTotal = 0;
    // These frames are built only for their effect on sentTotal. The last 20 bytes are padded to
    // 32, so the total is 240 + 240 + 32 = 512, sent as 00 02 00; the unpadded sum of 500 would
    // give 00 01 f4.
    u.buildDataFrame(0, 240);
    u.buildDataFrame(240, 240);
    u.buildDataFrame(480, 20);
    QCOMPARE(bytesOf(u.buildLengthFrame()), withCrcHighFirst(hex("fe00f1000200")));
}

void TestMeterUpdater::identifyAndPatchedFrames()
{
    MeterUpdater u;
    QVERIFY(loadBytes(u, "i.mfw", makeFirmwareFile(makeImage(20000, "QX77", "615"), "i.mfw", secrets.masterKey)) == 0);
    // Runs before the identify frame is built, because the version it selects also decides which
    // block supplies the seven identification bytes: four of model and three of version.
    u.readVersion();
    QCOMPARE(QByteArray::fromStdString(u.imageVersion()), QByteArray("615"));
    const QByteArray f = bytesOf(u.buildIdentifyFrame());
    QCOMPARE(f, withCrcHighFirst(hex("fe0001") + secrets.identifyGuard + hex("00000000") + "QX77615"));

    // The text starts at byte 8 of the 29-byte reply. Seven characters from there, FP00123, take
    // the place of QX77615, and the remaining 456 is left out. patchIdentifyFrame gets a bare
    // pointer with no length, so the caller must pass a reply that reaches that far.
    QByteArray reply = hex("fe0001ff00000000") + "FP00123456" + QByteArray(11, '\0');
    const QByteArray patched = bytesOf(u.patchIdentifyFrame(reinterpret_cast<const std::uint8_t *>(reply.constData())));
    QCOMPARE(patched, withCrcHighFirst(hex("fe0001") + secrets.identifyGuard + hex("00000000") + "FP00123"));
}

// The step number selects which reply is expected; 0 accepts, 1 refuses and 999 marks one special
// identify answer. Step 7 is tested in dataEchoComparesWithFrameInBuffer, because its verdict
// depends on the data frame built before.
void TestMeterUpdater::checkReply_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("verdict");
    const QByteArray ident = hex("fe0001");
    // This row and the next differ in the slave byte yet end in the same 12ab and are both
    // accepted, so the last two bytes are not verified as a checksum.
    QTest::newRow("enter-boot echo, slave 1") << 0 << hex("016af000000212ab") << 0;
    QTest::newRow("enter-boot echo, slave 7") << 0 << hex("076af000000212ab") << 0;
    QTest::newRow("enter-boot, byte 5 wrong") << 0 << hex("016af000000312ab") << 1;
    QTest::newRow("enter-boot, 7 bytes") << 0 << hex("016af0000002ab") << 1;
    QTest::newRow("03 ack") << 1 << hex("fe000301") << 0;
    QTest::newRow("F2 ack") << 2 << hex("fe00f201") << 0;
    QTest::newRow("F2 nak") << 2 << hex("fe00f200") << 1;
    // The first four bytes are a valid acknowledgement; the extra byte alone causes the refusal,
    // so the length must match exactly.
    QTest::newRow("F2, 5 bytes") << 2 << hex("fe00f20100") << 1;
    QTest::newRow("identify ok, any model") << 3 << ident + hex("01000000") + "ZZZZ" + QByteArray(18, '\0') << 0;
    // An identify reply has 29 bytes with its status at byte 3. Status ff together with FP00 at
    // byte 8 gives 999; another text there, such as FP01 or XP00, gives a plain refusal.
    QTest::newRow("identify status FP00") << 3 << ident + hex("ff00000000") + "FP00" + QByteArray(17, '\0') << 999;
    QTest::newRow("identify status FP01") << 3 << ident + hex("ff00000000") + "FP01" + QByteArray(17, '\0') << 1;
    QTest::newRow("identify status XP00") << 3 << ident + hex("ff00000000") + "XP00" + QByteArray(17, '\0') << 1;
    QTest::newRow("identify status 02") << 3 << ident + hex("02000000") + "FP00" + QByteArray(18, '\0') << 1;
    QTest::newRow("identify 28 bytes") << 3 << ident + hex("01000000") + QByteArray(21, '\0') << 1;
    QTest::newRow("patched identify ok") << 4 << ident + hex("01") + QByteArray(25, '\0') << 0;
    QTest::newRow("patched identify status") << 4 << ident + hex("ff") + QByteArray(25, '\0') << 1;
    QTest::newRow("erase ack") << 5 << hex("fe000201") << 0;
    // Erasing is answered twice with the same command byte: 01 acknowledges it at step 5 and 55
    // reports completion at step 6. One does not stand in for the other.
    QTest::newRow("erase done") << 6 << hex("fe000255") << 0;
    QTest::newRow("erase done expected, got ack") << 6 << hex("fe000201") << 1;
    QTest::newRow("length ack") << 8 << hex("fe00f101") << 0;
    QTest::newRow("finish ack") << 9 << hex("fe00f301") << 0;
    QTest::newRow("finish, wrong command") << 9 << hex("fe00f101") << 1;
    QTest::newRow("step outside") << 10 << hex("fe00f301") << 1;
    QTest::newRow("negative step") << -1 << hex("fe00f301") << 1;
    QTest::newRow("nothing") << 2 << QByteArray() << 1;
}

void TestMeterUpdater::checkReply()
{
    QFETCH(int, step);
    QFETCH(QByteArray, reply);
    QFETCH(int, verdict);
    MeterUpdater u;
    // Pads the storage to 100 bytes so that a look at a later reply byte stays inside it, while
    // the call below still passes the true length. A row with a reply over 100 bytes would make
    // the pad count negative.
    QByteArray buffer = reply + QByteArray(100 - reply.size(), '\0');
    QCOMPARE(u.checkReply(step, reply.size(), reinterpret_cast<const std::uint8_t *>(buffer.constData())), verdict);
}

// A data reply has to repeat the length and address of the frame built last: for 240 bytes at
// 0x3000 that is f0 00 30 00, followed by 01 for success. Building another data frame in between
// would change what is accepted.
void TestMeterUpdater::dataEchoComparesWithFrameInBuffer()
{
    MeterUpdater u;
    QVERIFY(loadBytes(u, "x.mfw", makeFirmwareFile(makeImage(20000, "AB12", "615"), "x.mfw", secrets.masterKey)) == 0);
    u.buildDataFrame(0x3000, 240);
    const QByteArray good = hex("fe00f000300001");
    const QByteArray otherAddress = hex("fe00f000310001");
    const QByteArray otherLength = hex("fe00e000300001");
    const QByteArray nak = hex("fe00f000300000");
    auto verdict = [&](const QByteArray &r) {
        return u.checkReply(7, r.size(), reinterpret_cast<const std::uint8_t *>(r.constData()));
    };
    QCOMPARE(verdict(good), 0);
    QCOMPARE(verdict(otherAddress), 1);
    QCOMPARE(verdict(otherLength), 1);
    QCOMPARE(verdict(nak), 1);
}

// The file is made for the name in madeAs but written under storedAs; load() uses only the latter.
// Each refused row also expects an image length of 0.
void TestMeterUpdater::load_data()
{
    QTest::addColumn<QString>("madeAs");
    QTest::addColumn<QString>("storedAs");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("imageLength");

    const QByteArray image = makeImage(10000, "AB12", "315");
    const QByteArray key = secrets.masterKey;
    const QString name = "VX_Meter_315_A.mfw";
    const QByteArray good = makeFirmwareFile(image, name, key);

    QTest::newRow("as made") << name << name << good << 0 << image.size();
    QTest::newRow("name differs in case") << name << "vx_meter_315_a.MFW" << good << 0 << image.size();
    QTest::newRow("other name") << name << "VX_Meter_316_A.mfw" << good << -1 << 0;
    QTest::newRow("other master key") << name << name
                                      << makeFirmwareFile(image, name, FirmwareSecrets::random().masterKey) << -1 << 0;
    QTest::newRow("empty file") << name << name << QByteArray() << -1 << 0;
    // The header takes 48 bytes, so 47 falls just short, and the row with exactly 48 has a header
    // but no payload.
    QTest::newRow("shorter than header") << name << name << good.left(47) << -1 << 0;
    QTest::newRow("truncated payload") << name << name << good.left(good.size() - 1) << -1 << 0;
    QTest::newRow("header only") << name << name << good.left(48) << -1 << 0;

    QByteArray tampered = good;
    // Index 4285 lies past the 48-byte header, the 24-byte stream header and another 4113 bytes,
    // well inside the encrypted data. One flipped bit there refuses the whole file, and the length
    // stays 0 even though the data before it is intact.
    tampered[48 + 24 + 4113 + 100] = char(tampered[48 + 24 + 4113 + 100] ^ 0x01);
    QTest::newRow("tampered chunk") << name << name << tampered << -1 << 0;

    QByteArray badMagic = good;
    badMagic[1] = 'X';
    QTest::newRow("not FW") << name << name << badMagic << -1 << 0;
    QByteArray badFixed = good;
    badFixed[20] = 47;
    QTest::newRow("fixed header byte") << name << name << badFixed << -1 << 0;
    QByteArray badZero = good;
    badZero[5] = 1;
    QTest::newRow("zero header byte") << name << name << badZero << -1 << 0;

    QByteArray free = good;
    // Bytes 14 to 17 and 34 to 47 do not take part in any check, so changing them leaves the file
    // loadable, unlike bytes 1, 5 and 20 above.
    for (int i : {14, 15, 16, 17})
        free[i] = char(0xA5);
    for (int i = 34; i < 48; ++i)
        free[i] = char(i);
    QTest::newRow("free header bytes") << name << name << free << 0 << image.size();

    FirmwareFileOptions lowFormat;
    lowFormat.formatLow = 0x7E;
    QTest::newRow("any format low byte") << name << name << makeFirmwareFile(image, name, key, lowFormat) << 0
                                         << image.size();
    FirmwareFileOptions highFormat;
    highFormat.formatHigh = 2;
    QTest::newRow("format high byte 2") << name << name << makeFirmwareFile(image, name, key, highFormat) << -1 << 0;

    // The two final-tag rows belong together: a file whose last message lacks the tag still loads,
    // but a tag that comes before the end of the data is refused.
    FirmwareFileOptions ordinaryLast;
    ordinaryLast.finalTagOnLast = false;
    QTest::newRow("last message not final")
        << name << name << makeFirmwareFile(image, name, key, ordinaryLast) << 0 << image.size();
    FirmwareFileOptions earlyFinal;
    earlyFinal.finalTagAt = 0;
    QTest::newRow("final tag early") << name << name << makeFirmwareFile(image, name, key, earlyFinal) << -1 << 0;

    // The payload length starts at byte 28, low byte first. Raising it by one claims a byte that
    // the file does not have.
    QByteArray longLength = good;
    longLength[28] = char(quint8(longLength[28]) + 1);
    QTest::newRow("payload length beyond file") << name << name << longLength << -1 << 0;

    // The length is set to 24 to agree with the shortened file, so the refusal comes from the
    // absence of any message after the stream header and not from a length mismatch. The next case
    // does the same with 20 bytes, too few for the stream header itself.
    QByteArray streamHeaderOnly = good.left(48 + 24);
    streamHeaderOnly[28] = 24;
    streamHeaderOnly[29] = 0;
    streamHeaderOnly[30] = 0;
    QTest::newRow("stream header only") << name << name << streamHeaderOnly << -1 << 0;
    QByteArray shortStream = good.left(48 + 20);
    shortStream[28] = 20;
    shortStream[29] = 0;
    shortStream[30] = 0;
    QTest::newRow("stream header cut") << name << name << shortStream << -1 << 0;
    QTest::newRow("empty plain text") << name << name << makeFirmwareFile(QByteArray(), name, key) << -1 << 0;

    // The header's length decides where the payload ends, so whatever follows is ignored.
    QByteArray trailing = good + QByteArray(500, '\x55');
    QTest::newRow("bytes after payload") << name << name << trailing << 0 << image.size();
}

void TestMeterUpdater::load()
{
    QFETCH(QString, storedAs);
    QFETCH(QByteArray, file);
    QFETCH(int, result);
    QFETCH(int, imageLength);

    MeterUpdater u;
    QCOMPARE(loadBytes(u, storedAs, file), result);
    QCOMPARE(int(u.length()), imageLength);
    // Rebuilds the image to compare it, so every row expected to load must have been made from
    // this same 10000-byte image.
    if (result == 0)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(u.imageData()), imageLength),
                 makeImage(10000, "AB12", "315"));
}

// Four bytes at 2080 are the probe. All FF or all zero sends the version lookup to the high block
// at 13344; otherwise the three characters after the probe are the version. A version starting
// with 3 then gives start address 0 and the identification at 2080; other versions give 0x3000 and
// the identification at 13344.
void TestMeterUpdater::versionRule_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("ident");
    QTest::addColumn<int>("startAddress");

    QTest::newRow("low block") << makeImage(20000, "AB12", "315") << QByteArray("315") << QByteArray("AB12315") << 0;
    QTest::newRow("high block") << makeImage(20000, "CD34", "615") << QByteArray("615") << QByteArray("CD34615")
                                << 0x3000;

    QByteArray zeroLow = makeImage(20000, "CD34", "615");
    zeroLow.replace(2080, 4, QByteArray(4, '\0'));
    QTest::newRow("zero probe") << zeroLow << QByteArray("615") << QByteArray("CD34615") << 0x3000;

    // Blank probe, but the high version begins with '3': the identification
    // then follows the version's first character, not the probe.
    QByteArray mixed = makeImage(20000, "EF56", "615");
    // Trace: the probe is blank, so the version is read from the high block as 399. Its leading 3
    // then selects the low block for the identification and start address 0, although that block
    // is blank.
    mixed.replace(13344, 7, "EF56399");
    QTest::newRow("blank probe, version 3") << mixed << QByteArray("399") << mixed.mid(2080, 7) << 0;

    // A probe that is neither blank pattern takes the low block, whatever it holds.
    QByteArray partial = makeImage(20000, "CD34", "615");
    // The literal is split because a hex escape takes in every hex digit that follows, so 712
    // would become part of \x00. The explicit size 7 keeps the embedded zero byte from ending the
    // array early.
    partial.replace(2080, 7,
                    QByteArray("\xFF\xFF\xFF\x00"
                               "712",
                               7));
    QTest::newRow("mixed probe") << partial << QByteArray("712") << partial.mid(13344, 7) << 0x3000;
}

void TestMeterUpdater::versionRule()
{
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, ident);
    QFETCH(int, startAddress);
    MeterUpdater u;
    QCOMPARE(loadBytes(u, "v.mfw", makeFirmwareFile(image, "v.mfw", secrets.masterKey)), 0);
    u.readVersion();
    QCOMPARE(QByteArray::fromStdString(u.imageVersion()), version);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(u.identificationBytes()), 7), ident);
    QCOMPARE(int(u.startAddress()), startAddress);
}

// Both blocks lie beyond a 100-byte image, so the version and identification have to read as zeros
// and not as leftovers of CD34615.
void TestMeterUpdater::shortImageGivesDefinedBytes()
{
    MeterUpdater u;
    // A long image first, so a later short one would show stale bytes if the
    // buffer were not cleared.
    QCOMPARE(loadBytes(u, "long.mfw", makeFirmwareFile(makeImage(20000, "CD34", "615"), "long.mfw", secrets.masterKey)),
             0);
    QCOMPARE(loadBytes(u, "short.mfw", makeFirmwareFile(QByteArray(100, '\x11'), "short.mfw", secrets.masterKey)), 0);
    QCOMPARE(int(u.length()), 100);
    u.readVersion();
    QCOMPARE(QByteArray::fromStdString(u.imageVersion()), QByteArray(3, '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(u.identificationBytes()), 7), QByteArray(7, '\0'));
}

void TestMeterUpdater::oversizedFileWithPayloadInside()
{
    const QByteArray image = makeImage(5000, "AB12", "315");
    const QByteArray file = makeFirmwareFile(image, "big.mfw", secrets.masterKey);
    MeterUpdater u;
    // The appended bytes make the file longer than imageCapacity, yet it loads: the limit does not
    // apply to the file size when the payload named in the header is small.
    QCOMPARE(loadBytes(u, "big.mfw", file + QByteArray(int(MeterUpdater::imageCapacity), '\x42')), 0);
    QCOMPARE(int(u.length()), image.size());
}

void TestMeterUpdater::configurationFaults_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("no group") << QByteArray("MasterKey=00\n");
    // The inserted 00 makes the key one byte longer than the one the file was made with.
    QTest::newRow("short key") << QByteArray(secrets.iniText()).replace("MasterKey=", "MasterKey=00");
    // The second replace removes the key's first two digits, written as toHex writes them, so zz
    // takes their place and the length stays the same. Only the invalid digits are then left to
    // cause the refusal.
    QTest::newRow("key not hex") << QByteArray(secrets.iniText())
                                        .replace("MasterKey=", "MasterKey=zz")
                                        .replace("MasterKey=zz" + secrets.masterKey.toHex().left(2), "MasterKey=zz");
    // Renaming the entry makes it absent. Loading fails even though no erase frame is built, so
    // the guards are checked up front.
    QTest::newRow("guard missing") << QByteArray(secrets.iniText()).replace("EraseGuard", "EraseGuardX");
    QTest::newRow("guard too long") << QByteArray(secrets.iniText()).replace("IdentifyGuard=", "IdentifyGuard=00");
}

void TestMeterUpdater::configurationFaults()
{
    QFETCH(QByteArray, ini);
    const QString path = dir.filePath("faulty.ini");
    // Rows share this path, so the file left by an earlier row is deleted; otherwise the row with
    // an empty ini would find one.
    QFile::remove(path);
    if (!ini.isEmpty())
        QVERIFY(writeBytes(path, ini));
    const QString name = "c.mfw";
    // The firmware file is a valid one made with the right key, so that -1 can only come from the
    // ini.
    QVERIFY(writeBytes(dir.filePath(name), makeFirmwareFile(makeImage(3000, "AB12", "315"), name, secrets.masterKey)));
    MeterUpdater u;
    u.setConfigPath(path);
    QCOMPARE(u.loadFile(dir.filePath(name).toStdString()), -1);
}

// A path ending in a slash has an empty file name. Lowering affects ASCII letters only: the two
// bytes C3 84, a UTF-8 capital letter, stay as they are.
void TestMeterUpdater::fileNameHelpers()
{
    QCOMPARE(fileNameFromPath("/a/b/Firm_X.mfw"), std::string("Firm_X.mfw"));
    QCOMPARE(fileNameFromPath("Firm_X.mfw"), std::string("Firm_X.mfw"));
    QCOMPARE(fileNameFromPath("/a/b/"), std::string());
    std::string text = "AbZ_9\xC3\x84";
    toLowerInPlace(text);
    QCOMPARE(text, std::string("abz_9\xC3\x84"));
}

// A Connect that cannot start is told why before anything of it happens: the file is
// read with the keys as a port's connect reads it.
void TestMeterUpdater::connectRefusal_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("reason");
    const QString made = QStringLiteral("VX01_Main_315_R1.mfw");
    const QByteArray file = makeFirmwareFile(makeImage(240 * 12, "VX01", "315"), made, secrets.masterKey);
    const QString fileHeadline = QStringLiteral("Firmware File Cannot Be Read!");
    const QString noDecrypt = QStringLiteral(
        "Firmware file cannot be read: it does not decrypt under its name with these firmware keys (a renamed copy, "
        "or a file made for other keys).");
    QTest::newRow("usable") << made << file << QString() << QString() << QString();
    // The content is intact; only the added (1) changes the name. This gives the same text as a
    // file made with other keys, since both show up as a failed decryption.
    QTest::newRow("renamed duplicate") << "VX01_Main_315_R1 (1).mfw" << file << QString() << fileHeadline << noDecrypt;
    const FirmwareSecrets other = FirmwareSecrets::random();
    QTest::newRow("of another firmware.ini")
        << made << makeFirmwareFile(makeImage(240 * 12, "VX01", "315"), made, other.masterKey) << QString()
        << fileHeadline << noDecrypt;
    QTest::newRow("truncated") << made << file.left(file.size() / 2) << QString() << fileHeadline
                               << "Firmware file cannot be read: it is shorter than its header says: part of it is "
                                  "missing.";
    QTest::newRow("empty") << made << QByteArray() << QString() << fileHeadline
                           << "Firmware file cannot be read: it is empty.";
    // These 22 bytes are fewer than the header needs, yet the reason given is the wrong kind of
    // file and not missing data.
    QTest::newRow("not a firmware file") << made << QByteArray("<html>not found</html>") << QString() << fileHeadline
                                         << "Firmware file cannot be read: it is not a firmware file.";
    QTest::newRow("missing") << QString() << QByteArray() << QString() << fileHeadline
                             << "Firmware file cannot be read: it cannot be opened.";
    QTest::newRow("no keys") << made << file << "missing.ini"
                             << "Firmware Keys Cannot Be Read!"
                             << "Firmware keys cannot be read: " + dir.filePath("missing.ini")
            + " is missing or unreadable.";
    // The image is exactly 0x3000 bytes long, the same as the start address of the high block in
    // versionRule_data, so nothing remains from that address on.
    QTest::newRow("nothing to write") << made
                                      << makeFirmwareFile(makeImage(0x3000, "CD34", "615"), made, secrets.masterKey)
                                      << QString() << "Firmware File Has Nothing to Write!"
                                      << "Firmware file cannot be used: it holds nothing to write to a meter.";
}

void TestMeterUpdater::connectRefusal()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, keys);
    QFETCH(QString, headline);
    QFETCH(QString, reason);
    // Uses a name that no row writes, because files from earlier rows are still in the directory.
    QString path = dir.filePath(QStringLiteral("absent.mfw"));
    if (!fileName.isEmpty()) {
        path = dir.filePath(fileName);
        QVERIFY(writeBytes(path, bytes));
    }
    const ConnectRefusal refusal = firmwareConnectRefusal(path, keys.isEmpty() ? iniPath : dir.filePath(keys));
    QCOMPARE(refusal.headline, headline);
    QCOMPARE(refusal.reason, reason);
    QCOMPARE(refusal.isEmpty(), headline.isEmpty());
}

// Creates an application object without a GUI, so no display is needed. The include below it is
// required because the Q_OBJECT class is defined in a source file and its generated code must be
// compiled here.
QTEST_GUILESS_MAIN(TestMeterUpdater)
#include "tst_meterupdater.moc"
