/*
 * Starts a simulated meter for each data row, connects to it, opens a window on it and compares
 * the requests the meter received with a list built from the window's own page organizer. The
 * request log is emptied between opening and initialising the window, so that its start belongs to
 * the initialisation. The rows differ in family, firmware and transport, and share one work folder
 * that is activated before the first of them.
 */
#include "comm/RequestWorker.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "pages/CommonOrganizer.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "window/ViewWindow.h"

#include <QtTest>

#include <memory>

// A VantrelX and a VantrelM meter window in the firmware states the patches change, over Modbus
// TCP and RTU: the window comes up on "Real-Time Metering" after reading its model's
// initial pages, each with exactly its read blocks, in their order.
class TestMeterWindowFamilies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initialPagesRead_data();
    void initialPagesRead();

private:
    std::unique_ptr<TestWorkFolder> folder;
};

void TestMeterWindowFamilies::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
}

void TestMeterWindowFamilies::initialPagesRead_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("rtu");
    QTest::newRow("VantrelX 6.15 tcp") << 0 << QStringLiteral("6.15") << false;
    QTest::newRow("VantrelX 6.15 rtu") << 0 << QStringLiteral("6.15") << true;
    QTest::newRow("VantrelM 6.13 tcp") << 1 << QStringLiteral("6.13") << false;
    QTest::newRow("VantrelM 6.15 tcp") << 1 << QStringLiteral("6.15") << false;
    QTest::newRow("VantrelM 6.15 rtu") << 1 << QStringLiteral("6.15") << true;
}

void TestMeterWindowFamilies::initialPagesRead()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    QFETCH(bool, rtu);
    MeterWindowFixture::Options o;
    o.family = family;
    o.firmware = firmware;
    o.rtu = rtu;
    MeterWindowFixture fixture(*folder, o);
    QVERIFY2(fixture.startMeter() && fixture.connectMeter() && fixture.openWindow(), qPrintable(fixture.errorText()));
    // The key is the port name over RTU and the IP address over TCP; the registry lookup below
    // depends on it.
    QCOMPARE(fixture.key(), rtu ? QStringLiteral("Com7") : QStringLiteral("127.0.0.1"));
    QVERIFY(fixture.sim()->clearRequests());
    QVERIFY2(fixture.initializeWindow(), qPrintable(fixture.errorText()));

    ViewWindow *window = fixture.window();
    QCOMPARE(window->currentPageName(), QStringLiteral("Real-Time Metering"));
    const Meter *meter = MeterRegistry::instance()->meter(fixture.key());
    QVERIFY(meter);
    QVector<QString> pages = window->pageOrganizer()->getInitialPageList(meter->modelInfo());
    // With an empty list the order check would cover the shown page alone.
    QVERIFY(!pages.isEmpty());
    // The shown page goes last, as its blocks are expected after those of the initial pages.
    pages << QStringLiteral("Real-Time Metering");
    QVector<SimRequest> expected;
    for (const QString &page : pages)
        expected += blockRequests(window->pageOrganizer()->getPageInfo(page).readBlocks);
    // More requests may have arrived by now, so the wait takes >= and the comparison looks only at
    // the first expected.size() of them.
    QVERIFY(waitUntil([&]() { return fixture.sim()->requests().size() >= expected.size(); }, 10000));
    QCOMPARE(fixture.sim()->requests().mid(0, expected.size()), expected);
    QVERIFY(fixture.reports().contains(MeterWindowFixture::report(ViewRead)));
}

QTEST_MAIN(TestMeterWindowFamilies)
#include "tst_meterwindow_families.moc"
