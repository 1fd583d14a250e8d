#include "WorkingFolder.h"

#include "config/MeterListFile.h"

#include <QtTest>

class TestMeterListFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void missingFileThenAdd();
    void writtenFormIsExact();
    void zeroByteFile();
    void emptyNameRefusedBeforeOpening();
    void identicalNameRefused();
    void editKeepsPositionAndRefusesTakenName();
    void positionsAfterAddAndRemove();
    void staleRowChangesNothing_data();
    void staleRowChangesNothing();
    void singleObjectDocument();
    void brokenJsonLeftAlone();
    void compactFileComesOutIndented();
    void valueRules_data();
    void valueRules();
    void modelOutsideTableWritesNull();
    void nonObjectElementsKeptAndSkipped();
    void unknownMembers();
    void sampleFileIsEmptyList();
    void unreadableFileChangesNothing();
    void unreadableListSaysWhereAndWhy();

private:
    QByteArray content() const { return m_folder->readFile("settings.json"); }
    void write(const QByteArray &bytes) const { m_folder->writeFile("settings.json", bytes); }
    QStringList names();

    WorkingFolder *m_folder = nullptr;
    QStringList m_refusals;
};

namespace {

IniSetting tcpSetting(int port = 502)
{
    IniSetting s;
    s.commonSetting = {2, 1};
    s.modbusCommonSetting = {500, 1000};
    s.modbusRTUSetting = {3, 1, 9600, 3};
    s.modbusTCPSetting = {QStringLiteral("192.168.1.20"), 1, port};
    s.customizeSetting = {1, QStringLiteral("ignored.json")}; // never written
    return s;
}

const QByteArray oneDevice = "[\n"
                             "    {\n"
                             "        \"connectWay\": \"MODBUS_TCP\",\n"
                             "        \"modbusCommonSetting\": {\n"
                             "            \"scanRate\": 1000,\n"
                             "            \"timeout\": 500\n"
                             "        },\n"
                             "        \"modbusRTUSetting\": {\n"
                             "            \"baudRate\": 9600,\n"
                             "            \"comNum\": 3,\n"
                             "            \"parity\": \"EVEN\",\n"
                             "            \"slaveAddress\": 1\n"
                             "        },\n"
                             "        \"modbusTCPSetting\": {\n"
                             "            \"ipAddress\": \"192.168.1.20\",\n"
                             "            \"portNum\": 502,\n"
                             "            \"unitId\": 1\n"
                             "        },\n"
                             "        \"model\": \"OVRIDCEV\",\n"
                             "        \"name\": \"EV 1\"\n"
                             "    }\n"
                             "]\n";

} // namespace

void TestMeterListFile::init()
{
    m_folder = new WorkingFolder;
    QCOMPARE(m_folder->load().code, 0);
    m_refusals.clear();
    MeterListFile::setRefusalHandler([this](const QString &text) { m_refusals.append(text); });
}

void TestMeterListFile::cleanup()
{
    MeterListFile::setRefusalHandler(nullptr);
    delete m_folder;
    m_folder = nullptr;
}

QStringList TestMeterListFile::names()
{
    QStringList out;
    for (const auto &device : MeterListFile().meterList())
        out.append(device.first);
    return out;
}

void TestMeterListFile::missingFileThenAdd()
{
    QVERIFY(MeterListFile().meterList().isEmpty());
    MeterListFile().addMeter(tcpSetting(), "EV 1");
    QCOMPARE(content(), oneDevice);
    const auto list = MeterListFile().meterList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).first, QStringLiteral("EV 1"));
    IniSetting expected = tcpSetting();
    expected.customizeSetting = CustomizeSetting();
    QCOMPARE(list.at(0).second, expected);
    QCOMPARE(MeterListFile::filePath(), m_folder->filePath("settings.json"));
}

void TestMeterListFile::writtenFormIsExact()
{
    write(oneDevice);
    // A rewrite of an unchanged list gives the same bytes: LF line ends, sorted members.
    MeterListFile().addMeter(tcpSetting(), "EV 2");
    MeterListFile().removeMeter(1, "EV 2");
    QCOMPARE(content(), oneDevice);
    QVERIFY(!content().contains('\r'));
}

void TestMeterListFile::zeroByteFile()
{
    write("");
    QVERIFY(MeterListFile().meterList().isEmpty());
    // Nothing to replace or remove: the file is left as an empty list.
    QTest::ignoreMessage(QtDebugMsg, "The meter you select does not exist.");
    MeterListFile().updateMeter(0, tcpSetting(), "EV 1", "EV 1");
    QCOMPARE(content(), QByteArray("[\n]\n"));
    write("");
    QTest::ignoreMessage(QtDebugMsg, "The meter you select does not exist.");
    MeterListFile().removeMeter(0, "EV 1");
    QCOMPARE(content(), QByteArray("[\n]\n"));
    write("");
    MeterListFile().addMeter(tcpSetting(), "EV 1");
    QCOMPARE(content(), oneDevice);
}

void TestMeterListFile::emptyNameRefusedBeforeOpening()
{
    MeterListFile().addMeter(tcpSetting(), "");
    MeterListFile().updateMeter(0, tcpSetting(), "", "EV 1");
    QCOMPARE(m_refusals,
             (QStringList{"Empty Device Name Detected, Add Failed!", "Empty Device Name Detected, Update Failed!"}));
    QVERIFY(!QFileInfo::exists(m_folder->filePath("settings.json")));
}

void TestMeterListFile::identicalNameRefused()
{
    MeterListFile().addMeter(tcpSetting(), "EV 1");
    const QByteArray before = content();
    MeterListFile().addMeter(tcpSetting(600), "EV 1");
    QCOMPARE(m_refusals, QStringList{"Identical Device Name Detected, Add Failed!"});
    QCOMPARE(content(), before);
    MeterListFile().addMeter(tcpSetting(600), "ev 1");
    QCOMPARE(names(), (QStringList{"EV 1", "ev 1"}));
}

void TestMeterListFile::editKeepsPositionAndRefusesTakenName()
{
    MeterListFile().addMeter(tcpSetting(1), "A");
    MeterListFile().addMeter(tcpSetting(2), "B");
    MeterListFile().addMeter(tcpSetting(3), "C");
    MeterListFile().updateMeter(1, tcpSetting(20), "B", "B");
    QCOMPARE(names(), (QStringList{"A", "B", "C"}));
    QCOMPARE(MeterListFile().meterList().at(1).second.modbusTCPSetting.portNum, 20);
    MeterListFile().updateMeter(1, tcpSetting(21), "B2", "B");
    QCOMPARE(names(), (QStringList{"A", "B2", "C"}));
    const QByteArray before = content();
    MeterListFile().updateMeter(1, tcpSetting(22), "C", "B2");
    QCOMPARE(m_refusals, QStringList{"Identical Device Name Detected, Update Failed!"});
    QCOMPARE(content(), before);
}

void TestMeterListFile::positionsAfterAddAndRemove()
{
    for (const char *name : {"A", "B", "C", "D"})
        MeterListFile().addMeter(tcpSetting(), name);
    MeterListFile().removeMeter(1, "B");
    QCOMPARE(names(), (QStringList{"A", "C", "D"}));
    MeterListFile().removeMeter(2, "D");
    QCOMPARE(names(), (QStringList{"A", "C"}));
    MeterListFile().addMeter(tcpSetting(), "E");
    QCOMPARE(names(), (QStringList{"A", "C", "E"}));
}

void TestMeterListFile::staleRowChangesNothing_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("currentName");
    QTest::newRow("update other device at row") << true << 0 << "B";
    QTest::newRow("update past end") << true << 2 << "B";
    QTest::newRow("update negative") << true << -1 << "A";
    QTest::newRow("remove other device at row") << false << 1 << "A";
    QTest::newRow("remove past end") << false << 5 << "A";
}

void TestMeterListFile::staleRowChangesNothing()
{
    QFETCH(bool, update);
    QFETCH(int, index);
    QFETCH(QString, currentName);
    MeterListFile().addMeter(tcpSetting(), "A");
    MeterListFile().addMeter(tcpSetting(), "B");
    const QByteArray before = content();
    QTest::ignoreMessage(QtDebugMsg, "The meter you select does not exist.");
    if (update)
        MeterListFile().updateMeter(index, tcpSetting(9), "Z", currentName);
    else
        MeterListFile().removeMeter(index, currentName);
    QCOMPARE(content(), before);
    QVERIFY(m_refusals.isEmpty());
}

void TestMeterListFile::singleObjectDocument()
{
    QByteArray object = oneDevice.mid(2, oneDevice.size() - 5); // the object alone
    object.replace("\n    ", "\n");
    write(object + "\n");
    QCOMPARE(names(), QStringList{"EV 1"});
    const QByteArray compact = QJsonDocument::fromJson(object).toJson(QJsonDocument::Compact);
    write(compact);
    QTest::ignoreMessage(QtDebugMsg, "Invalid JSON format.");
    MeterListFile().addMeter(tcpSetting(), "EV 2");
    QCOMPARE(content(), QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented));
    QTest::ignoreMessage(QtDebugMsg, "Invalid JSON format.");
    MeterListFile().updateMeter(0, tcpSetting(), "EV 3", "EV 1");
    QCOMPARE(names(), QStringList{"EV 1"});
    MeterListFile().removeMeter(0, "EV 1");
    QCOMPARE(content(), QByteArray("[\n]\n"));
}

void TestMeterListFile::brokenJsonLeftAlone()
{
    const QByteArray broken = "[{\"name\": \"A\", ";
    write(broken);
    QVERIFY(MeterListFile().meterList().isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "Failed to parse JSON.");
    MeterListFile().addMeter(tcpSetting(), "B");
    QTest::ignoreMessage(QtDebugMsg, "Failed to parse JSON.");
    MeterListFile().updateMeter(0, tcpSetting(), "B", "A");
    QTest::ignoreMessage(QtDebugMsg, "Failed to parse JSON.");
    MeterListFile().removeMeter(0, "A");
    QCOMPARE(content(), broken);
}

void TestMeterListFile::compactFileComesOutIndented()
{
    write(QJsonDocument::fromJson(oneDevice).toJson(QJsonDocument::Compact));
    MeterListFile().updateMeter(0, tcpSetting(), "EV 1", "EV 1");
    QCOMPARE(content(), oneDevice);
    // Members set in another order come out sorted too.
    write(R"([{"name": "EV 1", "model": "OVRIDCEV", "connectWay": "MODBUS_TCP",
        "modbusTCPSetting": {"unitId": 1, "portNum": 502, "ipAddress": "192.168.1.20"},
        "modbusRTUSetting": {"slaveAddress": 1, "parity": "EVEN", "comNum": 3, "baudRate": 9600},
        "modbusCommonSetting": {"timeout": 500, "scanRate": 1000}}])");
    MeterListFile().addMeter(tcpSetting(), "EV 2");
    MeterListFile().removeMeter(1, "EV 2");
    QCOMPARE(content(), oneDevice);
}

void TestMeterListFile::valueRules_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("connectWay");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("name");
    QTest::newRow("9600.0") << QByteArray(R"({"modbusRTUSetting": {"baudRate": 9600.0}})") << 3 << 1 << 9600 << 3 << "";
    QTest::newRow("string baud") << QByteArray(R"({"modbusRTUSetting": {"baudRate": "9600"}})") << 3 << 1 << 0 << 3
                                 << "";
    QTest::newRow("9600.5") << QByteArray(R"({"modbusRTUSetting": {"baudRate": 9600.5}})") << 3 << 1 << 0 << 3 << "";
    QTest::newRow("out of range") << QByteArray(R"({"modbusRTUSetting": {"baudRate": 3000000000}})") << 3 << 1 << 0 << 3
                                  << "";
    QTest::newRow("no rtu") << QByteArray(R"({"name": "x", "model": "VANTRELMV4"})") << 1 << 1 << 0 << 3 << "x";
    QTest::newRow("model case") << QByteArray(R"({"model": "vantrelxv3", "connectWay": "MODBUS_RTU"})") << 3 << 0 << 0
                                << 3 << "";
    QTest::newRow("model folder name") << QByteArray(R"({"model": "OvriDCEV"})") << 2 << 1 << 0 << 3 << "";
    QTest::newRow("rtu not object") << QByteArray(R"({"modbusRTUSetting": 5, "name": 7})") << 3 << 1 << 0 << 3 << "";
    QTest::newRow("parity odd") << QByteArray(R"({"modbusRTUSetting": {"parity": "ODD"}})") << 3 << 1 << 0 << 2 << "";
}

void TestMeterListFile::valueRules()
{
    QFETCH(QByteArray, device);
    QFETCH(int, model);
    QFETCH(int, connectWay);
    QFETCH(int, baudRate);
    QFETCH(int, parity);
    QFETCH(QString, name);
    write("[" + device + "]");
    const auto list = MeterListFile().meterList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).first, name);
    const IniSetting &s = list.at(0).second;
    QCOMPARE(s.commonSetting.meterModel, model);
    QCOMPARE(s.commonSetting.connectWay, connectWay);
    QCOMPARE(s.modbusRTUSetting.baudRate, baudRate);
    QCOMPARE(s.modbusRTUSetting.parity, parity);
    QCOMPARE(s.modbusRTUSetting.comNum, 0);
    QCOMPARE(s.customizeSetting, CustomizeSetting());
}

void TestMeterListFile::modelOutsideTableWritesNull()
{
    IniSetting s = tcpSetting();
    s.commonSetting.meterModel = 7;
    s.commonSetting.connectWay = 4;
    s.modbusRTUSetting.parity = -1;
    MeterListFile().addMeter(s, "odd");
    const QJsonObject o = QJsonDocument::fromJson(content()).array().at(0).toObject();
    QVERIFY(o.value("model").isNull());
    QVERIFY(o.value("connectWay").isNull());
    QVERIFY(o.value("modbusRTUSetting").toObject().value("parity").isNull());
    const IniSetting back = MeterListFile().meterList().at(0).second;
    QCOMPARE(back.commonSetting.meterModel, 3);
    QCOMPARE(back.commonSetting.connectWay, 1);
    QCOMPARE(back.modbusRTUSetting.parity, 3);
}

void TestMeterListFile::nonObjectElementsKeptAndSkipped()
{
    write(R"([1, {"name": "A"}, "x", {"name": "B"}])");
    QCOMPARE(names(), (QStringList{"A", "B"}));
    MeterListFile().addMeter(tcpSetting(), "C");
    QJsonArray array = QJsonDocument::fromJson(content()).array();
    QCOMPARE(array.size(), 5);
    QCOMPARE(array.at(0).toInt(), 1);
    QCOMPARE(array.at(2).toString(), QStringLiteral("x"));
    // List position 1 is "B", the fourth element.
    MeterListFile().updateMeter(1, tcpSetting(7), "B", "B");
    array = QJsonDocument::fromJson(content()).array();
    QCOMPARE(array.at(3).toObject().value("modbusTCPSetting").toObject().value("portNum").toInt(), 7);
    MeterListFile().removeMeter(0, "A");
    array = QJsonDocument::fromJson(content()).array();
    QCOMPARE(array.size(), 4);
    QCOMPARE(array.at(0).toInt(), 1);
    QCOMPARE(array.at(1).toString(), QStringLiteral("x"));
    QCOMPARE(names(), (QStringList{"B", "C"}));
}

void TestMeterListFile::unknownMembers()
{
    // A hand-written file, or one a later version wrote, holds members this version does not know.
    const QByteArray handWritten = R"([{"name": "A", "note": "keep", "site": {"rack": [1, 2]}},
        {"name": "B", "note": "Bay 7", "site": {"bay": 7, "panel": {"row": "C"}}, "model": "AUTO",
         "modbusRTUSetting": {"comNum": 4, "stopBits": 2}, "modbusTCPSetting": "gateway"}])";
    write(handWritten);
    const QJsonArray before = QJsonDocument::fromJson(handWritten).array();

    // An edit opened for a row that now holds another device writes nothing at all.
    QTest::ignoreMessage(QtDebugMsg, "The meter you select does not exist.");
    MeterListFile().updateMeter(1, tcpSetting(), "B", "A");
    QCOMPARE(content(), handWritten);

    // The edit writes what the dialog holds and keeps every other member as it was.
    MeterListFile().updateMeter(1, tcpSetting(), "B", "B");
    QJsonObject edited = MeterListFile().deviceObject(tcpSetting(), "B");
    edited.insert("note", "Bay 7");
    edited.insert("site", before.at(1).toObject().value("site"));
    QJsonObject rtu = edited.value("modbusRTUSetting").toObject();
    rtu.insert("stopBits", 2);
    edited.insert("modbusRTUSetting", rtu);
    QCOMPARE(QJsonDocument::fromJson(content()).array().at(1).toObject(), edited);
    QCOMPARE(content(), QJsonDocument(QJsonArray{before.at(0), edited}).toJson(QJsonDocument::Indented));
}

void TestMeterListFile::sampleFileIsEmptyList()
{
    QFile sample(QStringLiteral(QV_DATA_DIR "/settings.json"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    write(bytes);
    QVERIFY(MeterListFile().meterList().isEmpty());
    MeterListFile().addMeter(tcpSetting(), "EV 1");
    MeterListFile().removeMeter(0, "EV 1");
    QCOMPARE(content(), bytes); // the sample is the written form of an empty list
}

void TestMeterListFile::unreadableFileChangesNothing()
{
    // A folder where the file should be: nothing lists, nothing is written or removed.
    QVERIFY(QDir(m_folder->path()).mkpath("settings.json/inner"));
    QVERIFY(MeterListFile().meterList().isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "Failed to open file.");
    MeterListFile().addMeter(tcpSetting(), "EV 1");
    QTest::ignoreMessage(QtDebugMsg, "Failed to open file.");
    MeterListFile().updateMeter(0, tcpSetting(), "EV 1", "EV 1");
    QTest::ignoreMessage(QtDebugMsg, "The meter you select does not exist.");
    MeterListFile().removeMeter(0, "EV 1");
    QVERIFY(QFileInfo(m_folder->filePath("settings.json/inner")).isDir());
}

// One slip in a hand-edited file: nothing lists, the reason names the file, the line and
// the column, and no change is written over the devices still in it.
void TestMeterListFile::unreadableListSaysWhereAndWhy()
{
    const QByteArray slipped = "[\n    {\"name\": \"A\"},\n    {\"name\": \"B\"},\n]\n";
    write(slipped);
    MeterListFile list;
    QVERIFY(list.meterList().isEmpty());
    const QString problem = list.readProblem();
    QVERIFY2(problem.contains(QDir::toNativeSeparators(m_folder->filePath("settings.json"))), qPrintable(problem));
    QVERIFY2(problem.contains(QStringLiteral("line 4, column 1")), qPrintable(problem));

    QTest::ignoreMessage(QtDebugMsg, "Failed to parse JSON.");
    QVERIFY(!list.addMeter(tcpSetting(), "C"));
    QCOMPARE(list.readProblem(), problem);
    QTest::ignoreMessage(QtDebugMsg, "Failed to parse JSON.");
    QVERIFY(!list.updateMeter(0, tcpSetting(), "C", "A"));
    QCOMPARE(content(), slipped);
    QVERIFY(m_refusals.isEmpty());

    // A list that reads has no problem to tell, nor has a missing one.
    write(oneDevice);
    QVERIFY(list.meterList().size() == 1 && list.readProblem().isEmpty());
    QVERIFY(QFile::remove(m_folder->filePath("settings.json")));
    QVERIFY(list.meterList().isEmpty() && list.readProblem().isEmpty());
}

QTEST_GUILESS_MAIN(TestMeterListFile)
#include "tst_meterlistfile.moc"
