#include "support/FakeBootLoader.h"
#include "support/FirmwareTestKit.h"
#include "firmware/BootTiming.h"
#include "firmware/ComAdapter.h"
#include "platform/ComPortClaims.h"
#include "support/PtyPair.h"
#include "support/TestWorkFolder.h"

#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

constexpr int comNum = 7;
constexpr int pageBytes = 240;
constexpr int pageCount = 12;

} // namespace

// A serial adapter unplugged while a firmware write runs on it, and plugged back: the
// write fails, and the port is free again for the next connect.
class TestPortRelease : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void portFreeAfterItsCableWentMidWrite();

private:
    FakeBootLoader *startFake(const FakeBootLoader::Behaviour &behaviour);

    std::unique_ptr<TestWorkFolder> work;
    std::unique_ptr<PtyPair> pair;
    std::unique_ptr<FakeBootLoader> fake;
    FirmwareSecrets secrets;
    QByteArray image;
    QString firmwarePath;
};

void TestPortRelease::init()
{
    setBootTiming(quickBootTiming());
    secrets = FirmwareSecrets::random();
    work = std::make_unique<TestWorkFolder>();
    QVERIFY(work->activate());
    image = makeImage(pageBytes * pageCount, "VX01", "315");
    firmwarePath = writeFirmwareSetup(work->filePath(QString()), secrets, image);
    QVERIFY(!firmwarePath.isEmpty());
    pair = std::make_unique<PtyPair>(work->portsFolder(), comNum);
    QVERIFY2(pair->start(), qPrintable(pair->errorText()));
}

void TestPortRelease::cleanup()
{
    fake.reset();
    pair.reset();
    work.reset();
}

FakeBootLoader *TestPortRelease::startFake(const FakeBootLoader::Behaviour &behaviour)
{
    fake = std::make_unique<FakeBootLoader>(pair->meterDevice(), behaviour);
    return fake->start() ? fake.get() : nullptr;
}

void TestPortRelease::portFreeAfterItsCableWentMidWrite()
{
    const QString deviceBefore = QFileInfo(pair->programDevice()).canonicalFilePath();
    QVERIFY(!deviceBefore.isEmpty());
    QVERIFY(startFake(FakeBootLoader::Behaviour()));
    // The cable goes while the boot loader takes the third page: socat ends at once, as
    // an adapter pulled out, and both ends of the pair vanish.
    PtyPair *cable = pair.get();
    std::atomic<int> dataFrames{0};
    fake->setDataFrameHook([&] {
        if (++dataFrames == 3)
            cable->unplug();
    });

    {
        ComAdapter adapter;
        QCOMPARE(adapter.bootConnect(comNum, firmwarePath), 0);
        QVERIFY(ComPortClaims::isClaimed(pair->programDevice()));
        QCOMPARE(adapter.writeFirmware(comNum), 1);
        QVERIFY(dataFrames.load() >= 3);
        adapter.closePort(comNum); // as the worker closes a port whose write failed
        QVERIFY(!adapter.isPortOpen(comNum));
    }
    fake.reset();

    // The adapter plugged back under the same link; the system often hands it the same
    // device as before, which is the case that stayed claimed.
    pair->stop();
    QVERIFY2(pair->start(), qPrintable(pair->errorText()));
    const QString deviceAfter = QFileInfo(pair->programDevice()).canonicalFilePath();
    if (deviceAfter == deviceBefore)
        qInfo("the adapter came back as the same device, %s", qPrintable(deviceAfter));
    QVERIFY(!ComPortClaims::isClaimed(deviceBefore));
    QVERIFY(!ComPortClaims::isClaimed(pair->programDevice()));

    QVERIFY(startFake(FakeBootLoader::Behaviour()));
    ComAdapter adapter;
    QCOMPARE(adapter.bootConnect(comNum, firmwarePath), 0);
    QCOMPARE(adapter.writeFirmware(comNum), 0);
    const QVector<FakeBootLoader::Page> pages = fake->pages();
    QCOMPARE(pages.size(), pageCount);
    QByteArray written;
    for (const FakeBootLoader::Page &page : pages)
        written += page.data;
    QCOMPARE(written, image);
    adapter.closePort(comNum);
    QVERIFY(!ComPortClaims::isClaimed(pair->programDevice()));
}

QTEST_GUILESS_MAIN(TestPortRelease)
#include "tst_portrelease.moc"
