#include "support/FakeBootLoader.h"
#include "support/FirmwareTestKit.h"
#include "firmware/BootTiming.h"
#include "firmware/ComAdapter.h"
#include "firmware/MeterUpdater.h"
#include "firmware/ConnectEnd.h"
#include "platform/SerialPort.h"
#include "platform/ComPortClaims.h"
#include "platform/ComPortMap.h"
#include "support/PtyPair.h"
#include "support/TestWorkFolder.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int comNum = 7;

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// The real protocol, with the waits that only stretch a run cut short and the
// reply windows widened, so that a loaded machine (tests run in parallel under
// the sanitizers) cannot make a reply miss its window.
BootTiming testTiming()
{
    BootTiming t;
    // A reply is looked for a pause and a settle poll after its frame went: about a quarter
    // of a second, which the pty's relay and the fake's thread keep at a load of 80 on 8
    // processors.
    t.commandPauseMs = 200;
    t.dataPauseMs = 200;
    t.settlePollMs = 50;
    t.eraseWaitMs = 2000; // a second beyond the fake's erase time
    return t;
}

// Counts the firmware's debug lines that hold a text while it lives: "Received nothing!"
// for each reply awaited to its time-out, "Write Length is :" for each frame about to be
// written.
class FirmwareLines
{
public:
    explicit FirmwareLines(const char *text)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qv.firmware.debug=true"));
        wanted() = QString::fromLatin1(text);
        count() = 0;
        previous() = qInstallMessageHandler(&FirmwareLines::take);
    }
    ~FirmwareLines() { qInstallMessageHandler(previous()); }
    int seen() const { return count().load(); }

private:
    static std::atomic<int> &count()
    {
        static std::atomic<int> n{0};
        return n;
    }
    static QString &wanted()
    {
        static QString text;
        return text;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (text.contains(wanted()))
            ++count();
        if (previous())
            previous()(type, context, text);
    }
};

} // namespace

Q_DECLARE_METATYPE(FakeBootLoader::Fault)
Q_DECLARE_METATYPE(FakeBootLoader::Stage)

class TestBootSequences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void portLayerIsRaw();
    void portOperations();
    void replyLongerThanBuffer();
    void oneOpenerPerPort();
    void reopenKeepsTheRequestOnItsWay();

    void fullUpdateFromBootLoader();
    void enterBootAtTheMetersRate_data();
    void enterBootAtTheMetersRate();
    void bootLoaderAnswersF2At9600();
    void nothingAnswers();
    void endedConnectAsksNoMore();
    void endingAConnectWaitsForNoLine();
    void statusReplyPath();
    void badFileOpensNoPort();
    void writeFailures_data();
    void writeFailures();
    void lateReplies_data();
    void lateReplies();
    void lineGoneDuringAReply_data();
    void lineGoneDuringAReply();
    void blankPagesOnlySkippedAtTheEnd();
    void pageLoop_data();
    void pageLoop();
    void shortHighImageIsRefused();

private:
    bool startFake(const FakeBootLoader::Behaviour &behaviour);
    QString writeFirmware(const QString &name, const QByteArray &image);

    std::unique_ptr<TestWorkFolder> work;
    std::unique_ptr<PtyPair> pair;
    std::unique_ptr<FakeBootLoader> fake;
    FirmwareSecrets secrets;
};

void TestBootSequences::initTestCase()
{
    secrets = FirmwareSecrets::random();
    setBootTiming(testTiming());
}

void TestBootSequences::init()
{
    setBootTiming(testTiming());
    work = std::make_unique<TestWorkFolder>();
    QVERIFY(work->isValid());
    QVERIFY(work->activate());
    QVERIFY(secrets.writeIni(work->filePath("User/firmware.ini")));
    pair = std::make_unique<PtyPair>(work->portsFolder(), comNum);
    QVERIFY2(pair->start(), qPrintable(pair->errorText()));
}

void TestBootSequences::cleanup()
{
    fake.reset();
    pair.reset();
    work.reset();
}

bool TestBootSequences::startFake(const FakeBootLoader::Behaviour &behaviour)
{
    fake = std::make_unique<FakeBootLoader>(pair->meterDevice(), behaviour);
    return fake->start();
}

QString TestBootSequences::writeFirmware(const QString &name, const QByteArray &image)
{
    const QString path = work->filePath(name);
    return writeBytes(path, makeFirmwareFile(image, name, secrets.masterKey)) ? path : QString();
}

void TestBootSequences::portLayerIsRaw()
{
    // Every byte value, including the ones a terminal would translate (CR, LF,
    // XON, XOFF, DEL, interrupt and end-of-file characters), both ways.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));

    SerialPort meter;
    QVERIFY(meter.open(pair->meterDevice()));
    QVERIFY(meter.loadLineSettings());
    QVERIFY(meter.applyLineSettings(38400, 0, 8, 0));

    ComAdapter adapter;
    QVERIFY(adapter.openPort(comNum, 38400, 0, 8, 0));
    QCOMPARE(adapter.writePort(comNum, reinterpret_cast<const std::uint8_t *>(all.constData()), 256, 0), 256);
    QByteArray got(256, '\0');
    int n = 0;
    for (int tries = 0; tries < 50 && n < 256; ++tries) {
        const int r = meter.read(reinterpret_cast<std::uint8_t *>(got.data()) + n, 256 - n, 20);
        QVERIFY(r >= 0);
        n += r;
    }
    QCOMPARE(n, 256);
    QCOMPARE(got, all);

    QCOMPARE(meter.write(reinterpret_cast<const std::uint8_t *>(all.constData()) + 156, 100), 100);
    std::uint8_t buffer[ComAdapter::receiveBufferSize];
    QTRY_VERIFY_WITH_TIMEOUT(adapter.waitInputSettled(comNum) >= 100, 10000);
    QCOMPARE(adapter.receiveReply(comNum, buffer), 100);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 100), all.mid(156));

    // Speeds without a POSIX constant are set too.
    QVERIFY(adapter.openPort(comNum, 76800, 0, 8, 0));
    adapter.closePort(comNum);
}

void TestBootSequences::portOperations()
{
    ComAdapter adapter;
    const std::uint8_t byte = 0x55;
    std::uint8_t buffer[ComAdapter::receiveBufferSize];

    QTest::ignoreMessage(QtDebugMsg, "Com 5 is not open!");
    QCOMPARE(adapter.writePort(5, &byte, 1, 0), 0);
    QVERIFY(!adapter.isPortOpen(comNum));

    QTest::ignoreMessage(QtDebugMsg, "Parity not in range!");
    QVERIFY(!adapter.openPort(comNum, 9600, 5, 8, 0));
    QTest::ignoreMessage(QtDebugMsg, "Stop Bit not in range!");
    QVERIFY(!adapter.openPort(comNum, 9600, 0, 8, 3));
    QVERIFY(!adapter.isPortOpen(comNum));

    QVERIFY(adapter.openPort(comNum, 9600, 0, 8, 0));
    QVERIFY(adapter.isPortOpen(comNum));
    // Opening an open port reopens it.
    QVERIFY(adapter.openPort(comNum, 38400, 2, 8, 2));
    QVERIFY(adapter.isPortOpen(comNum));

    QTest::ignoreMessage(QtDebugMsg, "Received nothing!");
    QCOMPARE(adapter.receiveReply(comNum, buffer), 0);

    adapter.closePort(comNum);
    QVERIFY(!adapter.isPortOpen(comNum));

    // A COM number with neither device nor link does not open.
    QTest::ignoreMessage(QtDebugMsg, "Handle create failed!");
    QVERIFY(!adapter.openPort(99, 9600, 0, 8, 0));

    // The port list holds the linked port once.
    QVERIFY(adapter.availablePorts().contains(comNum));
    QCOMPARE(adapter.availablePorts().count(comNum), 1);
}

void TestBootSequences::replyLongerThanBuffer()
{
    SerialPort meter;
    QVERIFY(meter.open(pair->meterDevice()));
    ComAdapter adapter;
    QVERIFY(adapter.openPort(comNum, 38400, 0, 8, 0));
    const QByteArray noise(150, '\x5A');
    QCOMPARE(meter.write(reinterpret_cast<const std::uint8_t *>(noise.constData()), 150), 150);
    // Until all of it has crossed the line: on a busy machine the pty's relay may take a while.
    QTRY_VERIFY_WITH_TIMEOUT(adapter.waitInputSettled(comNum) >= 150, 10000);
    std::uint8_t buffer[ComAdapter::receiveBufferSize];
    QCOMPARE(adapter.receiveReply(comNum, buffer), 100);
    // The rest is not mistaken for the next reply.
    QTest::ignoreMessage(QtDebugMsg, "Received nothing!");
    QCOMPARE(adapter.receiveReply(comNum, buffer), 0);
}

void TestBootSequences::oneOpenerPerPort()
{
    ComAdapter first;
    ComAdapter second;
    QVERIFY(first.openPort(comNum, 38400, 0, 8, 0));
    QTest::ignoreMessage(QtDebugMsg, "Handle create failed!");
    QVERIFY(!second.openPort(comNum, 38400, 0, 8, 0));
    first.closePort(comNum);
    QVERIFY(second.openPort(comNum, 38400, 0, 8, 0));
}

// A request written just before its port is opened again at the next rate is not dropped
// by that opening: on a virtual line (a pty, a virtual COM port) its bytes may still be on
// their way when the next rate's port opens, most of all on a busy machine.
void TestBootSequences::reopenKeepsTheRequestOnItsWay()
{
    FakeBootLoader::Behaviour silent;
    silent.inBootLoader = false;
    QVERIFY(startFake(silent));
    QByteArray request = hex("016af00000020401020304");
    const quint16 crc = modbusCrc16(reinterpret_cast<const std::uint8_t *>(request.constData()), request.size());
    request.append(char(crc & 0xFF)).append(char(crc >> 8));
    constexpr int requests = 40;
    ComAdapter adapter;
    for (int i = 0; i < requests; ++i) {
        QVERIFY(adapter.openPort(comNum, i % 2 ? 4800 : 2400, 0, 8, 0));
        QCOMPARE(adapter.writePort(comNum, reinterpret_cast<const std::uint8_t *>(request.constData()),
                                   std::uint32_t(request.size()), 0),
                 int(request.size()));
    }
    adapter.closePort(comNum);
    QTRY_COMPARE_WITH_TIMEOUT(fake->enterBootRequests(), requests, 10000);
    QCOMPARE(fake->badCrcFrames(), 0);
}

void TestBootSequences::fullUpdateFromBootLoader()
{
    FakeBootLoader::Behaviour behaviour;
    behaviour.model = "VX01";
    behaviour.hardVer = "120";
    behaviour.softVer = "316";
    QVERIFY(startFake(behaviour));

    const QByteArray image = makeImage(2200, "VX01", "315");
    const QString path = writeFirmware("VX01_Main_315.mfw", image);
    QVERIFY(!path.isEmpty());

    ComAdapter adapter;
    QVector<float> progressAtPage;
    fake->setDataFrameHook([&] { progressAtPage.append(adapter.progress()); });

    QCOMPARE(adapter.bootConnect(comNum, path), 0);
    QVERIFY(adapter.isPortOpen(comNum));
    QCOMPARE(adapter.binInfo().model, QString("VX01"));
    QCOMPARE(adapter.binInfo().hardVer, QString("315"));
    QCOMPARE(adapter.binInfo().comNum, 0);
    QCOMPARE(adapter.deviceInfo().comNum, comNum);
    QCOMPARE(adapter.deviceInfo().model, QString("VX01"));
    QCOMPARE(adapter.deviceInfo().hardVer, QString("120"));
    QCOMPARE(adapter.deviceInfo().softVer, QString("316"));
    const QByteArray identify = fake->frames().last();
    QCOMPARE(identify.mid(3, 2), secrets.identifyGuard);
    QCOMPARE(identify.mid(9, 7), QByteArray("VX01315"));

    QCOMPARE(adapter.progress(), 0.0f);
    QCOMPARE(adapter.writeFirmware(comNum), 0);
    QVERIFY(!adapter.isPortOpen(comNum));
    QCOMPARE(adapter.progress(), 100.0f);

    // Nine pages of 240 bytes and one of 40 (padded to 48), from address 0.
    const QVector<FakeBootLoader::Page> pages = fake->pages();
    QCOMPARE(pages.size(), 10);
    QByteArray written;
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pages[i].address, quint32(240 * i));
        written += pages[i].data;
    }
    QCOMPARE(pages.last().data.size(), 48);
    QCOMPARE(written.left(2200), image);
    QCOMPARE(written.mid(2200), QByteArray(8, '\xFF'));
    QCOMPARE(fake->lengthFrameTotal(), qint64(2208));
    QCOMPARE(fake->count(0xF3), 1);
    QCOMPARE(fake->count(0x02), 1);
    QCOMPARE(fake->frames().last(), hex("fe00f2c53e"));
    QCOMPARE(fake->badCrcFrames(), 0);

    // Percent of the image sent, read by another thread while the write runs.
    QVector<float> expected{0.0f};
    for (int sent = 240; sent < 2200; sent += 240)
        expected.append(100.0f * float(sent) / 2200.0f);
    QCOMPARE(progressAtPage, expected);
    QVERIFY(expected.last() < 99.0f);
}

void TestBootSequences::enterBootAtTheMetersRate_data()
{
    QTest::addColumn<int>("meterBaud");
    QTest::addColumn<QVector<int>>("ratesAsked");
    QTest::newRow("9600, the start window's default") << 9600 << QVector<int>{2400, 4800, 9600};
    QTest::newRow("19200") << 19200 << QVector<int>{2400, 4800, 9600, 19200};
    QTest::newRow("57600") << 57600 << QVector<int>{2400, 4800, 9600, 19200, 38400, 57600};
}

// A meter running its firmware echoes the enter-boot request at its own line speed only:
// the rates are tried in the start window's order up to the meter's.
void TestBootSequences::enterBootAtTheMetersRate()
{
    QFETCH(int, meterBaud);
    QFETCH(QVector<int>, ratesAsked);
    FakeBootLoader::Behaviour behaviour;
    behaviour.inBootLoader = false;
    behaviour.echoEnterBootAtBaud = meterBaud;
    behaviour.programDevice = pair->programDevice();
    QVERIFY(startFake(behaviour));
    const QString path = writeFirmware("VX01_Main_315.mfw", makeImage(3000, "VX01", "315"));

    ComAdapter adapter;
    // Not yet in the boot loader: the identify frame goes unanswered.
    QCOMPARE(adapter.bootConnect(comNum, path), 1);
    adapter.closePort(comNum);
    QCOMPARE(adapter.enterBootMode(comNum, path), 0);
    QVERIFY(!adapter.isPortOpen(comNum));
    QCOMPARE(fake->enterBootSpeeds(), ratesAsked);
    QCOMPARE(fake->count(0xF2), 0);
    QCOMPARE(fake->frames().last().mid(7, 4), secrets.enterBootGuard);
    QCOMPARE(fake->badCrcFrames(), 0);

    QCOMPARE(adapter.bootHandshake(comNum), 0);
    QVERIFY(adapter.isPortOpen(comNum));
    QCOMPARE(fake->count(0x03), 1);
    QCOMPARE(adapter.deviceInfo().model, QString("VX01"));
    const QVector<QByteArray> frames = fake->frames();
    QCOMPARE(frames[frames.size() - 2].mid(3, 4), secrets.command03Guard);
}

void TestBootSequences::bootLoaderAnswersF2At9600()
{
    FakeBootLoader::Behaviour behaviour;
    behaviour.inBootLoader = false;
    behaviour.answerF2At = 1; // the 38400 probe goes unanswered
    QVERIFY(startFake(behaviour));
    const QString path = writeFirmware("VX01_Main_315.mfw", makeImage(3000, "VX01", "315"));

    ComAdapter adapter;
    QCOMPARE(adapter.enterBootMode(comNum, path), 0);
    QVERIFY(!adapter.isPortOpen(comNum));
    QCOMPARE(fake->enterBootRequests(), 8);
    QCOMPARE(fake->count(0xF2), 2);
}

void TestBootSequences::nothingAnswers()
{
    FakeBootLoader::Behaviour behaviour;
    behaviour.inBootLoader = false;
    behaviour.programDevice = pair->programDevice();
    QVERIFY(startFake(behaviour));
    const QString path = writeFirmware("VX01_Main_315.mfw", makeImage(3000, "VX01", "315"));

    ComAdapter adapter;
    {
        // Identification awaits one reply when nothing comes: only a boot loader that
        // reported its status has a second one to wait for.
        FirmwareLines silent("Received nothing!");
        QCOMPARE(adapter.bootConnect(comNum, path), 1);
        QCOMPARE(silent.seen(), 1);
    }
    adapter.closePort(comNum);
    QCOMPARE(adapter.enterBootMode(comNum, path), 1);
    // Every rate of the start window, in its order; 76800 has no standard constant.
    QCOMPARE(fake->enterBootSpeeds(), QVector<int>({2400, 4800, 9600, 19200, 38400, 57600, -1, 115200}));
    QCOMPARE(fake->count(0xF2), 2);
    adapter.closePort(comNum);
    QCOMPARE(adapter.bootHandshake(comNum), 1);
}

// A Connect ended once its silent meter's first enter-boot request went out asks the
// meter nothing more: no request at another speed, no probe of a running boot loader.
void TestBootSequences::endedConnectAsksNoMore()
{
    FakeBootLoader::Behaviour silent;
    silent.inBootLoader = false;
    fake = std::make_unique<FakeBootLoader>(pair->meterDevice(), silent);
    ConnectEnd end;
    fake->setEnterBootHook([&end] { end.end(); });
    QVERIFY(fake->start());
    const QString path = writeFirmware("VX01_Main_315.mfw", makeImage(3000, "VX01", "315"));

    ComAdapter adapter;
    adapter.setConnectEnd(&end);
    QCOMPARE(adapter.enterBootMode(comNum, path), 1);
    QCOMPARE(fake->enterBootRequests(), 1);
    QCOMPARE(fake->count(0xF2), 0);
    QVERIFY(!adapter.isPortOpen(comNum));
}

// Ending a Connect never waits for its line: while a stalled adapter takes none of the
// request being written (up to the write's own bound of 5 s), the end returns at once
// and the request goes on alone.
void TestBootSequences::endingAConnectWaitsForNoLine()
{
    FakeBootLoader::Behaviour silent;
    silent.inBootLoader = false;
    QVERIFY(startFake(silent));
    const QString path = writeFirmware("VX01_Main_315.mfw", makeImage(3000, "VX01", "315"));
    // The adapter stalls: its end of the line sends nothing until restarted.
    const int line = ::open(QFile::encodeName(pair->programDevice()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(line >= 0);
    const std::shared_ptr<void> restart(nullptr, [line](void *) {
        ::tcflow(line, TCOON);
        ::close(line);
    });
    QCOMPARE(::tcflow(line, TCOOFF), 0);

    FirmwareLines writes("Write Length is :");
    ConnectEnd end;
    ComAdapter adapter;
    adapter.setConnectEnd(&end);
    std::future<int> entering = std::async(std::launch::async,
                                           [&adapter, path] { return adapter.enterBootMode(comNum, path); });
    QTRY_VERIFY_WITH_TIMEOUT(writes.seen() == 1, 10000);
    QElapsedTimer took;
    took.start();
    end.end();
    const qint64 tookMs = took.elapsed();
    QVERIFY2(tookMs < 1000, qPrintable(QString("the end waited %1 ms for the line").arg(tookMs)));
    QCOMPARE(::tcflow(line, TCOON), 0);
    QCOMPARE(entering.get(), 1);
    // The request under way went out; none after it.
    QTRY_COMPARE_WITH_TIMEOUT(fake->enterBootRequests(), 1, 10000);
    QCOMPARE(writes.seen(), 1);
}

void TestBootSequences::statusReplyPath()
{
    // The boot loader sends its second status reply apart from the first, here
    // half a second later: it is awaited as a reply of its own, up to the
    // command's time-out (a second) from the first, and only then is the
    // patched identification sent. Half a second leaves the fake's thread the
    // other half on a loaded machine.
    setBootTiming(testTiming());

    FakeBootLoader::Behaviour behaviour;
    behaviour.statusFirst = true;
    behaviour.secondStatusMs = 500;
    behaviour.hardVer = "101";
    behaviour.softVer = "200";
    QVERIFY(startFake(behaviour));
    const QString path = writeFirmware("VX01_Main_315.mfw", makeImage(3000, "VX01", "315"));

    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, path), 0);
    const QByteArray patched = fake->frames().last();
    QCOMPARE(patched.size(), 18);
    QCOMPARE(patched.mid(9, 7), QByteArray("FP00101"));
    QCOMPARE(fake->badCrcFrames(), 0);
    // The records name the file and the boot loader's status reply.
    QCOMPARE(adapter.binInfo().model, QString("VX01"));
    QCOMPARE(adapter.binInfo().hardVer, QString("315"));
    QCOMPARE(adapter.deviceInfo().comNum, comNum);
    QCOMPARE(adapter.deviceInfo().model, QString("FP00"));
    QCOMPARE(adapter.deviceInfo().hardVer, QString("101"));
    QCOMPARE(adapter.deviceInfo().softVer, QString("200"));
}

void TestBootSequences::badFileOpensNoPort()
{
    QVERIFY(startFake(FakeBootLoader::Behaviour()));
    const QString path = work->filePath("VX01_Main_315.mfw");
    QVERIFY(writeBytes(path, makeFirmwareFile(makeImage(3000, "VX01", "315"), "other_name.mfw", secrets.masterKey)));

    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, path), 1);
    QCOMPARE(adapter.enterBootMode(comNum, path), 1);
    QVERIFY(!adapter.isPortOpen(comNum));
    QVERIFY(fake->frames().isEmpty());

    // A missing configuration fails the load the same way.
    QVERIFY(QFile::remove(work->filePath("User/firmware.ini")));
    const QString good = writeFirmware("VX01_Good_315.mfw", makeImage(3000, "VX01", "315"));
    QCOMPARE(adapter.bootConnect(comNum, good), 1);
    QVERIFY(fake->frames().isEmpty());
}

void TestBootSequences::writeFailures_data()
{
    using F = FakeBootLoader::Fault;
    QTest::addColumn<FakeBootLoader::Fault>("fault");
    QTest::addColumn<int>("pagesSent");
    QTest::addColumn<bool>("lengthSent");
    QTest::addColumn<int>("faultPage");
    QTest::addColumn<float>("progress");
    QTest::newRow("erase not acknowledged") << F::NoEraseAck << 0 << false << 0 << 0.0f;
    QTest::newRow("erase not completed") << F::NoEraseDone << 0 << false << 0 << 0.0f;
    QTest::newRow("wrong echo at page 2") << F::WrongEcho << 2 << false << 1 << 100.0f * 480.0f / 2200.0f;
    // The whole image sent but not acknowledged: short of 100 until the end.
    QTest::newRow("wrong echo at last page") << F::WrongEcho << 10 << false << 9 << 99.99f;
    QTest::newRow("length not acknowledged") << F::NoLengthAck << 10 << true << 0 << 100.0f;
    QTest::newRow("finish not acknowledged") << F::NoFinishAck << 10 << true << 0 << 100.0f;
}

void TestBootSequences::writeFailures()
{
    QFETCH(FakeBootLoader::Fault, fault);
    QFETCH(int, pagesSent);
    QFETCH(bool, lengthSent);
    QFETCH(int, faultPage);
    QFETCH(float, progress);
    FakeBootLoader::Behaviour behaviour;
    behaviour.fault = fault;
    behaviour.faultPage = faultPage;
    QVERIFY(startFake(behaviour));
    const QString path = writeFirmware("VX01_Main_315.mfw", makeImage(2200, "VX01", "315"));

    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, path), 0);
    QCOMPARE(adapter.writeFirmware(comNum), 1);
    QCOMPARE(fake->pages().size(), pagesSent);
    QCOMPARE(fake->lengthFrameTotal() >= 0, lengthSent);
    QCOMPARE(adapter.progress(), progress);
    // The caller closes the port after a failure.
    adapter.closePort(comNum);
    QVERIFY(!adapter.isPortOpen(comNum));
}

void TestBootSequences::lateReplies_data()
{
    using S = FakeBootLoader::Stage;
    using F = FakeBootLoader::Fault;
    QTest::addColumn<FakeBootLoader::Stage>("stage");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<FakeBootLoader::Fault>("fault");
    QTest::addColumn<bool>("written");
    // Later than a pause and a poll (30 + 10 ms after a command, 100 + 10 after a page),
    // within the time-outs (1 s and 2 s).
    QTest::newRow("erase acknowledged 60 ms late") << S::EraseAck << 60 << F::None << true;
    QTest::newRow("erase acknowledged 500 ms late") << S::EraseAck << 500 << F::None << true;
    QTest::newRow("page echo 150 ms late") << S::PageEcho << 150 << F::None << true;
    QTest::newRow("page echo 500 ms late") << S::PageEcho << 500 << F::None << true;
    QTest::newRow("F1 acknowledged 60 ms late") << S::LengthAck << 60 << F::None << true;
    QTest::newRow("F1 acknowledged 500 ms late") << S::LengthAck << 500 << F::None << true;
    QTest::newRow("F3 acknowledged 60 ms late") << S::FinishAck << 60 << F::None << true;
    QTest::newRow("F3 acknowledged 500 ms late") << S::FinishAck << 500 << F::None << true;
    QTest::newRow("F2 answered 60 ms late") << S::FinalF2 << 60 << F::None << true;
    QTest::newRow("F2 answered 500 ms late") << S::FinalF2 << 500 << F::None << true;
    // Past the time-out the write fails as before, short of the finish.
    QTest::newRow("erase acknowledged past its time-out") << S::EraseAck << 1400 << F::None << false;
    QTest::newRow("page echo past its time-out") << S::PageEcho << 2400 << F::None << false;
    QTest::newRow("F3 acknowledged past its time-out") << S::FinishAck << 1400 << F::None << false;
    // Once the finish is acknowledged the image is in: the closing probe's answer,
    // late or missing, does not undo the write.
    QTest::newRow("F2 answered past its time-out") << S::FinalF2 << 1400 << F::None << true;
    QTest::newRow("F2 never answered") << S::FinalF2 << 0 << F::NoFinalF2Ack << true;
}

// The program's own pauses: a reply that comes after them but within its time-out is
// taken, at every stage of the write.
void TestBootSequences::lateReplies()
{
    QFETCH(FakeBootLoader::Stage, stage);
    QFETCH(int, delayMs);
    QFETCH(FakeBootLoader::Fault, fault);
    QFETCH(bool, written);
    BootTiming t;
    t.eraseWaitMs = 800;
    setBootTiming(t);
    FakeBootLoader::Behaviour behaviour;
    behaviour.replyDelayMs[stage] = delayMs;
    behaviour.delayedPage = 3;
    behaviour.fault = fault;
    QVERIFY(startFake(behaviour));
    const QByteArray image = makeImage(2200, "VX01", "315");
    const QString path = writeFirmware("VX01_Main_315.mfw", image);

    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, path), 0);
    QCOMPARE(adapter.writeFirmware(comNum), written ? 0 : 1);
    adapter.closePort(comNum);
    if (!written)
        return;
    QByteArray received;
    for (const FakeBootLoader::Page &page : fake->pages())
        received += page.data;
    QCOMPARE(received.left(image.size()), image);
    QCOMPARE(received.size(), 2208);
    QCOMPARE(fake->count(0xF3), 1);
    QCOMPARE(adapter.progress(), 100.0f);
}

void TestBootSequences::lineGoneDuringAReply_data()
{
    using S = FakeBootLoader::Stage;
    const BootTiming t = testTiming();
    QTest::addColumn<FakeBootLoader::Stage>("stage");
    // How long the failure may take from the cut: at once, well within the reply's own
    // deadline (half of it, for a loaded machine), which a wait that took the gone line
    // for a quiet one would run out.
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<int>("eraseWaitMs");
    const int wait = t.eraseWaitMs;
    QTest::newRow("identify") << S::Identify << t.commandReplyTimeoutMs / 2 << wait;
    QTest::newRow("erase acknowledgement") << S::EraseAck << t.commandReplyTimeoutMs / 2 << wait;
    // The completion comes a second into the erase wait, which watches its line: the cut
    // ends it there, not when its 8 s have passed.
    QTest::newRow("erase completion") << S::EraseDone << t.commandReplyTimeoutMs / 2 << 8000;
    QTest::newRow("page echo") << S::PageEcho << t.pageReplyTimeoutMs / 2 << wait;
    QTest::newRow("F1 acknowledgement") << S::LengthAck << t.commandReplyTimeoutMs / 2 << wait;
    QTest::newRow("F3 acknowledgement") << S::FinishAck << t.commandReplyTimeoutMs / 2 << wait;
}

// An adapter unplugged while a reply is on its way (the program's end of the pair goes
// with its socat): the bytes that came are lost with the line, which reads nothing and
// polls ready for ever. The sequence fails at the cut, long before the reply's deadline,
// and once its port is closed the adapter, plugged back, connects and is
// written exactly.
void TestBootSequences::lineGoneDuringAReply()
{
    QFETCH(FakeBootLoader::Stage, stage);
    QFETCH(int, withinMs);
    QFETCH(int, eraseWaitMs);
    BootTiming timing = testTiming();
    timing.eraseWaitMs = eraseWaitMs;
    setBootTiming(timing);
    FakeBootLoader::Behaviour behaviour;
    behaviour.cutLine = true;
    behaviour.cutAt = stage;
    behaviour.faultPage = 3;
    behaviour.programDevice = pair->programDevice();
    fake = std::make_unique<FakeBootLoader>(pair->meterDevice(), behaviour);
    PtyPair *cable = pair.get();
    std::atomic<qint64> cutAt{0};
    QElapsedTimer clock;
    clock.start();
    fake->setLineCutHook([cable, &cutAt, &clock] {
        cutAt.store(clock.elapsed());
        cable->unplug();
    });
    QVERIFY(fake->start());
    const QByteArray image = makeImage(2200, "VX01", "315");
    const QString path = writeFirmware("VX01_Main_315.mfw", image);
    const QString device = QFileInfo(pair->programDevice()).canonicalFilePath();

    ComAdapter adapter;
    const bool connected = adapter.bootConnect(comNum, path) == 0;
    QCOMPARE(connected, stage != FakeBootLoader::Stage::Identify);
    if (connected)
        QCOMPARE(adapter.writeFirmware(comNum), 1);
    QVERIFY(fake->lineCut());
    const qint64 tookMs = clock.elapsed() - cutAt.load();
    QVERIFY2(tookMs < withinMs, qPrintable(QString("failed %1 ms after the cut").arg(tookMs)));
    // The tasks close a failed port: the vanished device is let go.
    adapter.closePort(comNum);
    QVERIFY(!ComPortClaims::isClaimed(device));
    fake.reset();
    pair.reset();

    // Plugged back: a new line under the same COM number.
    pair = std::make_unique<PtyPair>(work->portsFolder(), comNum);
    QVERIFY2(pair->start(), qPrintable(pair->errorText()));
    QVERIFY(startFake(FakeBootLoader::Behaviour()));
    QCOMPARE(adapter.bootConnect(comNum, path), 0);
    QCOMPARE(adapter.writeFirmware(comNum), 0);
    QByteArray received;
    for (const FakeBootLoader::Page &page : fake->pages())
        received += page.data;
    QCOMPARE(received.left(image.size()), image);
    QCOMPARE(received.size(), 2208);
}

void TestBootSequences::blankPagesOnlySkippedAtTheEnd()
{
    QVERIFY(startFake(FakeBootLoader::Behaviour()));
    // 40 blank pages in the middle, code after them, then a blank tail.
    QByteArray image = makeImage(240 * 60, "VX01", "315");
    image.replace(240 * 10, 240 * 40, QByteArray(240 * 40, '\xFF'));
    image.replace(240 * 55, 240 * 5, QByteArray(240 * 5, '\xFF'));
    image[240 * 55 - 1] = 0x42;
    const QString path = writeFirmware("VX01_Blank_315.mfw", image);

    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, path), 0);
    QCOMPARE(adapter.writeFirmware(comNum), 0);
    const QVector<FakeBootLoader::Page> pages = fake->pages();
    QCOMPARE(pages.size(), 55);
    QByteArray written;
    for (const FakeBootLoader::Page &page : pages)
        written += page.data;
    QCOMPARE(written, image.left(240 * 55));
    QCOMPARE(fake->lengthFrameTotal(), qint64(240 * 55));
    QCOMPARE(adapter.progress(), 100.0f);
}

namespace {

// An image of pages of 240 bytes, with the pages named blanked to 0xFF.
QByteArray imageWithBlankPages(int pages, int firstBlank, int blankCount, int length = -1)
{
    QByteArray image = makeImage(length < 0 ? 240 * pages : length, "VX01", "315");
    image.replace(240 * firstBlank, 240 * blankCount, QByteArray(240 * blankCount, '\xFF'));
    return image.left(length < 0 ? 240 * pages : length);
}

QStringList debugLines;

void collectDebugLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

} // namespace

void TestBootSequences::pageLoop_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("pages");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("blankPages");
    // Pages of 240 bytes, the last one of 40 padded to 48 (an image must reach its
    // identification at byte 2080 to carry a version beginning with '3').
    QTest::newRow("last page of 40 bytes") << makeImage(2200, "VX01", "315") << 10 << qint64(2208) << 0;
    // A blank tail is sent like any page: the boot loader receives the whole image.
    QTest::newRow("3000 bytes, blank tail") << imageWithBlankPages(13, 10, 3, 3000) << 13 << qint64(3008) << 3;
    // The 30th blank page ends the write when nothing but 0xFF follows it.
    QTest::newRow("30 blank pages at the end") << imageWithBlankPages(40, 10, 30) << 40 << qint64(240 * 40) << 30;
    QTest::newRow("35 blank pages at the end") << imageWithBlankPages(45, 10, 35) << 40 << qint64(240 * 40) << 30;
    // Firmware after the 30th blank page is still written.
    QTest::newRow("30 blank pages in the middle") << imageWithBlankPages(50, 10, 30) << 50 << qint64(240 * 50) << 30;
}

void TestBootSequences::pageLoop()
{
    QFETCH(QByteArray, image);
    QFETCH(int, pages);
    QFETCH(qint64, length);
    QFETCH(int, blankPages);
    QVERIFY(startFake(FakeBootLoader::Behaviour()));
    const QString path = writeFirmware("VX01_Loop_315.mfw", image);

    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, path), 0);
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebugLines);
    const int result = adapter.writeFirmware(comNum);
    qInstallMessageHandler(previous);
    QCOMPARE(result, 0);
    const QVector<FakeBootLoader::Page> sent = fake->pages();
    QCOMPARE(sent.size(), pages);
    QByteArray written;
    for (const FakeBootLoader::Page &page : sent)
        written += page.data;
    QCOMPARE(written.left(image.size()), image.left(written.size()));
    QCOMPARE(fake->lengthFrameTotal(), length);
    QCOMPARE(debugLines.count(QStringLiteral("Is the FF Page")), blankPages);
    QCOMPARE(adapter.progress(), 100.0f);
}

// An image that ends at the start address of its kind would have the meter erased
// and then nothing written: it is refused where the file is loaded, before the port
// opens, on either connect path, and the write refuses it as well, also on a port
// that an earlier connect left open at 38400 for it.
void TestBootSequences::shortHighImageIsRefused()
{
    QVERIFY(startFake(FakeBootLoader::Behaviour()));
    QByteArray image = makeImage(0x3000, "CD34", "615");
    const QString path = writeFirmware("CD34_Main_615.mfw", image);

    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, path), 1);
    QVERIFY(adapter.fileRefused());
    QCOMPARE(adapter.enterBootMode(comNum, path), 1);
    QVERIFY(adapter.fileRefused());
    QVERIFY(fake->frames().isEmpty());

    // The next load of a file with pages to write is taken again.
    const QString good = writeFirmware("VX01_Main_315.mfw", makeImage(3000, "VX01", "315"));
    QCOMPARE(adapter.bootConnect(comNum, good), 0);
    QVERIFY(!adapter.fileRefused());
    QVERIFY(adapter.isPortOpen(comNum));
    const int framesAtConnect = fake->frames().size();

    // The refused file is loaded on the connected port, which stays open: the write
    // still sends the meter nothing, not even the erase.
    QCOMPARE(adapter.bootConnect(comNum, path), 1);
    QVERIFY(adapter.fileRefused());
    QVERIFY(adapter.isPortOpen(comNum));
    QCOMPARE(adapter.writeFirmware(comNum), 1);
    QCOMPARE(fake->count(0x02), 0);
    QCOMPARE(fake->frames().size(), framesAtConnect);
    QCOMPARE(fake->lengthFrameTotal(), qint64(-1));
    QVERIFY(!adapter.isPortOpen(comNum));
}

QTEST_GUILESS_MAIN(TestBootSequences)
#include "tst_bootsequences.moc"
