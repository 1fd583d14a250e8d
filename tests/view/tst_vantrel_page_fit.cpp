#include "meter/FamilyDescriptor.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "support/PageFit.h"
#include "support/PageModelCheck.h"
#include "support/TestWorkFolder.h"
#include "widgets/ProgramFonts.h"

#include <QDir>
#include <QLoggingCategory>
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
                effectiveRegisterMap(*descriptor->baseMap, *descriptor->patches, QString::fromLatin1(v.firmware)));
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
};

QTEST_MAIN(TestVantrelPageFit)
#include "tst_vantrel_page_fit.moc"
