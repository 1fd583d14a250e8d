#include "meter/FamilyDescriptor.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/PageKind.h"
#include "support/PageFit.h"
#include "support/PageModelCheck.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "templates/SettingTemplate.h"
#include "view/ViewUpdater.h"
#include "widgets/ProgramFonts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QtTest>

#include <memory>

namespace {

// The page models a fit test covers: the built-in VantrelX pages and the ones its
// "6.15" patch redefines, and the VantrelM pages of its first firmware.
struct FamilyVersion
{
    int family;
    const char *name;
    const char *firmware;
};
const FamilyVersion familyVersions[] = {{0, "VantrelX", "6.06"}, {0, "VantrelX", "6.15"}, {1, "VantrelM", "6.13"}};

QString rowName(const FamilyVersion &v, const QString &page)
{
    return QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(v.name), QString::fromLatin1(v.firmware), page);
}

// The transformer set-up of a meter wired without ratios (5 A inputs, PT and CTs 1:1):
// the pages show the long values unscaled, at their own length.
QMap<int, QVariant> unitRatios(int family)
{
    const auto id = [family](const char *key) { return RegisterKeys::id(family, QString::fromLatin1(key)); };
    return {{id("CT2_SPEC"), 5}, {id("PT1"), 100.0f}, {id("PT2"), 100.0f}, {id("CT1"), 5},
            {id("CT2"), 5},      {id("CT41"), 5},     {id("CT42"), 5}};
}

} // namespace

// Every VantrelX and VantrelM page at the meter window's geometry, filled with the
// longest values a meter reports, shows every text whole and every widget inside its
// frame, in the fonts the program installs. Screenshots of the pages go to the artifact
// folder.
class TestVantrelPageFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> folder;
    QMap<QString, CommonOrganizer *> organizers; // by "<family> <firmware>"
    QMap<QString, RegisterMap> registerMaps;

    static QString modelKey(const FamilyVersion &v)
    {
        return QString::fromLatin1(v.name) + QLatin1Char(' ') + QString::fromLatin1(v.firmware);
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        installProgramFonts();
        folder.reset(new TestWorkFolder);
        QVERIFY(folder->activate());
        for (const FamilyVersion &v : familyVersions) {
            const FamilyDescriptor *descriptor = FamilyRegistry::find(v.family);
            QVERIFY(descriptor && descriptor->createOrganizer && descriptor->baseMap && descriptor->patches);
            organizers.insert(modelKey(v), descriptor->createOrganizer(QString::fromLatin1(v.firmware)));
            registerMaps.insert(
                modelKey(v),
                effectiveRegisterMap(descriptor->baseMap(), descriptor->patches(), QString::fromLatin1(v.firmware)));
        }
    }

    void cleanupTestCase() { qDeleteAll(organizers); }

    void everyPageFits_data()
    {
        QTest::addColumn<int>("version"); // index into familyVersions
        QTest::addColumn<QString>("page");
        for (int v = 0; v < int(sizeof(familyVersions) / sizeof(familyVersions[0])); ++v) {
            int pages = 0;
            for (const NavigationEntry &entry :
                 organizers.value(modelKey(familyVersions[v]))->getMenuListUnfiltered()) {
                const QVector<QString> names = entry.pages.isEmpty() ? QVector<QString>{entry.title} : entry.pages;
                for (const QString &name : names) {
                    QTest::newRow(qPrintable(rowName(familyVersions[v], name))) << v << name;
                    ++pages;
                }
            }
            QVERIFY(pages > 30);
        }
    }

    void everyPageFits()
    {
        QFETCH(int, version);
        QFETCH(QString, page);
        const FamilyVersion &v = familyVersions[version];
        CommonOrganizer *organizer = organizers.value(modelKey(v));
        if (organizer->getPageInfo(page).readBlocks.isEmpty())
            QSKIP("a menu title that groups pages and opens nothing");

        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR)) + "/pages";
        QDir().mkpath(dir);
        const QString file = dir
            + QStringLiteral("/%1-%2-%3.png")
                  .arg(QString::fromLatin1(v.name).toLower(), QString::fromLatin1(v.firmware),
                       QString(page).replace('/', '-').replace(' ', '_'));
        const PageFitReport report = checkPageFits(organizer, v.family, registerMaps.value(modelKey(v)), page,
                                                   unitRatios(v.family), file);
        QVERIFY2(report.built, qPrintable(page));
        for (const QString &violation : report.violations)
            qWarning().noquote() << violation;
        for (const QString &w : report.widened)
            qInfo().noquote() << "widened:" << w;
        QVERIFY2(report.violations.isEmpty(),
                 qPrintable(QString::number(report.violations.size()) + " texts or widgets cut"));
    }

    // The voltage channel combo boxes of "Independent Wiring" are built without options
    // and, as the window does it, shown before the first read; wired after it, they take
    // the wiring's channels ("None", "Va", "Vab" ...) and grow to show each whole.
    void refilledChannelsShowWhole_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("no table") << QByteArray(R"({"translation": "Input Channel %1"})");
        // An empty table fixes the combo box at the width of no text at all.
        QTest::newRow("empty table") << QByteArray(R"({"translation": "Input Channel %1", "intToStringTable": {}})");
    }

    void refilledChannelsShowWhole()
    {
        QFETCH(QByteArray, entry);
        TestWorkFolder own;
        const QString parseFile = QStringLiteral("Parse/VantrelXV3/VantrelXV3_Parse.json");
        QFile file(own.filePath(parseFile));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject parse = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QVERIFY(!parse.isEmpty());
        const char *const keys[] = {"V_ID_IA", "V_ID_IB", "V_ID_IC", "V_ID_IN"};
        for (int i = 0; i < 4; ++i)
            parse.insert(QLatin1String(keys[i]),
                         QJsonDocument::fromJson(QString::fromLatin1(entry).arg(i + 1).toLatin1()).object());
        QVERIFY(own.writeFile(parseFile, QJsonDocument(parse).toJson()));
        QVERIFY(own.activate());
        const FamilyDescriptor *descriptor = FamilyRegistry::find(0);
        std::unique_ptr<CommonOrganizer> organizer(descriptor->createOrganizer(QStringLiteral("6.15")));
        QVERIFY(folder->activate());
        const QString page = QStringLiteral("Independent Wiring");

        QWidget window;
        window.resize(1280, 720);
        auto *scroll = new QScrollArea(&window);
        scroll->setGeometry(290, 0, 960, 720);
        scroll->setWidgetResizable(true);
        auto *area = new QWidget;
        scroll->setWidget(area);
        ViewUpdater updater(&window, area, 0);
        SettingTemplate pageTemplate;
        updater.setItemInfoMap(pageTemplate.generatePage(area, page, organizer.get()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        QVector<ModbusValuePair> values;
        for (int id : organizer->getPageEnumVec(page))
            values.append({id, 0});
        updater.updatePage(page, values, PageKind::Setting, area);
        updater.trackPage(values, PageKind::Setting, area);
        // Each frame lays itself out anew in turn, outward from the widened combo boxes.
        settleLayouts();
        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR)) + "/pages";
        QDir().mkpath(dir);
        QVERIFY(area->grab().save(dir + "/vantrelx-6.15-voltage-channels-"
                                  + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".png"));

        const QStringList violations = checkWidgetsFit(scroll);
        for (const char *key : keys) {
            const QString id = QString::number(RegisterKeys::id(0, QLatin1String(key)));
            QWidget *container = area->findChild<QWidget *>(id);
            QVERIFY2(container, key);
            auto *combo = container->findChild<QComboBox *>(QStringLiteral("value"));
            QVERIFY2(combo && combo->count() > 1, key);
            QCOMPARE(combo->currentText(), QStringLiteral("None"));
            const QStringList cut = violations.filter(QStringLiteral("QWidget\"%1\"/").arg(id));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        }
    }
};

QTEST_MAIN(TestVantrelPageFit)
#include "tst_vantrel_page_fit.moc"
