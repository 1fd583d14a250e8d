// bench-libs: qv_window qv_view qv_templates qv_widgets qv_pages qv_config qv_meter qv_vantrelx_pages qv_vantrelm_pages qv_ovridcev_pages qv_families Qt5::Widgets
//
// Page build and fill against plain widgets: opens every OvriDC EV page and every
// VantrelX reading and setting page through its template, fills it from a value cache
// with the view updater, tears it down, and creates as many plain labels as the page has
// items, in the same run; then the VantrelM pages the same way. The figure is the ratio of
// the two times per page (target: at most 3 for OvriDC EV; at most 2 over all reading pages
// and over all setting pages of each Vantrel family).
#include "config/AppSetting.h"
#include "meter/Meter.h"
#include "meter/MeterModel.h"
#include "models/BuiltInFamilies.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "models/vantrelm/VantrelMFamily.h"
#include "models/vantrelm/VantrelMV4Organizer.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "templates/CommonTemplate.h"
#include "pages/PageKind.h"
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

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QSet>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

namespace {

// A value for every register of the page, as a read leaves it in the cache.
QVector<ModbusValuePair> cachedValues(const QVector<int> &ids)
{
    QVector<ModbusValuePair> values;
    for (int id : ids)
        values.append(ModbusValuePair(id, QVariant(id % 7)));
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    registerBuiltInFamilies();
    // The Parse data of the source tree, when the benchmark runs from the build tree.
    const QString data = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../data");
    if (QDir(data).exists())
        AppSetting::instance()->initializeAt(data);

    QMap<int, CommonTemplate *> templates{{PageKind::Setting, new SettingTemplate(nullptr)},
                                          {PageKind::SettingTable, new SettingTableTemplate(nullptr)},
                                          {PageKind::SettingPara, new SettingParaTemplate(nullptr)},
                                          {PageKind::SettingDataLog, new SettingDataLogTemplate(nullptr)},
                                          {PageKind::ReadingDataLog, new ReadingDataLogTemplate(nullptr)},
                                          {PageKind::ReadingEvent, new ReadingEventTemplate(nullptr)},
                                          {PageKind::ReadingDual, new ReadingDualTemplate(nullptr)},
                                          {PageKind::ReadingNumber, new ReadingNumberTemplate(nullptr)},
                                          {PageKind::ReadingBarChart, new ReadingBarChartTemplate(nullptr)},
                                          {PageKind::ReadingPolarChart, new ReadingPolarChartTemplate(nullptr)},
                                          {PageKind::ReadingTable, new ReadingTableTemplate(nullptr)}};

    QWidget pageArea;
    pageArea.resize(938, 716);

    // Optional arguments, for profiling one page: a page name and a round count.
    const QStringList args = app.arguments();
    const QString only = args.size() > 1 ? args.at(1) : QString();
    const int rounds = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 20;

    // Builds, fills and tears down each page, then as many plain labels; prints a row a
    // page and the family's totals.
    auto run = [&](const char *family, CommonOrganizer &organizer, int model, const QStringList &pages, double target) {
        ViewUpdater updater(nullptr, &pageArea, model);
        std::printf("%s\n%-28s %6s %12s %12s %7s\n", family, "page", "items", "page (us)", "labels (us)", "ratio");
        double worst = 0, totalPage = 0, totalLabels = 0;
        for (const QString &page : pages) {
            const PageInfo info = organizer.getPageInfo(page);
            CommonTemplate *t = templates.value(info.pageKind, nullptr);
            if (!t || info.readBlocks.isEmpty() || (!only.isEmpty() && page != only))
                continue;
            const QVector<int> ids = organizer.getPageEnumVec(page);
            const QVector<ModbusValuePair> values = cachedValues(ids);
            int items = 0;
            QElapsedTimer timer;
            qint64 pageNs = 0, labelNs = 0;
            for (int r = 0; r < rounds; ++r) {
                timer.start();
                const ItemInfoMap map = t->generatePage(&pageArea, page, &organizer);
                updater.setItemInfoMap(map);
                updater.updatePage(page, values, info.pageKind, &pageArea);
                // Events the build posts (layout, polish, deferred deletes) are handled as the
                // event loop would, so they neither pile up nor go uncounted.
                QCoreApplication::sendPostedEvents();
                t->clearPage(&pageArea);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                pageNs += timer.nsecsElapsed();
                items = qMax(map.size(), 1);

                // The same number of plain captioned values, filled and released.
                timer.start();
                auto *plain = new QWidget(&pageArea);
                auto *layout = new QVBoxLayout(plain);
                for (int i = 0; i < items; ++i) {
                    auto *caption = new QLabel(QStringLiteral("Caption"), plain);
                    auto *value = new QLabel(plain);
                    value->setText(QString::number(i));
                    layout->addWidget(caption);
                    layout->addWidget(value);
                }
                QCoreApplication::sendPostedEvents();
                delete plain;
                labelNs += timer.nsecsElapsed();
            }
            const double pageUs = pageNs / 1000.0 / rounds, labelUs = labelNs / 1000.0 / rounds;
            const double ratio = pageUs / qMax(labelUs, 1.0);
            worst = qMax(worst, ratio);
            totalPage += pageUs;
            totalLabels += labelUs;
            std::printf("%-28s %6d %12.0f %12.0f %7.2f\n", qPrintable(page), items, pageUs, labelUs, ratio);
        }
        std::printf("all pages: %.0f us against %.0f us of plain labels, ratio %.2f (target %.0f); worst page %.2f\n\n",
                    totalPage, totalLabels, totalPage / qMax(totalLabels, 1.0), target, worst);
    };

    OvriDCEVOrganizer ovri(nullptr);
    ovri.organize(QStringLiteral("1.05"));
    QStringList ovriPages;
    for (const NavigationEntry &e : ovri.getMenuListUnfiltered()) {
        if (e.pages.isEmpty())
            ovriPages << e.title;
        for (const QString &p : e.pages)
            ovriPages << p;
    }
    run("OvriDC EV", ovri, MeterFamily::OvriDCEV, ovriPages, 3);

    // The reading pages of an organizer, by page kind as the meter window opens them, and
    // its setting pages with their own layouts: the grouped pages and the alarm table.
    auto readingPagesOf = [](const CommonOrganizer &organizer) {
        QStringList pages;
        for (const QString &page : organizer.pageNames()) {
            if (organizer.getPageInfo(page).pageKind >= PageKind::ReadingDataLog)
                pages << page;
        }
        return pages;
    };
    auto settingPagesOf = [](const CommonOrganizer &organizer) {
        QStringList pages;
        for (const QString &page : organizer.pageNames()) {
            const int kind = organizer.getPageInfo(page).pageKind;
            if (kind == PageKind::Setting || kind == PageKind::SettingTable)
                pages << page;
        }
        return pages;
    };

    VantrelXV3Organizer vantrelX(nullptr);
    vantrelX.organize(QStringLiteral("6.06"));
    run("VantrelX reading pages", vantrelX, MeterFamily::VantrelXV3, readingPagesOf(vantrelX), 2);
    run("VantrelX setting pages", vantrelX, MeterFamily::VantrelXV3, settingPagesOf(vantrelX), 2);

    // The VantrelM pages at the family's base firmware.
    VantrelMV4Organizer vantrelM(nullptr);
    vantrelM.organize(vantrelMV4MinimumVersion);
    run("VantrelM reading pages", vantrelM, MeterFamily::VantrelMV4, readingPagesOf(vantrelM), 2);
    run("VantrelM setting pages", vantrelM, MeterFamily::VantrelMV4, settingPagesOf(vantrelM), 2);

    qDeleteAll(templates);
    return 0;
}
