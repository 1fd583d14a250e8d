/*
 * Builds the bar chart page and the phasor pages from a model filled by hand and checks the
 * widgets, the properties set on their frames and the routing of values by register id. ChartModel
 * puts its pages into the maps of its base class under the page names the tests pass to
 * generatePage. The templates build into a bare QWidget, where the tests find the parts by object
 * name, and clearPage takes them off again. Some tests then deliver the deferred deletes by hand,
 * because a test function does not return to an event loop in between.
 */
#include "pages/CommonOrganizer.h"
#include "templates/ReadingBarChartTemplate.h"
#include "templates/ReadingPolarChartTemplate.h"
#include "widgets/BarChartFrame.h"
#include "widgets/PolarChart.h"
#include "widgets/PolarChartFrame.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

namespace {

PageItem item(int id, int kind) { return PageItem{id, ItemDefinition{kind, {}}}; }

// Labels start at H2, so orders(62) runs from H2 to H63, the range the chart title shows as
// "Voltage(H2~H63)".
QStringList orders(int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QString("H%1").arg(i + 2);
    return result;
}

// Sets the name and colour only; the other fields keep the defaults of PolarSeries.
PolarSeries series(const QString &name, const QColor &colour)
{
    PolarSeries s;
    s.name = name;
    s.colour = colour;
    return s;
}

// A page model holding one spectrum page and the two phasor pages.
class ChartModel : public CommonOrganizer
{
public:
    ChartModel()
    {
        QVector<PageItem> voltage, current;
        // Ids are 1000 or 2000 plus the bar's index, so the tests can read the place off the id:
        // 2005 is bar 5 of the second chart. The 62 items match the 62 labels of orders(62).
        for (int j = 0; j < 62; ++j) {
            voltage.append(item(1000 + j, 19));
            current.append(item(2000 + j, 19));
        }
        current[61] = item(1000, 19); // shared with the first chart's first bar
        barChartMap.insert(
            "Harmonics",
            {BarChartDefinition{"Voltage", orders(62), voltage}, BarChartDefinition{"Current", orders(62), current}});

        QVector<PolarChartTab> tabs;
        for (const char *title : {"Positive Sequence", "Negative Sequence", "Zero Sequence"})
            tabs.append({title, {series("VA", Qt::red), series("IA", Qt::green)}});
        polarChartMap.insert("Sequence Components", {SequenceComponents, tabs});
        // Fourteen items in all, 10 and 11 followed by 20 to 31, the same count as the number
        // stored with them below. The tests expect the ids back in exactly this order.
        QVector<PageItem> sequenceItems = {item(10, 0), item(11, 0)};
        for (int i = 0; i < 12; ++i)
            sequenceItems.append(item(20 + i, 20));
        polarItemMap.insert("Sequence Components", {14, sequenceItems});
        // Each caption is tied to a register id, which reappears in the label's object name: id 10
        // gives name10 and id 11 gives value11.
        polarLabelMap.insert("Sequence Components", {0, {{"Unbalance V (%):", 10}, {"Unbalance I (%):", 11}}});

        polarChartMap.insert(
            "Phase Angles",
            {PhaseAngles,
             {{"Phase Angles",
               {series("V AN(V AN)", Qt::red), series("V BN(V AN)", Qt::green), series("V CN(V AN)", Qt::blue),
                series("I AN(V AN)", Qt::red), series("I BN(V AN)", Qt::green), series("I CN(V AN)", Qt::blue)}}}});
        polarItemMap.insert("Phase Angles",
                            {5, {item(40, 21), item(41, 21), item(42, 21), item(43, 21), item(44, 21)}});
    }
};

// The environment variable QV_ARTIFACT_DIR overrides the folder compiled in under the same name.
// Nothing reads the picture back, so it serves for looking at only.
void saveShot(QWidget &page, const QString &name)
{
    page.show();
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QV_ARTIFACT_DIR);
    QDir().mkpath(dir);
    page.grab().save(dir + "/" + name + ".png");
    page.hide();
}

} // namespace

// Each test makes its own model, template and page. The page is declared last and so destroyed
// first, while the template and the model still exist.
class TestChartTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Follows values from a register id to a bar, including an id that two charts share and one
    // that is on neither.
    void barChartPage()
    {
        ChartModel model;
        ReadingBarChartTemplate tmpl;
        QWidget page;
        page.resize(900, 600);
        const ItemInfoMap map = tmpl.generatePage(&page, "Harmonics", &model);
        QCOMPARE(map.size(), 123); // one register is on both charts
        QCOMPARE(map.value(2005).kind, 19);

        auto *frame = page.findChild<QFrame *>("mainFrame");
        QVERIFY(frame);
        const auto charts = frame->property("chartViewlist").value<QList<BarChartFrame *>>();
        QCOMPARE(charts.size(), 2);
        // Compares pointers, so the frame's property and the template must name the same chart
        // objects in the same order.
        QCOMPARE(charts, tmpl.chartList());
        QCOMPARE(charts.at(0)->minimumSize(), QSize(700, 200));
        QCOMPARE(charts.at(0)->maximumSize(), QSize(700, 200));
        // Maps a register id to its chart's index and the bar's index in it.
        const BarSeriesInfo bars = frame->property("barSeriesInfo").value<BarSeriesInfo>();
        QCOMPARE(bars.value(1005), qMakePair(0, 5));
        QCOMPARE(bars.value(2005), qMakePair(1, 5));
        QCOMPARE(bars.value(1000), qMakePair(1, 61)); // the later pair wins

        tmpl.setBarValue(2005, 4.5f);
        QCOMPARE(charts.at(1)->barSet()->at(5), 4.5);
        // Id 1000 belongs to bar 0 of the first chart and bar 61 of the second. As the map holds
        // one pair per id, only the second chart's bar takes the value and the first stays at 0.
        tmpl.setBarValue(1000, 2.0f);
        QCOMPARE(charts.at(1)->barSet()->at(61), 2.0);
        QCOMPARE(charts.at(0)->barSet()->at(0), 0.0);
        tmpl.setBarValue(9999, 1.0f); // not on the page
        saveShot(page, "bar_chart_page");

        tmpl.clearPage(&page);
        // Checked before the deferred deletes are delivered, so clearPage itself must take the
        // frame off the page.
        QVERIFY(!page.findChild<QFrame *>("mainFrame"));
        QVERIFY(!page.layout());
        QVERIFY(tmpl.chartList().isEmpty());
        QVERIFY(tmpl.barSeriesInfo().isEmpty());
        tmpl.setBarValue(2005, 1.0f); // nothing left to route to
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A page built again takes up the charts its last build laid out, started over: all
    // categories, the first zoom level, no values; the page looks as the first build did.
    void barChartPageBuiltAgain()
    {
        ChartModel model;
        ReadingBarChartTemplate tmpl;
        QWidget page;
        page.resize(900, 600);
        tmpl.generatePage(&page, "Harmonics", &model);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        const QImage firstLook = page.grab().toImage();
        QList<QtCharts::QChart *> laidOut;
        // Changes the value, the zoom and the range of every chart, so that anything carried over
        // to the second build would show in the checks below.
        for (BarChartFrame *chart : tmpl.chartList()) {
            // Keeps the QChart rather than the frame around it, because the chart is what the
            // second build must take up again.
            laidOut << chart->chartView()->chart();
            chart->setBarValue(3, 5.0f);
            chart->upButton()->click();
            chart->rangeButton()->click();
        }
        QCoreApplication::processEvents();

        tmpl.clearPage(&page);
        // Delivers the pending deletes before the second build. The pointers in laidOut are later
        // compared by address and never followed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tmpl.generatePage(&page, "Harmonics", &model);
        const auto charts = tmpl.chartList();
        QCOMPARE(charts.size(), 2);
        for (int i = 0; i < charts.size(); ++i) {
            QCOMPARE(charts.at(i)->chartView()->chart(), laidOut.at(i));
            QCOMPARE(charts.at(i)->zoomIndex(), 0);
            QCOMPARE(charts.at(i)->rangeStep(), 0);
            QCOMPARE(charts.at(i)->valueAxisMax(), 10.0);
            QCOMPARE(charts.at(i)->barSet()->sum(), 0.0);
        }
        QCOMPARE(charts.at(0)->chartView()->chart()->title(), QString("Voltage(H2~H63)"));
        QCoreApplication::processEvents();
        // Compares every pixel, so the page must keep its size and stay shown between the two
        // pictures.
        QCOMPARE(page.grab().toImage(), firstLook);
        tmpl.setBarValue(2005, 4.5f);
        QCOMPARE(charts.at(1)->barSet()->at(5), 4.5);
        tmpl.clearPage(&page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A page name the model lacks still builds the main frame, with both properties set but empty.
    void emptyBarChartPage()
    {
        ChartModel model;
        ReadingBarChartTemplate tmpl;
        QWidget page;
        QVERIFY(tmpl.generatePage(&page, "Unknown", &model).isEmpty());
        auto *frame = page.findChild<QFrame *>("mainFrame");
        QVERIFY(frame);
        QVERIFY(frame->property("chartViewlist").value<QList<BarChartFrame *>>().isEmpty());
        // value() gives an empty map for an unset property too, so isValid is what shows that the
        // property was set.
        QVERIFY(frame->property("barSeriesInfo").isValid());
        QVERIFY(frame->property("barSeriesInfo").value<BarSeriesInfo>().isEmpty());
        tmpl.clearPage(&page);
    }

    void sequenceComponentsPage()
    {
        ChartModel model;
        ReadingPolarChartTemplate tmpl;
        QWidget page;
        page.resize(1000, 700);
        const ItemInfoMap map = tmpl.generatePage(&page, "Sequence Components", &model);
        QCOMPARE(map.size(), 14);
        QCOMPARE(map.value(10).kind, 0);
        QCOMPARE(map.value(25).kind, 20);

        auto *labels = page.findChild<QFrame *>("labelFrame");
        QVERIFY(labels);
        QCOMPARE(labels->lineWidth(), 0);
        auto *caption = labels->findChild<QLabel *>("name10");
        QCOMPARE(caption->text(), QString("Unbalance V (%):"));
        QVERIFY(caption->wordWrap());
        auto *value = labels->findChild<QLabel *>("value11");
        QVERIFY(value && value->text().isEmpty());

        auto *box = page.findChild<QFrame *>("mainFrame");
        QCOMPARE(box->frameShape(), QFrame::Box);
        QCOMPARE(box->lineWidth(), 2);
        auto *chartFrame = box->property("polarChartFrame").value<PolarChartFrame *>();
        QVERIFY(chartFrame);
        QCOMPARE(chartFrame->parentWidget(), box);
        QCOMPARE(chartFrame->tabWidget()->count(), 3);
        QCOMPARE(box->property("polarChartType").value<PolarChartType>(), SequenceComponents);
        // A reader asks for the property by its enum type, so the variant must carry that type and
        // not a plain int.
        QCOMPARE(QString(box->property("polarChartType").typeName()), QString("PolarChartType"));
        QVector<int> expected = {10, 11};
        for (int i = 0; i < 12; ++i)
            expected.append(20 + i);
        QCOMPARE(box->property("dataEnumVec").value<QVector<int>>(), expected);
        QCOMPARE(tmpl.registerIds(), expected);
        QCOMPARE(chartFrame->sideLabel()->width(), 250);

        // One inner list per tab, in tab order, and in it one pair of angle and magnitude per
        // series: VA first, then IA.
        chartFrame->setData(
            {{{0.0f, 80.0f}, {-30.0f, 60.0f}}, {{120.0f, 5.0f}, {90.0f, 3.0f}}, {{0.0f, 0.0f}, {0.0f, 0.0f}}});
        chartFrame->setLabelText("V1: 230.0 V<br>I1: 5.00 A<br>");
        saveShot(page, "sequence_components_page");

        // Clearing empties the list; the page's own copy stays as it was.
        tmpl.clearPage(&page);
        // The box can still be read because its deletion is only pending. Reads of it must stay
        // ahead of the sendPostedEvents call below, which would leave the pointer dangling.
        QCOMPARE(box->property("dataEnumVec").value<QVector<int>>(), expected);
        QVERIFY(tmpl.registerIds().isEmpty());
        QVERIFY(!page.findChild<QFrame *>("mainFrame"));
        QVERIFY(!page.findChild<QFrame *>("labelFrame"));
        QVERIFY(!page.layout());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void phaseAnglesPage()
    {
        ChartModel model;
        ReadingPolarChartTemplate tmpl;
        QWidget page;
        page.resize(800, 700);
        const ItemInfoMap map = tmpl.generatePage(&page, "Phase Angles", &model);
        QCOMPARE(map.size(), 5);
        // No label rows: an empty label frame above the chart box.
        QVERIFY(page.findChild<QFrame *>("labelFrame")->findChildren<QLabel *>().isEmpty());
        auto *box = page.findChild<QFrame *>("mainFrame");
        QCOMPARE(box->property("polarChartType").value<PolarChartType>(), PhaseAngles);
        auto *chartFrame = box->property("polarChartFrame").value<PolarChartFrame *>();
        QCOMPARE(chartFrame->charts().first()->legendLabels().size(), 6);
        // Drawing the three voltages at the scale's maximum puts their tips at the limit of the
        // chart, while the currents at 70 have a size of their own.
        const float full = chartFrame->maxMagnitude(0);
        chartFrame->setData(
            {{{0.0f, full}, {-120.0f, full}, {120.0f, full}, {-10.0f, 70.0f}, {-130.0f, 70.0f}, {110.0f, 70.0f}}});
        saveShot(page, "phase_angles_page");
        tmpl.clearPage(&page);
    }

    // An unknown page name gives a box with the type SequenceComponents, no ids and a chart frame
    // without tabs, whose current index is -1.
    void unknownPhasorPage()
    {
        ChartModel model;
        ReadingPolarChartTemplate tmpl;
        QWidget page;
        QVERIFY(tmpl.generatePage(&page, "Unknown", &model).isEmpty());
        auto *box = page.findChild<QFrame *>("mainFrame");
        QCOMPARE(box->property("polarChartType").value<PolarChartType>(), SequenceComponents);
        QVERIFY(box->property("dataEnumVec").value<QVector<int>>().isEmpty());
        auto *chartFrame = box->property("polarChartFrame").value<PolarChartFrame *>();
        QCOMPARE(chartFrame->currentIndex(), -1);
        chartFrame->setData({});
        tmpl.clearPage(&page);

        // Building twice without clearing appends the second page's ids.
        tmpl.generatePage(&page, "Phase Angles", &model);
        tmpl.generatePage(&page, "Phase Angles", &model);
        // The id list belongs to the template, not to the page: two builds of five items leave 5 +
        // 5 = 10 ids until clearPage empties it.
        QCOMPARE(tmpl.registerIds().size(), 10);
        tmpl.clearPage(&page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestChartTemplates)
#include "tst_ChartTemplates.moc"
