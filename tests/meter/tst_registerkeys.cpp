#include "config/AppSetting.h"
#include "meter/RegisterKeys.h"

#include <QtTest>

#include <QMetaEnum>

#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"

class TestRegisterKeys : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void ids_data();
    void ids();
    void familiesZeroAndOneShareIds();
    void idsAsTheEnumerationGivesThem();
    void namesAsTheEnumerationGivesThem();
};

void TestRegisterKeys::names_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("0/0") << 0 << 0 << "VESKOR_SERIAL_NUMBER";
    QTest::newRow("2/0") << 2 << 0 << "SERIAL_NUMBER";
    QTest::newRow("2/9") << 2 << 9 << "MODEL_NAME";
    QTest::newRow("2/10") << 2 << 10 << "MODEL_INITIAL";
    QTest::newRow("2/11") << 2 << 11 << "PASSWORD";
    QTest::newRow("2/682") << 2 << 682 << "RF_I2_MIN_TIME";
    QTest::newRow("2/683") << 2 << 683 << "";
    QTest::newRow("0/-1") << 0 << -1 << "";
    QTest::newRow("1/-1") << 1 << -1 << "";
    QTest::newRow("2/-1") << 2 << -1 << "";
    QTest::newRow("0/4034") << 0 << 4034 << "";
    QTest::newRow("3/0") << 3 << 0 << "Not Exist";
    QTest::newRow("3/5") << 3 << 5 << "Not Exist";
    QTest::newRow("-1/0") << -1 << 0 << "Not Exist";
}

void TestRegisterKeys::names()
{
    QFETCH(int, model);
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(AppSetting::instance()->registerName(model, id), name);
}

void TestRegisterKeys::ids_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("2 MODEL_NAME") << 2 << "MODEL_NAME" << 9;
    QTest::newRow("2 RF_I2_MIN_TIME") << 2 << "RF_I2_MIN_TIME" << 682;
    QTest::newRow("2 lower case") << 2 << "serial_number" << -1;
    QTest::newRow("2 empty") << 2 << "" << -1;
    QTest::newRow("2 with blank") << 2 << "SERIAL_NUMBER " << -1;
    QTest::newRow("2 class scope") << 2 << "OvriDCEVModbusDefs::PASSWORD" << 11;
    QTest::newRow("0 empty") << 0 << "" << -1;
    QTest::newRow("1 empty") << 1 << "" << -1;
    QTest::newRow("0 first") << 0 << "VESKOR_SERIAL_NUMBER" << 0;
    QTest::newRow("0 unknown") << 0 << "NO_SUCH_KEY" << -1;
    QTest::newRow("3 any") << 3 << "SERIAL_NUMBER" << 0;
    QTest::newRow("3 empty") << 3 << "" << 0;
}

void TestRegisterKeys::ids()
{
    QFETCH(int, model);
    QFETCH(QString, name);
    QFETCH(int, id);
    QCOMPARE(AppSetting::instance()->registerId(model, name), id);
}

void TestRegisterKeys::familiesZeroAndOneShareIds()
{
    // Each family converts through its own enumeration, both ways, for every key.
    const QMetaEnum x = QMetaEnum::fromType<VantrelXV3ModbusDefs::VantrelXV3Modbus>();
    const QMetaEnum m = QMetaEnum::fromType<VantrelMV4ModbusDefs::VantrelMV4Modbus>();
    QCOMPARE(RegisterKeys::keyCount(0), x.keyCount());
    QCOMPARE(RegisterKeys::keyCount(1), m.keyCount());
    for (int i = 0; i < x.keyCount(); ++i) {
        const QString key = QString::fromLatin1(x.key(i));
        QCOMPARE(RegisterKeys::id(0, key), x.value(i));
        QCOMPARE(RegisterKeys::name(0, x.value(i)), key);
    }
    for (int i = 0; i < m.keyCount(); ++i) {
        const QString key = QString::fromLatin1(m.key(i));
        QCOMPARE(RegisterKeys::id(1, key), m.value(i));
        QCOMPARE(RegisterKeys::name(1, m.value(i)), key);
        // The two families share their keys and ids.
        QCOMPARE(RegisterKeys::id(0, key), m.value(i));
    }
    QCOMPARE(RegisterKeys::keyCount(2), 683);
    QCOMPARE(RegisterKeys::keyCount(3), 0);
}

void TestRegisterKeys::idsAsTheEnumerationGivesThem()
{
    // Names as a Parse file may spell them, well or badly: the answer is the enumeration's own.
    const QMetaEnum e = QMetaEnum::fromType<VantrelXV3ModbusDefs::VantrelXV3Modbus>();
    const QByteArray first(e.key(0));
    const QByteArray last(e.key(e.keyCount() - 1));
    const QByteArray scope(e.scope());
    for (const QByteArray &name :
         {first, last, scope + "::" + last, "::" + last, "Other::" + last, scope + "::Other::" + last, ":" + last,
          last + " ", last.toLower(), scope, QByteArray("::"), QByteArray("NO_SUCH_KEY"), QByteArray("\xc3\xa9")}) {
        bool ok = false;
        const int expected = e.keyToValue(name.constData(), &ok);
        QCOMPARE(RegisterKeys::id(0, QString::fromUtf8(name)), ok ? expected : -1);
    }
}

void TestRegisterKeys::namesAsTheEnumerationGivesThem()
{
    // Every id of each family and numbers outside: the name the enumeration gives, "" for none.
    const QVector<QPair<int, QMetaEnum>> families = {{0, QMetaEnum::fromType<VantrelXV3ModbusDefs::VantrelXV3Modbus>()},
                                                     {1, QMetaEnum::fromType<VantrelMV4ModbusDefs::VantrelMV4Modbus>()},
                                                     {2, QMetaEnum::fromType<OvriDCEVModbusDefs::OvriDCEVModbus>()}};
    for (const auto &family : families) {
        const QMetaEnum &e = family.second;
        for (int id = -2; id < e.keyCount() + 2; ++id)
            QCOMPARE(RegisterKeys::name(family.first, id), QString::fromLatin1(e.valueToKey(id)));
        QCOMPARE(RegisterKeys::name(family.first, 1 << 30), QString());
    }
}

QTEST_GUILESS_MAIN(TestRegisterKeys)
#include "tst_registerkeys.moc"
