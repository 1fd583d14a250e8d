#include "meter/Meter.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestMeter : public QObject
{
    Q_OBJECT

private slots:
    void newMeterIsUnidentified();
    void updateValuesKeepsLaterPair();
    void valueCacheHoldsAnyId();
    void copyOutFromStart_data();
    void copyOutFromStart();
    void clearEmptiesEachBuffer();
    void concurrentAppendAndPollReturnsEveryRecordOnce();
    void closeConnectionClosesOnce();
    void registerDefinitionByNameOfUnknownKeyAddsZeroEntry();
    void automaticModelLoadsNothing();
};

namespace {

LogRecord record(int number)
{
    LogRecord r;
    r.recordNumber = number;
    r.fieldValues = {{1, number}, {2, QString::number(number)}, {3, number * 0.5f}};
    return r;
}

} // namespace

void TestMeter::newMeterIsUnidentified()
{
    Meter meter;
    QCOMPARE(meter.model(), 3);
    QVERIFY(meter.serialNumber().isEmpty());
    QVERIFY(meter.firmwareVersion().isEmpty());
    QCOMPARE(meter.modelInfo(), ModelInfo());
    QVERIFY(meter.modelInfo().displayName.isEmpty());
    QVERIFY(meter.connection().context == nullptr);
    QVERIFY(!meter.connection().connected);
    QVERIFY(meter.connection().ipAddress.isEmpty());
    QCOMPARE(meter.connection().comNumber, 0);
    QCOMPARE(meter.setting(), IniSetting());
    QVERIFY(meter.values().isEmpty());
    QVERIFY(meter.registerMap().isEmpty());
    QVERIFY(meter.dataLogRecordsFrom(0).isEmpty());
    QVERIFY(meter.eventRecordsFrom(0).isEmpty());
    QVERIFY(meter.dualRecordsFrom(0).isEmpty());
}

void TestMeter::updateValuesKeepsLaterPair()
{
    Meter meter;
    meter.setValue(7, 1);
    meter.updateValues({{5, QStringLiteral("a")}, {7, 2}, {5, QStringLiteral("b")}});
    const QMap<int, QVariant> values = meter.values();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.value(5).toString(), QStringLiteral("b"));
    QCOMPARE(values.value(7).toInt(), 2);
}

// Ids far apart, negative and beyond any family's keys are held alike, and come out
// in id order.
void TestMeter::valueCacheHoldsAnyId()
{
    Meter meter;
    const QList<int> ids{-5, 0, 3, 4033, 70000, -1};
    for (int id : ids)
        meter.setValue(id, id * 2);
    meter.setValue(3, QStringLiteral("three"));
    QCOMPARE(meter.values().keys(), (QList<int>{-5, -1, 0, 3, 4033, 70000}));
    QCOMPARE(meter.values().value(3), QVariant(QStringLiteral("three")));
    QCOMPARE(meter.values().value(70000), QVariant(140000));
    const QVector<ModbusValuePair> some = meter.valuesOf({4033, 12, -5});
    QCOMPARE(some, (QVector<ModbusValuePair>{{4033, 8066}, {12, QVariant()}, {-5, -10}}));

    // A value that is itself empty is still held.
    ValueCache cache;
    cache.insert(9, QVariant());
    cache.insert(-2, 1);
    QVERIFY(cache.contains(9) && cache.contains(-2) && !cache.contains(8));
    QCOMPARE(cache.size(), 2);
    cache.remove(9);
    cache.remove(9);
    cache.remove(-2);
    cache.remove(123456);
    QVERIFY(cache.isEmpty());
    cache.assign({{1, 1}, {100000, 2}});
    QCOMPARE(cache.toMap(), (QMap<int, QVariant>{{1, 1}, {100000, 2}}));
}

void TestMeter::copyOutFromStart_data()
{
    QTest::addColumn<int>("buffer"); // 0 data log, 1 event log, 2 dual source
    QTest::addColumn<int>("start");
    QTest::addColumn<QVector<int>>("expected");
    for (int buffer = 0; buffer < 3; ++buffer) {
        const QByteArray b = QByteArray::number(buffer);
        QTest::newRow("all " + b) << buffer << 0 << QVector<int>{10, 11, 12};
        QTest::newRow("tail " + b) << buffer << 2 << QVector<int>{12};
        QTest::newRow("at end " + b) << buffer << 3 << QVector<int>{};
        QTest::newRow("past end " + b) << buffer << 9 << QVector<int>{};
    }
}

void TestMeter::copyOutFromStart()
{
    QFETCH(int, buffer);
    QFETCH(int, start);
    QFETCH(QVector<int>, expected);
    Meter meter;
    for (int n = 10; n < 13; ++n) {
        if (buffer == 0)
            meter.appendDataLogRecord(record(n));
        else if (buffer == 1)
            meter.appendEventRecord(record(n));
        else
            meter.appendDualRecord(record(n));
    }
    const QVector<LogRecord> got = buffer == 0 ? meter.dataLogRecordsFrom(start)
        : buffer == 1                          ? meter.eventRecordsFrom(start)
                                               : meter.dualRecordsFrom(start);
    QVector<int> numbers;
    for (const LogRecord &r : got) {
        numbers.append(r.recordNumber);
        QCOMPARE(r.fieldValues, record(r.recordNumber).fieldValues);
    }
    QCOMPARE(numbers, expected);
    // The other two buffers stay empty.
    QCOMPARE(meter.dataLogRecordsFrom(0).size() + meter.eventRecordsFrom(0).size() + meter.dualRecordsFrom(0).size(),
             3);
}

void TestMeter::clearEmptiesEachBuffer()
{
    Meter meter;
    meter.appendDataLogRecord(record(1));
    meter.appendEventRecord(record(2));
    meter.appendDualRecord(record(3));
    const QVector<LogRecord> held = meter.dataLogRecordsFrom(0);
    meter.clearDataLogRecords();
    QVERIFY(meter.dataLogRecordsFrom(0).isEmpty());
    QCOMPARE(held.size(), 1); // a copy taken before stays whole
    QCOMPARE(meter.eventRecordsFrom(0).size(), 1);
    meter.clearEventRecords();
    meter.clearDualRecords();
    QVERIFY(meter.eventRecordsFrom(0).isEmpty());
    QVERIFY(meter.dualRecordsFrom(0).isEmpty());
}

void TestMeter::concurrentAppendAndPollReturnsEveryRecordOnce()
{
    Meter meter;
    const int total = 3000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int n = 0; n < total; ++n) {
            meter.appendDataLogRecord(record(n));
            meter.setValue(n % 17, n);
        }
        done = true;
    });
    QVector<int> seen;
    while (true) {
        const bool finished = done;
        for (const LogRecord &r : meter.dataLogRecordsFrom(seen.size())) {
            QCOMPARE(r.fieldValues.size(), 3); // never a partly written record
            QCOMPARE(r.fieldValues.at(0).second.toInt(), r.recordNumber);
            seen.append(r.recordNumber);
        }
        (void)meter.values();
        if (finished && seen.size() == total)
            break;
        QVERIFY(seen.size() <= total);
    }
    writer.join();
    for (int n = 0; n < total; ++n)
        QCOMPARE(seen.at(n), n);
}

void TestMeter::closeConnectionClosesOnce()
{
    Meter meter;
    QCOMPARE(meter.closeConnection(), 0); // never connected: nothing happens

    ModbusConnection connection;
    connection.context = modbus_new_tcp("127.0.0.1", 1502);
    QVERIFY(connection.context);
    connection.connected = true;
    connection.ipAddress = QStringLiteral("127.0.0.1");
    meter.setConnection(connection);

    // Freed once: a second free would be reported by the address sanitizer.
    QCOMPARE(meter.closeConnection(), 0);
    QVERIFY(meter.connection().context == nullptr);
    QVERIFY(!meter.connection().connected);
    QCOMPARE(meter.connection().ipAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(meter.closeConnection(), 0);
    QVERIFY(meter.connection().context == nullptr);
}

void TestMeter::registerDefinitionByNameOfUnknownKeyAddsZeroEntry()
{
    Meter meter;
    meter.setModel(2);
    meter.loadBaseRegisterMap();
    const int before = meter.registerMap().size();

    const RegisterDefinition serial = meter.registerDefinitionByName(QStringLiteral("SERIAL_NUMBER"));
    QCOMPARE(serial, (RegisterDefinition{0xF040, 16, 3, 0, 0}));
    QCOMPARE(meter.registerMap().size(), before);

    QCOMPARE(meter.registerDefinitionByName(QStringLiteral("NO_SUCH_KEY")), RegisterDefinition());
    QVERIFY(meter.registerMap().contains(-1));
    QCOMPARE(meter.registerMap().value(-1), RegisterDefinition());

    // MODEL_NAME has no register on this family: by name it gets a zero entry.
    QVERIFY(!meter.registerMap().contains(OvriDCEVModbusDefs::MODEL_NAME));
    QCOMPARE(meter.registerDefinitionByName(QStringLiteral("MODEL_NAME")), RegisterDefinition());
    QVERIFY(meter.registerMap().contains(OvriDCEVModbusDefs::MODEL_NAME));

    // By id, an absent register adds nothing.
    QCOMPARE(meter.registerDefinition(99999), RegisterDefinition());
    QVERIFY(!meter.registerMap().contains(99999));
}

void TestMeter::automaticModelLoadsNothing()
{
    Meter meter;
    meter.loadBaseRegisterMap();
    meter.loadRegisterMap();
    QVERIFY(meter.registerMap().isEmpty());
    QVERIFY(meter.values().isEmpty());
    QCOMPARE(meter.registerDefinitionByName(QStringLiteral("SERIAL_NUMBER")), RegisterDefinition());
    QVERIFY(meter.registerMap().isEmpty());
}

QTEST_GUILESS_MAIN(TestMeter)
#include "tst_meter.moc"
