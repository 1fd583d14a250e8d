/*
 * Tests loading the application settings from a working folder, saving them to User/setting.ini
 * and describing them as text. They all work on the one AppSetting::instance(), so the setting and
 * the base folder carry over from one test to the next. Tests that touch files therefore build a
 * WorkingFolder and load it first, which also decides where a later saveSetting() writes. To prove
 * that a value came from the file, they overwrite the setting in memory before loading again.
 */
#include "WorkingFolder.h"

#include "config/AppSetting.h"
#include "platform/ComPortMap.h"
#include "support/FileSizeLimit.h"

#include <QtTest>

class TestAppSetting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initialize_data();
    void initialize();
    void existingOutputFoldersKept();
    void folderPath_data();
    void folderPath();
    void loadReadsKeys_data();
    void loadReadsKeys();
    void saveNormalisesAddress();
    void saveThenLoadRoundTrip();
    void sampleFileRewritesByteForByte();
    void saveWithoutFile();
    void saveRewritesFileItCouldNotWhollyRead_data();
    void saveRewritesFileItCouldNotWhollyRead();
    void saveFailureReported_data();
    void saveFailureReported();
    void currentDirectoryNeverChanges();
    void describeZeroSetting();

private:
    QString m_cwd;
};

// Qt Test calls this before each test function and again before each data row, so m_cwd is the
// directory just before the code under test runs.
void TestAppSetting::init() { m_cwd = QDir::currentPath(); }

void TestAppSetting::initialize_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Each row goes one stage further, and the message names the first thing missing. The empty
    // folder lacks the User folder and the setting file too, yet reports just Parse.
    QTest::newRow("empty folder") << int(WorkingFolder::Empty) << 1
                                  << "Missing Parse Folder, Please Check Application Integrity!";
    QTest::newRow("no User") << int(WorkingFolder::ParseOnly) << 1
                             << "Missing User Folder, Please Check Application Integrity!";
    QTest::newRow("no setting.ini") << int(WorkingFolder::NoSettingFile) << 1
                                    << "Missing User Setting File, Please Check Application Integrity!";
    QTest::newRow("complete") << int(WorkingFolder::Complete) << 0 << QString();
}

void TestAppSetting::initialize()
{
    QFETCH(int, content);
    QFETCH(int, code);
    QFETCH(QString, message);

    // Start from a clean object state: an empty folder leaves the setting zeroed only if
    // nothing was loaded before, so load a folder whose setting.ini is empty first.
    WorkingFolder blank;
    QCOMPARE(blank.load().code, 0);
    // Puts the setting at its defaults whatever earlier tests left in the shared instance; the
    // comparison with IniSetting() below relies on it.
    AppSetting::instance()->setLastSetting(IniSetting());

    WorkingFolder folder(static_cast<WorkingFolder::Content>(content));
    // Taken before the load under test, because a failed load must leave the model table as it
    // was.
    const QMap<int, ModelEntry> tableBefore = AppSetting::instance()->modelTable();
    const ReturnMsg r = folder.load();
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    // A load that fails leaves no empty output folders behind.
    QCOMPARE(QFileInfo(folder.filePath("Downloaded Configuration Files")).isDir(), code == 0);
    QCOMPARE(QFileInfo(folder.filePath("Export")).isDir(), code == 0);
    // The base folder is expected to move to the new folder even when the load fails.
    QCOMPARE(AppSetting::instance()->folderPath(BaseFolder), folder.path());
    QCOMPARE(AppSetting::instance()->lastSetting(), IniSetting());
    QCOMPARE(QDir::currentPath(), m_cwd);
    if (code == 0) {
        const QMap<int, ModelEntry> table = AppSetting::instance()->modelTable();
        // QMap returns its keys in ascending order, so the list can be compared directly.
        QCOMPARE(table.keys(), (QList<int>{0, 1}));
        QCOMPARE(table.value(0).modelName, QStringLiteral("VantrelX-V3"));
        QCOMPARE(table.value(1).modelName, QStringLiteral("VantrelM-V4"));
        QCOMPARE(table.value(0).modelCode, QStringLiteral("AHB"));
        QCOMPARE(table.value(1).modelCode, QStringLiteral("CLD"));
        QCOMPARE(table.value(0).iconPath, QStringLiteral("://Resource/Icons/60/VantrelX_60x60-72.png"));
    } else {
        QCOMPARE(AppSetting::instance()->modelTable().keys(), tableBefore.keys());
    }
    // A second load, also one without a folder given, keeps the same base folder.
    folder.load();
    QCOMPARE(AppSetting::instance()->folderPath(BaseFolder), folder.path());
    // Without an argument the check runs again on the folder already set, so it must end in the
    // same code, failures included.
    QCOMPARE(AppSetting::instance()->initialize().code, code);
    QCOMPARE(AppSetting::instance()->folderPath(BaseFolder), folder.path());
}

void TestAppSetting::existingOutputFoldersKept()
{
    WorkingFolder folder;
    QDir(folder.path()).mkdir("Export");
    folder.writeFile("Export/old.csv", "a,\n");
    QCOMPARE(folder.load().code, 0);
    QCOMPARE(folder.readFile("Export/old.csv"), QByteArray("a,\n"));
    // Any kind of entry passes the "Parse" check.
    WorkingFolder plain(WorkingFolder::Empty);
    plain.writeFile("Parse", "not a folder");
    // writeFile() creates no folders, so User has to exist before setting.ini is written.
    // Customize is left out, and the load must still succeed.
    QDir(plain.path()).mkpath("User");
    plain.writeFile("User/setting.ini", "");
    QCOMPARE(plain.load().code, 0);
}

void TestAppSetting::folderPath_data()
{
    // The kind travels as an int so that the rows can also pass 6 and -1, which are expected to
    // fall back to the plain base folder.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("base") << 0 << "";
    QTest::newRow("downloaded") << 1 << "/Downloaded Configuration Files/";
    QTest::newRow("export") << 2 << "/Export/";
    QTest::newRow("parse") << 3 << "/Parse/";
    QTest::newRow("user") << 4 << "/User/";
    QTest::newRow("customize") << 5 << "/User/Customize/";
    QTest::newRow("outside") << 6 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestAppSetting::folderPath()
{
    QFETCH(int, kind);
    QFETCH(QString, suffix);
    WorkingFolder folder;
    folder.load();
    QCOMPARE(AppSetting::instance()->folderPath(static_cast<FolderKind>(kind)), folder.path() + suffix);
    // The base folder has no trailing slash while the other kinds end in one, so callers that
    // append a file name must treat the two differently.
    QVERIFY(!AppSetting::instance()->folderPath(BaseFolder).endsWith('/'));
    QCOMPARE(ComPortMap::portsFolder(), folder.path() + "/User/Ports");
}

void TestAppSetting::loadReadsKeys_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("meterModel");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<QString>("ipAddress");
    QTest::newRow("only model") << QByteArray("[CommonSetting]\nMeterModel=1\n") << 1 << 0 << "";
    QTest::newRow("abc") << QByteArray("[CommonSetting]\nMeterModel=abc\n") << 0 << 0 << "";
    QTest::newRow("empty value") << QByteArray("[CommonSetting]\nMeterModel=\n") << 0 << 0 << "";
    // A fraction is not cut down to 9600: text that is no whole number counts as 0, just like
    // "abc" and an empty value.
    QTest::newRow("fraction") << QByteArray("[ModbusRTUSetting]\nBaudRate=9600.5\n") << 0 << 0 << "";
    QTest::newRow("garbage") << QByteArray("\x01\x02[[[=\n\xff\xfe") << 0 << 0 << "";
    // The section header that breaks off at the end must not cost the complete BaudRate line
    // before it.
    QTest::newRow("truncated") << QByteArray("[ModbusRTUSetting]\nBaudRate=19200\n[ModbusTCPSett") << 0 << 19200 << "";
    QTest::newRow("full") << QByteArray(
        "[CommonSetting]\nMeterModel=2\nConnectWay=1\n[ModbusRTUSetting]\nBaudRate=38400\n"
        "[ModbusTCPSetting]\nIpAddress=10.0.0.2\n")
                          << 2 << 38400 << "10.0.0.2";
}

void TestAppSetting::loadReadsKeys()
{
    QFETCH(QByteArray, content);
    QFETCH(int, meterModel);
    QFETCH(int, baudRate);
    QFETCH(QString, ipAddress);
    // Loads nonzero values first. None of the rows sets ComNum or PortNum, so a 9 or a 5 seen
    // after the second load could come from nowhere but this file.
    WorkingFolder full;
    full.writeFile("User/setting.ini", "[ModbusRTUSetting]\nComNum=9\n[ModbusTCPSetting]\nPortNum=5\n");
    full.load();
    QCOMPARE(AppSetting::instance()->modbusRTUSetting().comNum, 9);

    WorkingFolder folder;
    folder.writeFile("User/setting.ini", content);
    QCOMPARE(folder.load().code, 0);
    const IniSetting s = AppSetting::instance()->lastSetting();
    QCOMPARE(s.commonSetting.meterModel, meterModel);
    QCOMPARE(s.modbusRTUSetting.baudRate, baudRate);
    QCOMPARE(s.modbusTCPSetting.ipAddress, ipAddress);
    QCOMPARE(s.modbusRTUSetting.comNum, 0); // nothing of the previous setting survives
    QCOMPARE(s.modbusTCPSetting.portNum, 0);
    // Holds for the garbage and truncated rows as well: a load must not repair or reformat the
    // file.
    QCOMPARE(folder.readFile("User/setting.ini"), content); // only read
}

namespace {

// None of the 13 fields is zero or empty, so a value lost in a save and load shows up as a
// difference from the default. The address is padded with zeros on purpose; in the file it is
// expected as 192.0.2.10.
IniSetting sampleSetting()
{
    IniSetting s;
    s.commonSetting = {2, 1};
    s.modbusCommonSetting = {700, 1500};
    s.modbusRTUSetting = {3, 17, 19200, 2};
    s.modbusTCPSetting = {QStringLiteral("192.000.002.010"), 4, 1502};
    s.customizeSetting = {1, QStringLiteral("Plant A.json")};
    return s;
}

// Gives an empty array if the sample cannot be opened, in which case the rows built from it hold
// just their prefix.
QByteArray sampleFile()
{
    QFile sample(QStringLiteral(QV_DATA_DIR "/User/setting.ini"));
    return sample.open(QIODevice::ReadOnly) ? sample.readAll() : QByteArray();
}

} // namespace

void TestAppSetting::saveNormalisesAddress()
{
    WorkingFolder folder;
    folder.load();
    AppSetting::instance()->setLastSetting(sampleSetting());
    const ReturnMsg r = AppSetting::instance()->saveSetting();
    QCOMPARE(r.code, 0);
    QVERIFY(r.message.isEmpty());
    // Saving strips the padding in the file alone; the setting in memory keeps the text it was
    // given.
    QCOMPARE(AppSetting::instance()->modbusTCPSetting().ipAddress, QStringLiteral("192.000.002.010"));
    // Reads the file through a separate QSettings, so the result does not depend on AppSetting's
    // own loading. The groups 000, 002 and 010 become 0, 2 and 10: the last is read as decimal,
    // not as octal 8.
    QSettings ini(folder.filePath("User/setting.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value("ModbusTCPSetting/IpAddress").toString(), QStringLiteral("192.0.2.10"));
    // One key for each field of sampleSetting(): 2 + 2 + 4 + 3 + 2.
    QCOMPARE(ini.allKeys().size(), 13);
}

void TestAppSetting::saveThenLoadRoundTrip()
{
    WorkingFolder folder;
    folder.load();
    AppSetting::instance()->setLastSetting(sampleSetting());
    QCOMPARE(AppSetting::instance()->saveSetting().code, 0);
    // Clears the setting in memory, so that the values compared below must have come from the
    // file.
    AppSetting::instance()->setLastSetting(IniSetting());
    QCOMPARE(folder.load().code, 0);
    IniSetting expected = sampleSetting();
    // The one field that does not come back as it was set, because the save writes the address
    // without padding.
    expected.modbusTCPSetting.ipAddress = QStringLiteral("192.0.2.10");
    QCOMPARE(AppSetting::instance()->lastSetting(), expected);
    QCOMPARE(AppSetting::instance()->customizeSetting().settingFile, QStringLiteral("Plant A.json"));
}

void TestAppSetting::sampleFileRewritesByteForByte()
{
    QFile sample(QStringLiteral(QV_DATA_DIR "/User/setting.ini"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    WorkingFolder folder;
    folder.writeFile("User/setting.ini", bytes);
    QCOMPARE(folder.load().code, 0);
    // Makes sure the sample holds the full set of keys; a save that added a missing one would
    // break the byte comparison below.
    QCOMPARE(QSettings(folder.filePath("User/setting.ini"), QSettings::IniFormat).allKeys().size(), 13);
    // Saving what was loaded changes no byte; a changed value changes only its line.
    QCOMPARE(AppSetting::instance()->saveSetting().code, 0);
    QCOMPARE(folder.readFile("User/setting.ini"), bytes);
    ModbusRTUSetting rtu = AppSetting::instance()->modbusRTUSetting();
    rtu.baudRate = 115200;
    AppSetting::instance()->setModbusRTUSetting(rtu);
    QCOMPARE(AppSetting::instance()->saveSetting().code, 0);
    QByteArray expected = bytes;
    // The sample must contain this exact line with a bare line feed. Otherwise replace() changes
    // nothing and the comparison fails, since the saved file holds 115200.
    expected.replace("BaudRate=9600\n", "BaudRate=115200\n");
    QCOMPARE(folder.readFile("User/setting.ini"), expected);
}

void TestAppSetting::saveWithoutFile()
{
    WorkingFolder folder;
    folder.load();
    // Removed after a successful load, so the save itself has to notice that the file is gone. It
    // must report this and not create a new one.
    QFile::remove(folder.filePath("User/setting.ini"));
    const ReturnMsg r = AppSetting::instance()->saveSetting();
    QCOMPARE(r.code, 1);
    QCOMPARE(r.message, QStringLiteral("Missing User Setting File, Please Check Application Integrity!"));
    QVERIFY(!QFileInfo::exists(folder.filePath("User/setting.ini")));
    QCOMPARE(QDir::currentPath(), m_cwd);
}

void TestAppSetting::saveRewritesFileItCouldNotWhollyRead_data()
{
    QTest::addColumn<QByteArray>("before");
    // The three bytes are the UTF-8 byte-order mark, which puts them ahead of the first section
    // header.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + sampleFile();
    QTest::newRow("line before the first section") << QByteArray("Quorvane 2 connection\n") + sampleFile();
}

// A file edited by hand: the save rewrites it with the setting, and says it did.
void TestAppSetting::saveRewritesFileItCouldNotWhollyRead()
{
    QFETCH(QByteArray, before);
    WorkingFolder folder;
    folder.writeFile("User/setting.ini", before);
    QCOMPARE(folder.load().code, 0);
    AppSetting::instance()->setLastSetting(sampleSetting());
    const ReturnMsg r = AppSetting::instance()->saveSetting();
    // Compared before the code, so that a failed save shows its message in the test output.
    QCOMPARE(r.message, QString());
    QCOMPARE(r.code, 0);
    // Without this reset the final comparison would pass even if the second load read nothing.
    AppSetting::instance()->setLastSetting(IniSetting());
    QCOMPARE(folder.load().code, 0);
    IniSetting expected = sampleSetting();
    expected.modbusTCPSetting.ipAddress = QStringLiteral("192.0.2.10");
    QCOMPARE(AppSetting::instance()->lastSetting(), expected);
}

void TestAppSetting::saveFailureReported_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("folder takes no file") << false;
    QTest::newRow("disk full, file with a byte-order mark") << true;
}

void TestAppSetting::saveFailureReported()
{
    QFETCH(bool, diskFull);
    WorkingFolder folder;
    folder.load();
    AppSetting::instance()->setLastSetting(sampleSetting());
    ReturnMsg r;
    if (diskFull) {
        // A file QSettings cannot wholly read, whose rewrite fails: the old file stays.
        const QByteArray before = QByteArray("\xEF\xBB\xBF") + sampleFile();
        folder.writeFile("User/setting.ini", before);
        {
            FileSizeLimit limit(64);
            QVERIFY(limit.active);
            r = AppSetting::instance()->saveSetting();
        }
        QCOMPARE(folder.readFile("User/setting.ini"), before);
    } else {
        // A settings file whose folder cannot take a new file: the save must say so.
        QFile::remove(folder.filePath("User/setting.ini"));
        // The link leads to an existing file, so the save gets past the check for a missing one.
        // /proc accepts no new files, which makes the write itself fail. This needs a system with
        // /proc, such as Linux.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), folder.filePath("User/setting.ini")));
        r = AppSetting::instance()->saveSetting();
    }
    QCOMPARE(r.code, 1);
    // Both cases expect this text and not the one for a missing file, so the user can tell the two
    // failures apart.
    QCOMPARE(r.message, QString::fromLatin1(AppSetting::settingFileNotWrittenText));
}

void TestAppSetting::currentDirectoryNeverChanges()
{
    WorkingFolder folder;
    folder.load();
    AppSetting::instance()->saveSetting();
    // The new folder holds no x.json, so this also covers a read that finds nothing. The results
    // are ignored because the test is about the current directory alone.
    AppSetting::instance()->readCustomizeFile(QStringLiteral("x.json"));
    AppSetting::instance()->customizeFileList();
    QCOMPARE(QDir::currentPath(), m_cwd);
    QVERIFY(QFileInfo(folder.path()).isAbsolute());
}

void TestAppSetting::describeZeroSetting()
{
    const SettingDescription d = AppSetting::instance()->describeSetting(IniSetting());
    QCOMPARE(d.modelText, QStringLiteral("VantrelX-V3"));
    QCOMPARE(d.connectionText, QStringLiteral("Modbus RTU"));
    QCOMPARE(d.commonItems.keys(), (QStringList{"Scan Rate", "Time Out"}));
    QCOMPARE(d.rtuItems.keys(), (QStringList{"Baud Rate", "Com", "Parity", "Slave Address"}));
    QCOMPARE(d.tcpItems.keys(), (QStringList{"IP Address", "Modbus Port", "Unit ID"}));
    // Zero is a valid choice for model, connection and parity and has its own text; it does not
    // mean "not set".
    QCOMPARE(d.rtuItems.value("Parity"), QStringLiteral("None 1"));
    QCOMPARE(d.rtuItems.value("Com"), QStringLiteral("0"));
    QCOMPARE(d.commonItems.value("Scan Rate"), QStringLiteral("0"));
    QCOMPARE(d.tcpItems.value("IP Address"), QString());
    QVERIFY(d.otherItems.isEmpty());

    IniSetting s = sampleSetting();
    // Model 3, connection 2 and parity 9 have no text of their own, and each must give N/A without
    // disturbing the other items.
    s.commonSetting.meterModel = 3;
    s.commonSetting.connectWay = 2;
    s.modbusRTUSetting.parity = 9;
    const SettingDescription o = AppSetting::instance()->describeSetting(s);
    QCOMPARE(o.modelText, QStringLiteral("N/A"));
    QCOMPARE(o.connectionText, QStringLiteral("N/A"));
    QCOMPARE(o.rtuItems.value("Parity"), QStringLiteral("N/A"));
    // The description shows the address as it is stored, padding included; it is the save that
    // strips it.
    QCOMPARE(o.tcpItems.value("IP Address"), QStringLiteral("192.000.002.010"));
    s.commonSetting.meterModel = 2;
    s.modbusRTUSetting.parity = 3;
    // Model 2 has a name here although initialize() expects just the keys 0 and 1 in modelTable(),
    // so that table is not the full list of models that can be described.
    QCOMPARE(AppSetting::instance()->describeSetting(s).modelText, QStringLiteral("OvriDC-EV"));
    QCOMPARE(AppSetting::instance()->describeSetting(s).rtuItems.value("Parity"), QStringLiteral("Even"));
}

QTEST_GUILESS_MAIN(TestAppSetting)
#include "tst_appsetting.moc"
