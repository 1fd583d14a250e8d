#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/SortString.h"

#include <QtTest>

#include <algorithm>
#include <random>

class TestDeviceKeys : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void mixedMapIsStrictWeakOrder();
    void registryLookups();
};

void TestDeviceKeys::order_data()
{
    QTest::addColumn<QStringList>("keys"); // in the expected order
    QTest::newRow("com numbers descend") << QStringList{"Com12", "Com7"};
    QTest::newRow("com with slave") << QStringList{"Com22Slave1", "Com19Slave1", "Com12Slave1", "Com7Slave1"};
    QTest::newRow("slaves descend") << QStringList{"Com19Slave3", "Com19Slave2", "Com19Slave1"};
    QTest::newRow("missing slave counts 0") << QStringList{"Com7Slave1", "Com7"};
    QTest::newRow("ipv4 last part ascends") << QStringList{"192.168.1.7", "10.0.0.100"};
    QTest::newRow("ipv4 same last part distinct") << QStringList{"10.0.0.5", "192.168.1.5", "192.168.2.5"};
    QTest::newRow("com keys before network keys") << QStringList{"Com3", "Com1Slave2", "10.0.0.1", "192.168.0.200"};
}

void TestDeviceKeys::order()
{
    QFETCH(QStringList, keys);
    QVERIFY(QMetaType::type("SortString") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QVector<SortString>") != QMetaType::UnknownType);
    QMap<SortString, int> map;
    // Insert in reverse to show the order comes from the keys.
    for (int i = keys.size() - 1; i >= 0; --i)
        map.insert(SortString(keys.at(i)), i);
    QCOMPARE(map.size(), keys.size());
    QStringList got;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        got.append(it.key());
    QCOMPARE(got, keys);
}

void TestDeviceKeys::mixedMapIsStrictWeakOrder()
{
    QStringList keys = {"Com1",        "Com7",        "Com12",         "Com7Slave1",  "Com7Slave2",
                        "Com19Slave3", "192.168.1.7", "192.168.1.100", "10.0.0.7",    "10.0.0.1",
                        "Com",         "Comx",        "host",          "172.16.0.007"};
    std::mt19937 random(42);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(keys.begin(), keys.end(), random);
        QMap<SortString, int> map;
        for (const QString &k : keys)
            map.insert(SortString(k), 0);
        QCOMPARE(map.size(), keys.size());
        for (const QString &k : keys)
            QVERIFY2(map.contains(SortString(k)), qPrintable(k));
        // Every "Com" key on the same side of every other key.
        bool seenOther = false;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it.key().startsWith(QLatin1String("Com")))
                QVERIFY2(!seenOther, qPrintable(it.key()));
            else
                seenOther = true;
        }
    }
    // Irreflexive, asymmetric and transitive over every triple.
    for (const QString &a : keys) {
        QVERIFY(!(SortString(a) < SortString(a)));
        for (const QString &b : keys) {
            if (a != b)
                QVERIFY((SortString(a) < SortString(b)) != (SortString(b) < SortString(a)));
            for (const QString &c : keys) {
                if (SortString(a) < SortString(b) && SortString(b) < SortString(c))
                    QVERIFY(SortString(a) < SortString(c));
            }
        }
    }
}

void TestDeviceKeys::registryLookups()
{
    MeterRegistry *registry = MeterRegistry::instance();
    QVERIFY(registry);
    QCOMPARE(registry->initialize(), 0);
    registry->clear();

    QVERIFY(registry->meter(SortString("Com3")) == nullptr);
    QCOMPARE(registry->keys(), QList<SortString>{SortString("Com3")});

    Meter first;
    Meter second;
    registry->insert(SortString("Com3"), &first);
    QCOMPARE(registry->meter(SortString("Com3")), &first);
    registry->insert(SortString("Com3"), &second);
    QCOMPARE(registry->meter(SortString("Com3")), &second);
    registry->insert(SortString("192.168.1.2"), &first);
    QCOMPARE(registry->keys().size(), 2);

    QCOMPARE(registry->remove(SortString("nothing")), 0);
    QCOMPARE(registry->remove(SortString("192.168.1.2")), 1);

    registry->clear();
    QVERIFY(registry->meter(SortString("Com3")) == nullptr);
    first.setSerialNumber(QStringLiteral("still here")); // the registry did not delete it
    QCOMPARE(first.serialNumber(), QStringLiteral("still here"));
    registry->clear();
}

QTEST_GUILESS_MAIN(TestDeviceKeys)
#include "tst_devicekeys.moc"
