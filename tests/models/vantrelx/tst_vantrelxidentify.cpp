// Identification of a VantrelX meter over Modbus TCP against the simulated meter: the
// firmware check and the register map the meter ends up with.

#include "comm/ModbusAdapter.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "pages/PageReadInfo.h"
#include "support/SimulatedMeter.h"

#include <QtTest>

class TestVantrelXIdentify : public QObject
{
    Q_OBJECT

private slots:
    void identifyOverTcp_data();
    void identifyOverTcp();
    void sharedRegistersDecodeAlike();
};

void TestVantrelXIdentify::identifyOverTcp_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("mapSize");
    QTest::addColumn<int>("maxValueAddress"); // V1_MAX_VALUE
    QTest::newRow("6.05 refused") << "6.05" << false << 3443 << 0x4136;
    QTest::newRow("6.06 base map") << "6.06" << true << 3443 << 0x4136;
    QTest::newRow("6.13 with 6.08 and 6.13") << "6.13" << true << 3880 << 0x4136;
    QTest::newRow("6.15 full map") << "6.15" << true << 4034 << 0x5000;
}

void TestVantrelXIdentify::identifyOverTcp()
{
    QFETCH(QString, firmware);
    QFETCH(bool, accepted);
    QFETCH(int, mapSize);
    QFETCH(int, maxValueAddress);

    SimulatedMeter::Options options;
    options.family = 0;
    options.firmware = firmware;
    options.serial = QStringLiteral("VX00042");
    SimulatedMeter sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));

    Meter meter;
    meter.setModel(0);
    meter.loadBaseRegisterMap();
    ModbusAdapter adapter;
    ModbusCommonSetting common;
    common.timeout = 1000;
    ModbusTCPSetting tcp;
    tcp.ipAddress = QStringLiteral("127.0.0.1");
    tcp.unitId = 1;
    tcp.portNum = sim.tcpPort();

    const int result = adapter.connectTcp(&meter, common, tcp);
    QCOMPARE(result == 0, accepted);
    QCOMPARE(meter.registerMap().size(), mapSize);
    QCOMPARE(meter.registerDefinition(3614).address, maxValueAddress);
    if (accepted) {
        QCOMPARE(meter.firmwareVersion(), firmware);
        QCOMPARE(meter.serialNumber(), QStringLiteral("VX00042"));
        QCOMPARE(meter.values().size(), mapSize);
        ModbusAdapter::closeMeterConnection(&meter);
    } else {
        QVERIFY(meter.firmwareVersion().isEmpty());
        QCOMPARE(meter.registerDefinition(68), RegisterDefinition());
    }
    // The identity registers were read at their map addresses, in connect order.
    QVector<SimRequest> reads;
    for (const SimRequest &r : sim.requests())
        if (r.functionCode == 3)
            reads.append(r);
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
        QCOMPARE(reads.size(), 2);
    }
}

// Keys that name one register, overlapping version keys and the clock's two forms, read
// from the simulated meter through the map's definitions.
void TestVantrelXIdentify::sharedRegistersDecodeAlike()
{
    SimulatedMeter::Options options;
    options.family = 0;
    options.firmware = QStringLiteral("6.15");
    options.serial = QStringLiteral("VX00042");
    SimulatedMeter sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorText()));
    // Release date "240315", IO11 versions "100201", the clock, the module status bits, coil 0.
    QVERIFY(sim.setRegisters(0xF006, {0x3234, 0x3033, 0x3135}));
    QVERIFY(sim.setRegisters(0xF00A, {0x3130, 0x3032, 0x3031}));
    QVERIFY(sim.setRegisters(0x1036, {0x0005}));
    QVERIFY(sim.setRegisters(0x103F, {2, 2024, 3, 15, 10, 20, 30}));
    QVERIFY(sim.setCoils(0x0000, {true}));

    Meter meter;
    meter.setModel(0);
    meter.loadBaseRegisterMap();
    ModbusAdapter adapter;
    ModbusCommonSetting common;
    common.timeout = 1000;
    ModbusTCPSetting tcp;
    tcp.ipAddress = QStringLiteral("127.0.0.1");
    tcp.unitId = 1;
    tcp.portNum = sim.tcpPort();
    QCOMPARE(adapter.connectTcp(&meter, common, tcp), 0);

    auto id = [](const char *key) { return RegisterKeys::id(0, QString::fromLatin1(key)); };
    const QVector<int> ids = {id("SERIAL_NUMBER"),    id("VESKOR_SERIAL_NUMBER"), id("RELEASE_DATE"),
                              id("IO11_HARDWARE"),    id("IO11_SOFTWARE"),        id("METER_TIME"),
                              id("METER_WRITE_TIME"), id("IO11_STATUS"),          id("IO32_STATUS"),
                              id("IO11_RO1"),         id("IO11_RO1_CONTROL")};
    const QVector<PageReadInfo> blocks = {{0xF000, 0x60, 3}, {0x1036, 16, 3}, {0x0000, 8, 1}};
    QCOMPARE(adapter.readPage(&meter, blocks, ids), 0);
    const QMap<int, QVariant> values = meter.values();
    QCOMPARE(values.value(id("SERIAL_NUMBER")).toString(), QStringLiteral("VX00042"));
    QCOMPARE(values.value(id("VESKOR_SERIAL_NUMBER")).toString(), QStringLiteral("VX00042"));
    QCOMPARE(values.value(id("RELEASE_DATE")).toString(), QStringLiteral("2024-03-15"));
    QCOMPARE(values.value(id("IO11_HARDWARE")).toString(), QStringLiteral("1.00"));
    QCOMPARE(values.value(id("IO11_SOFTWARE")).toString(), QStringLiteral("2.01"));
    QCOMPARE(values.value(id("METER_TIME")).toString(), QStringLiteral("2024-03-15 10:20:30, Tuesday"));
    QCOMPARE(values.value(id("METER_WRITE_TIME")).toString(), QStringLiteral("000207E80003000F000A0014001E"));
    QCOMPARE(values.value(id("IO11_STATUS")).toString(), QStringLiteral("0000000000000101"));
    QCOMPARE(values.value(id("IO32_STATUS")).toString(), QStringLiteral("0000000000000101"));
    QCOMPARE(values.value(id("IO11_RO1")).toInt(), 1);
    QCOMPARE(values.value(id("IO11_RO1_CONTROL")).toInt(), 1);
    ModbusAdapter::closeMeterConnection(&meter);
}

QTEST_GUILESS_MAIN(TestVantrelXIdentify)
#include "tst_vantrelxidentify.moc"
