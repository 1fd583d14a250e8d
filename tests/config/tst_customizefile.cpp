#include "WorkingFolder.h"

#include <QtTest>

#include <unistd.h>

class TestCustomizeFile : public QObject
{
    Q_OBJECT

private slots:
    void devicesOrderedByName();
    void valueRules_data();
    void valueRules();
    void badFiles_data();
    void badFiles();
    void readOnlyFileGivesNothing();
    void fileList();
    void sampleFileReads();
};

void TestCustomizeFile::devicesOrderedByName()
{
    WorkingFolder folder;
    folder.load();
    folder.writeFile("User/Customize/plant.json",
                     R"({"b": {"CommonSetting": {"MeterModel": 1}}, "a": {"ModbusRTUSetting": {"ComNum": 4}}})");
    const QMap<QString, IniSetting> devices = AppSetting::instance()->readCustomizeFile("plant.json");
    QCOMPARE(devices.keys(), (QStringList{"a", "b"}));
    QCOMPARE(devices.value("a").modbusRTUSetting.comNum, 4);
    QCOMPARE(devices.value("b").commonSetting.meterModel, 1);
    QCOMPARE(devices.value("b").customizeSetting, CustomizeSetting());
}

void TestCustomizeFile::valueRules_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("meterModel");
    QTest::addColumn<int>("portNum");
    QTest::addColumn<QString>("ipAddress");
    QTest::newRow("string digit") << QByteArray(R"({"CommonSetting": {"MeterModel": "1"}})") << 0 << 0 << "";
    QTest::newRow("2.0") << QByteArray(R"({"CommonSetting": {"MeterModel": 2.0}})") << 2 << 0 << "";
    QTest::newRow("1.5") << QByteArray(R"({"CommonSetting": {"MeterModel": 1.5}})") << 0 << 0 << "";
    QTest::newRow("bool") << QByteArray(R"({"CommonSetting": {"MeterModel": true}})") << 0 << 0 << "";
    QTest::newRow("too big") << QByteArray(R"({"CommonSetting": {"MeterModel": 4294967296}})") << 0 << 0 << "";
    QTest::newRow("no tcp") << QByteArray(R"({"CommonSetting": {"MeterModel": 2}})") << 2 << 0 << "";
    QTest::newRow("tcp") << QByteArray(R"({"ModbusTCPSetting": {"IpAddress": "10.0.0.9", "PortNum": 502}})") << 0 << 502
                         << "10.0.0.9";
    QTest::newRow("address not text") << QByteArray(R"({"ModbusTCPSetting": {"IpAddress": 10}})") << 0 << 0 << "";
    QTest::newRow("not an object") << QByteArray("7") << 0 << 0 << "";
}

void TestCustomizeFile::valueRules()
{
    QFETCH(QByteArray, device);
    QFETCH(int, meterModel);
    QFETCH(int, portNum);
    QFETCH(QString, ipAddress);
    WorkingFolder folder;
    folder.load();
    folder.writeFile("User/Customize/c.json", "{\"dev\": " + device + "}");
    const QMap<QString, IniSetting> devices = AppSetting::instance()->readCustomizeFile("c.json");
    QCOMPARE(devices.size(), 1);
    const IniSetting s = devices.value("dev");
    QCOMPARE(s.commonSetting.meterModel, meterModel);
    QCOMPARE(s.modbusTCPSetting.portNum, portNum);
    QCOMPARE(s.modbusTCPSetting.ipAddress, ipAddress);
    QCOMPARE(s.modbusTCPSetting.unitId, 0);
}

void TestCustomizeFile::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty array") << QByteArray("[]");
    QTest::newRow("broken") << QByteArray("{\"a\": {");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain value") << QByteArray("42");
    QTest::newRow("binary") << QByteArray("\x00\xff\x01", 3);
}

void TestCustomizeFile::badFiles()
{
    QFETCH(QByteArray, content);
    WorkingFolder folder;
    folder.load();
    folder.writeFile("User/Customize/bad.json", content);
    QVERIFY(AppSetting::instance()->readCustomizeFile("bad.json").isEmpty());
    QCOMPARE(folder.readFile("User/Customize/bad.json"), content); // never written
    QVERIFY(AppSetting::instance()->readCustomizeFile("missing.json").isEmpty());
    QVERIFY(AppSetting::instance()->readCustomizeFile("").isEmpty());
    // Without the Customize folder nothing is found either.
    QDir(folder.filePath("User/Customize")).removeRecursively();
    QVERIFY(AppSetting::instance()->readCustomizeFile("bad.json").isEmpty());
    QVERIFY(AppSetting::instance()->customizeFileList().isEmpty());
}

void TestCustomizeFile::readOnlyFileGivesNothing()
{
    if (::geteuid() == 0)
        QSKIP("file permissions do not bind the super-user");
    WorkingFolder folder;
    folder.load();
    folder.writeFile("User/Customize/ro.json", R"({"a": {}})");
    QFile::setPermissions(folder.filePath("User/Customize/ro.json"), QFile::ReadOwner);
    QVERIFY(AppSetting::instance()->readCustomizeFile("ro.json").isEmpty());
}

void TestCustomizeFile::fileList()
{
    WorkingFolder folder;
    folder.load();
    folder.writeFile("User/Customize/b.json", "{}");
    folder.writeFile("User/Customize/A.json", "{}");
    folder.writeFile("User/Customize/notes.txt", "");
    QCOMPARE(AppSetting::instance()->customizeFileList(), (QStringList{"A.json", "b.json"}));
}

void TestCustomizeFile::sampleFileReads()
{
    WorkingFolder folder;
    folder.load();
    QFile sample(QStringLiteral(QV_DATA_DIR "/User/Customize/Customize.json"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    folder.writeFile("User/Customize/Customize.json", sample.readAll());
    const QMap<QString, IniSetting> devices = AppSetting::instance()->readCustomizeFile("Customize.json");
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.value("EV charger 1").commonSetting.meterModel, 2);
    QCOMPARE(devices.value("EV charger 1").modbusTCPSetting.ipAddress, QStringLiteral("192.168.1.20"));
    QCOMPARE(devices.value("Panel A feeder").modbusRTUSetting.baudRate, 9600);
}

QTEST_GUILESS_MAIN(TestCustomizeFile)
#include "tst_customizefile.moc"
