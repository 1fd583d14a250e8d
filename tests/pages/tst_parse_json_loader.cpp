/*
 * Checks how CommonOrganizer::loadParseJson builds a map from register to property object out of a
 * family's Parse file and the overlays in its Patch Json folder. Before each test or data row,
 * init() creates an empty working folder and points the shared AppSetting at it. The test then
 * writes its files and only afterwards loads, because the loader finds its folder through that
 * setting. The cases cover which overlays apply to a firmware, what happens to missing or
 * malformed input, and which kinds of file are passed over.
 */
#include "config/AppSetting.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "pages/CommonOrganizer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using FileMap = QMap<QString, QByteArray>;
// The alias is needed here: the comma in QMap<QString, QByteArray> would split the macro's
// argument in two. The registration lets the type serve as a test data column.
Q_DECLARE_METATYPE(FileMap)

namespace {

using K = OvriDCEVModbusDefs;

// One entry for each way a value can turn out: two proper objects, a string, an array, and a name
// that is no register key.
const QByteArray baseParse = R"({
    "PT1": {"translation": "PT1", "unit": "V"},
    "NET_IP": {"translation": "IP Address"},
    "PT2": "not an object",
    "CT1": [1, 2],
    "NOT_A_KEY": {"translation": "stray"}
})";

// Parsing the expected text makes the comparison independent of spacing and key order.
QJsonObject object(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

class TestParseJsonLoader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void baseEntries();
    void overlays_data();
    void overlays();
    void missingParseFileReadsNoOverlay();
    void missingFamilyFolderOrUnknownModel();
    void invalidParseFileStillTakesOverlays();
    void onlyRegularFilesOfParseSizeAreRead_data();
    void onlyRegularFilesOfParseSizeAreRead();

private:
    void writeFile(const QString &relativePath, const QByteArray &content);
    QString familyPath() const { return m_base->path() + "/Parse/OvriDCEV/"; }

    // Resetting the pointer deletes the previous QTemporaryDir, which removes its folder and files
    // from disk.
    QScopedPointer<QTemporaryDir> m_base;
};

void TestParseJsonLoader::init()
{
    // A fresh folder for each data row keeps the overlays of one row from being applied in the
    // next.
    m_base.reset(new QTemporaryDir);
    QVERIFY(m_base->isValid());
    // Only the OvriDCEV family gets a folder, which the test of a missing family folder relies on.
    QVERIFY(QDir(m_base->path()).mkpath("Parse/OvriDCEV/Patch Json"));
    QVERIFY(QDir(m_base->path()).mkpath("User"));
    writeFile("User/setting.ini", "");
    AppSetting::instance()->initializeAt(m_base->path());
    // AppSetting is shared by the whole process, so this makes sure that it has moved on to the
    // new folder and the loader will not read the previous one.
    QCOMPARE(AppSetting::instance()->folderPath(BaseFolder), QDir(m_base->path()).absolutePath());
}

void TestParseJsonLoader::writeFile(const QString &relativePath, const QByteArray &content)
{
    // The file is closed and flushed when this object goes out of scope, so the content is
    // complete before the loader opens it.
    QFile file(m_base->path() + "/" + relativePath);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(relativePath));
    file.write(content);
}

void TestParseJsonLoader::baseEntries()
{
    writeFile("Parse/OvriDCEV/OvriDCEV_Parse.json", baseParse);
    // The current directory belongs to the whole process; a loader that changed it and did not put
    // it back would redirect relative paths elsewhere.
    const QString cwd = QDir::currentPath();
    // Model 2 selects the OvriDCEV folder. There are no overlays in it here, so the map shows the
    // Parse file alone.
    const ItemPropertyMap map = CommonOrganizer().loadParseJson(2, "1.00");
    QCOMPARE(QDir::currentPath(), cwd);

    QCOMPARE(map.value(K::PT1), object(R"({"translation": "PT1", "unit": "V"})"));
    QCOMPARE(map.value(K::NET_IP).value("translation").toString(), QString("IP Address"));
    // Values that are no object give an empty property object.
    QVERIFY(map.contains(K::PT2) && map.value(K::PT2).isEmpty());
    QVERIFY(map.contains(K::CT1) && map.value(K::CT1).isEmpty());
    // A name that is no register key lands under -1, where no item looks.
    QCOMPARE(map.value(-1).value("translation").toString(), QString("stray"));
    // PT1, NET_IP, PT2, CT1 and the stray entry under -1 make five. CT2 is not among them, and
    // value() gives an empty object for it.
    QCOMPARE(map.size(), 5);
    QVERIFY(map.value(K::CT2).isEmpty());
}

void TestParseJsonLoader::overlays_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<FileMap>("files");
    QTest::addColumn<QByteArray>("expectedPt1");

    const QByteArray base = R"({"translation": "PT1", "unit": "V"})";
    const FileMap fix{{"6.8_fix.json", R"({"PT1": {"translation": "fixed"}})"}};
    // Versions are not compared part by part, where 15 would be above 8. 6.15 ranks below 6.8, as
    // it does as a decimal number, so the overlay does not apply.
    QTest::newRow("6.8 overlay, 6.15 sorts below") << "6.15" << fix << base;
    // An overlay applies from its own version on, so an equal version is enough.
    QTest::newRow("6.8 overlay, firmware 6.8") << "6.8" << fix << QByteArray(R"({"translation": "fixed"})");
    QTest::newRow("6.8 overlay, firmware 6.9") << "6.9" << fix << QByteArray(R"({"translation": "fixed"})");
    // The version is the part of the name before the underscore. Without one the extension stays
    // in it, and "6.15.json" does not apply to firmware 6.15; if it did, PT1 would be empty.
    QTest::newRow("no underscore keeps .json") << "6.15" << FileMap{{"6.15.json", R"({"PT1": {}})"}} << base;
    // The order of names ignores case: by character code "B" comes before "a" and the "a" file
    // would win, but here B is the later one.
    QTest::newRow("same version, later name wins") << "6.15"
                                                   << FileMap{{"6.15_B.json", R"({"PT1": {"translation": "B"}})"},
                                                              {"6.15_a.json", R"({"PT1": {"translation": "a"}})"}}
                                                   << QByteArray(R"({"translation": "B"})");
    // For firmware 6.15 both 6.08 and 6.13 apply and the higher one decides; 6.20 is above the
    // firmware and stays out.
    QTest::newRow("higher applicable version wins") << "6.15"
                                                    << FileMap{{"6.13_y.json", R"({"PT1": {"translation": "613"}})"},
                                                               {"6.08_x.json", R"({"PT1": {"translation": "608"}})"},
                                                               {"6.20_z.json", R"({"PT1": {"translation": "620"}})"}}
                                                    << QByteArray(R"({"translation": "613"})");
    // Objects are not merged key by key: the overlay has no unit, so the "V" of the Parse file is
    // gone.
    QTest::newRow("overlay replaces the whole object")
        << "2.0" << FileMap{{"1.0_unit.json", R"({"PT1": {"translation": "no unit"}})"}}
        << QByteArray(R"({"translation": "no unit"})");
    // Malformed text and a root that is an array both add nothing, and the load goes on with the
    // base entries.
    QTest::newRow("invalid overlay is empty")
        << "2.0" << FileMap{{"1.0_bad.json", "{ not json"}, {"1.0_array.json", "[1]"}} << base;
    QTest::newRow("not a json file") << "2.0" << FileMap{{"1.0_note.txt", R"({"PT1": {}})"}} << base;
}

void TestParseJsonLoader::overlays()
{
    QFETCH(QString, firmware);
    QFETCH(FileMap, files);
    QFETCH(QByteArray, expectedPt1);

    writeFile("Parse/OvriDCEV/OvriDCEV_Parse.json", baseParse);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile("Parse/OvriDCEV/Patch Json/" + it.key(), it.value());
    // A folder named like an overlay is no file and is left alone.
    QVERIFY(QDir(familyPath()).mkpath("Patch Json/9.9_folder.json"));

    const QString cwd = QDir::currentPath();
    const ItemPropertyMap map = CommonOrganizer().loadParseJson(2, firmware);
    QCOMPARE(QDir::currentPath(), cwd);
    QCOMPARE(map.value(K::PT1), object(expectedPt1));
    // Registers the overlays do not name keep their base object.
    QCOMPARE(map.value(K::NET_IP).value("translation").toString(), QString("IP Address"));
}

void TestParseJsonLoader::missingParseFileReadsNoOverlay()
{
    // Version 1.0 applies to firmware 9.9, so the empty map below comes from the missing Parse
    // file and not from the version rule.
    writeFile("Parse/OvriDCEV/Patch Json/1.0_a.json", R"({"PT1": {"translation": "overlay"}})");
    const QString cwd = QDir::currentPath();
    QVERIFY(CommonOrganizer().loadParseJson(2, "9.9").isEmpty());
    QCOMPARE(QDir::currentPath(), cwd);
}

void TestParseJsonLoader::missingFamilyFolderOrUnknownModel()
{
    // No VantrelX folder in this working folder.
    QVERIFY(CommonOrganizer().loadParseJson(0, "6.15").isEmpty());
    // With a usable Parse file in place, the empty maps that follow are due to the model numbers 3
    // and -1.
    writeFile("Parse/OvriDCEV/OvriDCEV_Parse.json", baseParse);
    QVERIFY(CommonOrganizer().loadParseJson(3, "6.15").isEmpty());
    QVERIFY(CommonOrganizer().loadParseJson(-1, "6.15").isEmpty());
}

void TestParseJsonLoader::invalidParseFileStillTakesOverlays()
{
    // The text breaks off after the colon. Unlike a missing file, a file that is there but cannot
    // be parsed still lets the overlays in.
    writeFile("Parse/OvriDCEV/OvriDCEV_Parse.json", "{\"PT1\": ");
    writeFile("Parse/OvriDCEV/Patch Json/1.0_a.json", R"({"PT2": {"translation": "overlay"}})");
    const ItemPropertyMap map = CommonOrganizer().loadParseJson(2, "1.0");
    QCOMPARE(map.size(), 1);
    QCOMPARE(map.value(K::PT2).value("translation").toString(), QString("overlay"));
}

void TestParseJsonLoader::onlyRegularFilesOfParseSizeAreRead_data()
{
    QTest::addColumn<QString>("file"); // below the family folder
    QTest::addColumn<QString>("kind"); // device link, fifo link, fifo, dangling link, oversized, file link
    QTest::addColumn<bool>("skipped");
    QTest::newRow("overlay linked to /dev/zero") << "Patch Json/2.0_zero.json"
                                                 << "device link" << true;
    QTest::newRow("overlay linked to a fifo") << "Patch Json/2.0_fifo.json"
                                              << "fifo link" << true;
    QTest::newRow("overlay of 17 MB") << "Patch Json/2.0_big.json"
                                      << "oversized" << true;
    // The counter case: a link that leads to a regular file is read, so being a link is no reason
    // to skip.
    QTest::newRow("overlay linked to a file") << "Patch Json/2.0_link.json"
                                              << "file link" << false;
    QTest::newRow("Parse file linked to /dev/zero") << "OvriDCEV_Parse.json"
                                                    << "device link" << true;
    QTest::newRow("overlay that is a fifo") << "Patch Json/2.0_fifo.json"
                                            << "fifo" << true;
    QTest::newRow("Parse file that is a fifo") << "OvriDCEV_Parse.json"
                                               << "fifo" << true;
    QTest::newRow("overlay linked to nothing") << "Patch Json/2.0_gone.json"
                                               << "dangling link" << true;
}

void TestParseJsonLoader::onlyRegularFilesOfParseSizeAreRead()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(bool, skipped);
    const bool base = !file.startsWith("Patch Json/");
    // When the Parse file itself is under test it must not be written first, because the link or
    // fifo could not be created over an existing file.
    if (!base)
        writeFile("Parse/OvriDCEV/OvriDCEV_Parse.json", baseParse);
    // This ordinary overlay shows that passing over one file does not stop the others from being
    // applied.
    writeFile("Parse/OvriDCEV/Patch Json/1.0_a.json", R"({"PT2": {"translation": "overlay"}})");
    const QString path = familyPath() + file;
    const QByteArray overlay = R"({"PT1": {"translation": "linked"}})";
    if (kind == "device link") {
        // The device never reports an end of file, so reading it to the end would not finish.
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "fifo link") {
        // Opened for reading, a fifo without a writer would wait for ever.
        QCOMPARE(::mkfifo(qPrintable(familyPath() + "fifo"), 0600), 0);
        QVERIFY(QFile::link(familyPath() + "fifo", path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(qPrintable(path), 0600), 0);
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(familyPath() + "no such file", path));
    } else if (kind == "oversized") {
        // The content is well-formed JSON around 17 * 1024 * 1024 = 17825792 characters, so its
        // size is the only reason to skip it.
        QByteArray big = "{\"PT1\": {\"translation\": \"";
        big += QByteArray(17 * 1024 * 1024, 'x');
        big += "\"}}";
        writeFile("Parse/OvriDCEV/" + file, big);
    } else {
        // The target lies outside Patch Json and has no .json ending, so its content can be
        // reached only through the link.
        writeFile("Parse/OvriDCEV/linked target", overlay);
        QVERIFY(QFile::link(familyPath() + "linked target", path));
    }
    // The debug message has to name the skipped path itself, not the target of the link. The path
    // is escaped because its dots would otherwise match other characters.
    if (skipped)
        QTest::ignoreMessage(
            QtDebugMsg,
            QRegularExpression("^Parse file skipped, .*" + QRegularExpression::escape(QDir::cleanPath(path)) + "$"));
    const ItemPropertyMap map = CommonOrganizer().loadParseJson(2, "2.0");
    if (base) {
        QVERIFY(map.isEmpty()); // no Parse file, no overlays either
        return;
    }
    QCOMPARE(map.value(K::PT2).value("translation").toString(), QString("overlay"));
    // A skipped overlay leaves the translation "PT1" of the Parse file, while a link that was
    // followed gives "linked".
    QCOMPARE(map.value(K::PT1).value("translation").toString(), QString(skipped ? "PT1" : "linked"));
}

QTEST_GUILESS_MAIN(TestParseJsonLoader)
#include "tst_parse_json_loader.moc"
