// Identification of a VantrelM meter over Modbus TCP against the simulated meter: the
// firmware check and the register map the meter ends up with.

#include "comm/ModbusAdapter.h"
#include "meter/Meter.h"
#include "support/SimulatedMeter.h"

#include <QtTest>

// Each row runs a whole connection: a simulated meter is started, a Meter with the base map
// connects to it, and then both the meter's state and the requests the simulator received are
// compared.
class TestVantrelMIdentify : public QObject
{
    Q_OBJECT

private slots:
    void identifyOverTcp_data();
    void identifyOverTcp();
};

void TestVantrelMIdentify::identifyOverTcp_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("mapSize");
    QTest::addColumn<int>("maxValueAddress"); // V1_MAX_VALUE
    // The map size is 3880 even for the refused meter, because the base map is loaded before
    // connecting and a refusal leaves it as it was.
    QTest::newRow("6.12 refused") << "6.12" << false << 3880 << 0x4136;
    QTest::newRow("6.13 base map") << "6.13" << true << 3880 << 0x4136;
    // Connecting applies the patches: 4034 - 3880 = 154 entries more, and V1_MAX_VALUE moves from
    // 0x4136 to 0x5000.
    QTest::newRow("6.15 with 6.15") << "6.15" << true << 4034 << 0x5000;
}

void TestVantrelMIdentify::identifyOverTcp()
{
    QFETCH(QString, firmware);
    QFETCH(bool, accepted);
    QFETCH(int, mapSize);
    QFETCH(int, maxValueAddress);

    SimulatedMeter::Options options;
    options.family = 1;
    options.firmware = firmware;
    options.serial = QStringLiteral("VM00042");
    SimulatedMeter sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));

    Meter meter;
    meter.setModel(1);
    // Must come before connectTcp, which takes the addresses of the identity registers from this
    // map.
    meter.loadBaseRegisterMap();
    ModbusAdapter adapter;
    ModbusCommonSetting common;
    common.timeout = 1000;
    ModbusTCPSetting tcp;
    tcp.ipAddress = QStringLiteral("127.0.0.1");
    tcp.unitId = 1;
    // The port is taken from the running simulator, so start() has to come first.
    tcp.portNum = sim.tcpPort();

    const int result = adapter.connectTcp(&meter, common, tcp);
    QCOMPARE(result == 0, accepted);
    QCOMPARE(meter.registerMap().size(), mapSize);
    QCOMPARE(meter.registerDefinition(3614).address, maxValueAddress);
    if (accepted) {
        QCOMPARE(meter.firmwareVersion(), firmware);
        QCOMPARE(meter.serialNumber(), QStringLiteral("VM00042"));
        QCOMPARE(meter.values().size(), mapSize);
        ModbusAdapter::closeMeterConnection(&meter);
    } else {
        QVERIFY(meter.firmwareVersion().isEmpty());
        QCOMPARE(meter.registerDefinition(3720), RegisterDefinition());
    }
    // The identity registers were read at their map addresses, in connect order.
    QVector<SimRequest> reads;
    for (const SimRequest &r : sim.requests())
        if (r.functionCode == 3)
            reads.append(r);
    // Guards the indexing below, which would go out of range with fewer than two reads.
    QVERIFY(reads.size() >= 2);
    QCOMPARE(reads[0].address, 0xF000);
    QCOMPARE(reads[0].count, 2);
    QCOMPARE(reads[1].address, 0xF004);
    QCOMPARE(reads[1].count, 2);
    if (accepted) {
        QCOMPARE(reads.size(), 3);
        QCOMPARE(reads[2].address, 0xF040);
        QCOMPARE(reads[2].count, 16);
    } else {
        // A refused meter is left after the firmware read at 0xF004; its serial number is not
        // requested.
        QCOMPARE(reads.size(), 2);
    }
}

QTEST_GUILESS_MAIN(TestVantrelMIdentify)
#include "tst_vantrelmidentify.moc"
