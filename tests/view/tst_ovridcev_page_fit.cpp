/*
 * Lays out each page of the organizer's menu in a window of fixed size and looks for cut texts and
 * widgets. The setup installs the fonts and creates the organizer and the templates, which the
 * page rows then share. For each row the page name leads to a page kind, the kind to a template,
 * and the template's item map to a ViewUpdater that fills in the values. The page is shown and its
 * events handled before it is pictured and measured, since sizes are not final earlier.
 */
#include "comm/Translator.h"
#include "config/AppSetting.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "models/ovridcev/OvriDCEVRegisterMap.h"
#include "pages/PageKind.h"
#include "support/PageFit.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "templates/ReadingBarChartTemplate.h"
#include "templates/ReadingDataLogTemplate.h"
#include "templates/ReadingDualTemplate.h"
#include "templates/ReadingEventTemplate.h"
#include "templates/ReadingNumberTemplate.h"
#include "templates/ReadingPolarChartTemplate.h"
#include "templates/ReadingTableTemplate.h"
#include "templates/SettingDataLogTemplate.h"
#include "templates/SettingParaTemplate.h"
#include "templates/SettingTableTemplate.h"
#include "templates/SettingTemplate.h"
#include "view/ViewUpdater.h"
#include "widgets/ProgramFonts.h"
#include "widgets/TextFit.h"
#include "widgets/TitleFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIntValidator>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QtTest>

#include <memory>

// Every OvriDC EV page at the meter window's geometry, filled with the longest values
// a meter reports, shows every text whole and every widget inside its frame, in the
// fonts the program installs. Screenshots of the pages go to the artifact folder.
class TestOvriDCEVPageFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> folder;
    // Must have been organized before a page row is made: the list of pages, their kinds and their
    // registers are all asked from it.
    std::unique_ptr<OvriDCEVOrganizer> organizer;
    // Keyed by page kind and owned here through raw pointers. A kind without an entry gives a null
    // pointer, which everyPageFits reports as a failure.
    QMap<int, CommonTemplate *> templates;

private slots:
    void initTestCase()
    {
        // Silences only the debug messages of the default category, so the warnings and "widened"
        // lines printed by everyPageFits still appear.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        // Has to come before any page is built, because the text widths measured later depend on
        // the fonts.
        installProgramFonts();
        folder.reset(new TestWorkFolder);
        QVERIFY(folder->activate());
        organizer.reset(new OvriDCEVOrganizer(nullptr));
        // A result other than 0 fails the setup, and Qt Test then runs none of the test functions.
        QCOMPARE(organizer->organize(QStringLiteral("1.05")), 0);
        templates = {{PageKind::Setting, new SettingTemplate},
                     {PageKind::SettingTable, new SettingTableTemplate},
                     {PageKind::SettingPara, new SettingParaTemplate},
                     {PageKind::SettingDataLog, new SettingDataLogTemplate},
                     {PageKind::ReadingDataLog, new ReadingDataLogTemplate},
                     {PageKind::ReadingEvent, new ReadingEventTemplate},
                     {PageKind::ReadingDual, new ReadingDualTemplate},
                     {PageKind::ReadingNumber, new ReadingNumberTemplate},
                     {PageKind::ReadingBarChart, new ReadingBarChartTemplate},
                     {PageKind::ReadingPolarChart, new ReadingPolarChartTemplate},
                     {PageKind::ReadingTable, new ReadingTableTemplate}};
    }

    // The templates are created without a parent, so nothing else deletes them; the folder and the
    // organizer go with their smart pointers.
    void cleanupTestCase() { qDeleteAll(templates); }

    // The fonts the style sheets and forms name resolve to the installed stand-ins;
    // a missing font package shows here first.
    void fontsInstalled_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("Segoe UI") << "Segoe UI"
                                  << "Open Sans";
        QTest::newRow("Calibri") << "Calibri"
                                 << "Carlito";
        QTest::newRow("Century Gothic") << "Century Gothic"
                                        << "URW Gothic";
        QTest::newRow("MS Shell Dlg 2") << "MS Shell Dlg 2"
                                        << "Open Sans";
    }

    void fontsInstalled()
    {
        QFETCH(QString, requested);
        QFETCH(QString, drawn);
        QCOMPARE(resolvedFontFamily(requested), drawn);
    }

    // The default font is "MS Shell Dlg 2" at 8 points, as on Windows, drawn in what Qt
    // draws for that family; where it is not installed the font names the stand-in itself.
    void defaultFontDrawnAsItsStandIn()
    {
        const QFont font = QApplication::font();
        QCOMPARE(font.pointSize(), 8);
        // QFontInfo may append the foundry in brackets. Cutting at " [" turns a family such as
        // "Open Sans [abcd]" into "Open Sans", and leaves a name without brackets as it is.
        QCOMPARE(QFontInfo(font).family().section(QStringLiteral(" ["), 0, 0),
                 resolvedFontFamily(QStringLiteral("MS Shell Dlg 2")));
        const QString expected = QFontDatabase().families().contains(QStringLiteral("MS Shell Dlg 2"),
                                                                     Qt::CaseInsensitive)
            ? QStringLiteral("MS Shell Dlg 2")
            : programStandIn(QStringLiteral("MS Shell Dlg 2"));
        // family() is the name the font asks for, while QFontInfo above gives what is drawn. Both
        // are checked because they can differ.
        QCOMPARE(font.family(), expected);
    }

    void everyPageFits_data()
    {
        QTest::addColumn<QString>("page");
        int pages = 0;
        for (const NavigationEntry &entry : organizer->getMenuListUnfiltered()) {
            // A menu entry without pages of its own is itself a page and is tested under its
            // title.
            const QVector<QString> names = entry.pages.isEmpty() ? QVector<QString>{entry.title} : entry.pages;
            for (const QString &name : names) {
                QTest::newRow(qPrintable(name)) << name;
                ++pages;
            }
        }
        // Guards against an almost empty menu, with which the test would pass after checking next
        // to nothing.
        QVERIFY(pages > 10);
    }

    void everyPageFits()
    {
        QFETCH(QString, page);
        const PageInfo info = organizer->getPageInfo(page);
        CommonTemplate *pageTemplate = templates.value(info.pageKind);
        QVERIFY(pageTemplate);

        // The page area of the meter window: the contents of a resizable scroll area
        // beside the page trees.
        QWidget window;
        // The scroll area below covers x from 290 to 1250 of these 1280 pixels and the full height
        // of 720.
        window.resize(1280, 720);
        auto *scroll = new QScrollArea(&window);
        scroll->setGeometry(290, 0, 960, 720);
        // The area then follows the viewport but does not shrink below its minimum size, so a page
        // that needs more room overflows instead of being squeezed.
        scroll->setWidgetResizable(true);
        auto *area = new QWidget;
        scroll->setWidget(area);
        ViewUpdater updater(&window, area, 2);
        // The updater needs the item map before updatePage, as the map tells it which items the
        // page holds.
        updater.setItemInfoMap(pageTemplate->generatePage(area, page, organizer.get()));
        QVector<ModbusValuePair> values;
        for (int id : organizer->getPageEnumVec(page))
            values.append({id, longItemValue(area, id, ovriDCEVRegisterMap())});
        updater.updatePage(page, values, info.pageKind, area);

        window.show();
        // Layouts settle only when the window is shown. The two calls after this one deliver the
        // layout events still waiting, so that the picture and the check see final positions.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // The environment variable, when set, takes the place of the folder compiled in.
        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR)) + "/pages";
        QDir().mkpath(dir);
        // Saved before the check, so a page that fails still leaves its picture. A slash in the
        // name would point into a subfolder: "A/B C" is saved as "ovridcev-A-B_C.png".
        QVERIFY(area->grab().save(dir + "/ovridcev-" + QString(page).replace('/', '-').replace(' ', '_') + ".png"));

        const QStringList violations = checkWidgetsFit(scroll);
        // Printed first, because QVERIFY2 leaves the function on failure and names only the count.
        for (const QString &violation : violations)
            qWarning().noquote() << violation;
        QVERIFY2(violations.isEmpty(), qPrintable(QString::number(violations.size()) + " texts or widgets cut"));

        // The fixed widths that had to grow beyond the drawn ones in these fonts.
        QStringList widened;
        // Finds a readable name for the report: the shown text where the widget has one, the
        // parent's object name for a widget called "value", else its own object name.
        for (QWidget *widget : area->findChildren<QWidget *>()) {
            QString text;
            if (auto *label = qobject_cast<QLabel *>(widget))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            else if (auto *box = qobject_cast<TitleFrame *>(widget))
                text = box->title()->text();
            else if (widget->objectName() == QLatin1String("value"))
                text = widget->parentWidget()->objectName();
            else
                text = widget->objectName();
            // A dynamic property that was never set reads as an invalid QVariant, so only widgets
            // carrying the drawn width or height are reported. The list is for information and
            // fails nothing.
            if (widget->property(drawnWidthProperty).isValid())
                widened << QStringLiteral("%1 \"%2\" %3 to %4 px wide")
                               .arg(widget->metaObject()->className(), text)
                               .arg(widget->property(drawnWidthProperty).toInt())
                               .arg(widget->width());
            if (widget->property(drawnHeightProperty).isValid())
                widened << QStringLiteral("%1 \"%2\" %3 to %4 px high")
                               .arg(widget->metaObject()->className(), text)
                               .arg(widget->property(drawnHeightProperty).toInt())
                               .arg(widget->height());
        }
        for (const QString &w : widened)
            qInfo().noquote() << "widened:" << w;
        pageTemplate->clearPage(area);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOvriDCEVPageFit)
#include "tst_ovridcev_page_fit.moc"
