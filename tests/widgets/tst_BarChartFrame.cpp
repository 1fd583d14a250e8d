/*
 * Exercises the harmonics bar chart frame: stepping the visible range through thirds, stepping the
 * value axis through fixed zoom levels, ignoring values for bars out of view, and laying out,
 * drawing and reusing the chart. Simple state is read from the axes, title and bar set right after
 * a click or call. Tests that compare pictures first show the frame, wait until it is exposed and
 * process pending events, because layout and painting have to be finished before grab() gives
 * comparable images. Category names mostly come from harmonicOrders(), and the program's fonts are
 * installed once before the tests.
 */
#include "widgets/BarChartFrame.h"
#include "widgets/ChartZoomLevels.h"
#include "widgets/ProgramFonts.h"

#include <QDir>
#include <QGraphicsTextItem>
#include <QPushButton>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

// Brings the QtCharts names into scope, as Qt 5 keeps them in a namespace of their own.
QT_CHARTS_USE_NAMESPACE

static QStringList harmonicOrders(int first, int last)
{
    QStringList orders;
    for (int n = first; n <= last; ++n) {
        const int lastTwo = n % 100;
        const char *suffix = "th";
        // Numbers ending in 11, 12 or 13 keep "th" whatever their last digit: 11 gives "11th" and
        // 111 gives "111th", but 21 gives "21st".
        if (lastTwo < 11 || lastTwo > 13) {
            if (n % 10 == 1)
                suffix = "st";
            else if (n % 10 == 2)
                suffix = "nd";
            else if (n % 10 == 3)
                suffix = "rd";
        }
        orders << QString::number(n) + suffix;
    }
    return orders;
}

class TestBarChartFrame : public QObject
{
    Q_OBJECT

private slots:
    // The charts are measured and drawn in the fonts the program draws them in.
    void initTestCase() { installProgramFonts(); }

    void thirds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("ranges"); // first, last per click, four clicks
        // 62 does not divide by three, so the parts hold 21, 20 and 21 bars. They meet without gap
        // or overlap, and the fourth click returns to the full range.
        QTest::newRow("62") << 62 << QVector<int>{0, 20, 21, 40, 41, 61, 0, 61};
        QTest::newRow("30") << 30 << QVector<int>{0, 9, 10, 19, 20, 29, 0, 29};
        QTest::newRow("3") << 3 << QVector<int>{0, 0, 1, 1, 2, 2, 0, 2};
        // Too few categories for thirds: the chart keeps showing all of them.
        QTest::newRow("2") << 2 << QVector<int>{0, 1, 0, 1, 0, 1, 0, 1};
        QTest::newRow("1") << 1 << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0};
    }

    void thirds()
    {
        QFETCH(int, count);
        QFETCH(QVector<int>, ranges);
        // The orders start at 2, so index 0 is "2nd" and the last index, count - 1, is order count
        // + 1.
        const QStringList categories = harmonicOrders(2, count + 1);
        BarChartFrame frame("Voltage Harmonics", categories);
        QCOMPARE(frame.barSet()->count(), count);
        for (int click = 0; click < 4; ++click) {
            frame.rangeButton()->click();
            const int first = ranges.at(2 * click);
            const int last = ranges.at(2 * click + 1);
            QCOMPARE(frame.firstVisible(), first);
            QCOMPARE(frame.lastVisible(), last);
            QCOMPARE(frame.categoryAxis()->min(), categories.at(first));
            QCOMPARE(frame.categoryAxis()->max(), categories.at(last));
            QCOMPARE(frame.chartView()->chart()->title(),
                     "Voltage Harmonics(" + categories.at(first) + "~" + categories.at(last) + ")");
        }
    }

    void noCategories()
    {
        // With no categories there is no first or last name, so the title stays without a range in
        // brackets. Switching the range and setting a bar must both do nothing, leaving the bar
        // set empty.
        BarChartFrame frame("Empty", {});
        QCOMPARE(frame.chartView()->chart()->title(), QString("Empty"));
        frame.switchRange();
        frame.setBarValue(0, 1.0f);
        QCOMPARE(frame.barSet()->count(), 0);
    }

    void titleNamesTheRange()
    {
        BarChartFrame frame("T", harmonicOrders(2, 63));
        QCOMPARE(frame.chartView()->chart()->title(), QString("T(2nd~63rd)"));
    }

    void valuesOutsideTheVisibleRangeAreDropped()
    {
        // The index given to setBarValue() counts from the first category, whichever third is
        // shown. Bar 25 is stored while all are visible, ignored at 0 .. 20 and stored again at 21
        // .. 40; a bar that is ignored keeps its old value.
        BarChartFrame frame("Current Harmonics", harmonicOrders(2, 63));
        frame.setBarValue(25, 3.0f);
        QCOMPARE(frame.barSet()->at(25), 3.0);
        frame.switchRange(); // 0 .. 20
        frame.setBarValue(25, 7.0f);
        frame.setBarValue(5, 2.5f);
        QCOMPARE(frame.barSet()->at(25), 3.0);
        QCOMPARE(frame.barSet()->at(5), 2.5);
        frame.switchRange(); // 21 .. 40
        frame.setBarValue(25, 8.0f);
        frame.setBarValue(5, 9.0f);
        QCOMPARE(frame.barSet()->at(25), 8.0);
        QCOMPARE(frame.barSet()->at(5), 2.5);
        // One below and one above the valid indexes 0 .. 61: neither may change the number of
        // bars.
        frame.setBarValue(-1, 1.0f);
        frame.setBarValue(62, 1.0f);
        QCOMPARE(frame.barSet()->count(), 62);
    }

    void zoomLevels()
    {
        // The 13 levels have indexes 0 to 12, starting at 10 and ending at 400. One click and
        // eleven calls reach index 12; going further at either end leaves the level as it is and
        // does not wrap round.
        QCOMPARE(chartZoomLevels.size(), 13);
        BarChartFrame frame("Zoom", harmonicOrders(2, 10));
        QCOMPARE(frame.valueAxisMax(), 10.0);
        frame.downButton()->click();
        QCOMPARE(frame.valueAxisMax(), 10.0);
        QCOMPARE(frame.zoomIndex(), 0);
        frame.upButton()->click();
        QCOMPARE(frame.valueAxisMax(), 15.0);
        for (int i = 0; i < 11; ++i)
            frame.scaleUp();
        QCOMPARE(frame.valueAxisMax(), 400.0);
        frame.scaleUp();
        QCOMPARE(frame.valueAxisMax(), 400.0);
        QCOMPARE(frame.zoomIndex(), 12);
        frame.scaleDown();
        QCOMPARE(frame.valueAxisMax(), 350.0);
        // Switching the range leaves the zoom alone.
        frame.switchRange();
        QCOMPARE(frame.valueAxisMax(), 350.0);
    }

    void buttons()
    {
        BarChartFrame frame("Buttons", harmonicOrders(2, 5));
        QCOMPARE(frame.upButton()->text(), QString::fromUtf8("\u2191"));
        QCOMPARE(frame.downButton()->text(), QString::fromUtf8("\u2193"));
        QCOMPARE(frame.rangeButton()->text(), QString::fromUtf8("\u2194"));
        // Equal minimum and maximum sizes fix the button at 40 by 40, so a layout cannot stretch
        // it.
        QCOMPARE(frame.upButton()->minimumSize(), QSize(40, 40));
        QCOMPARE(frame.upButton()->maximumSize(), QSize(40, 40));
        QVERIFY(!frame.chartView()->chart()->legend()->isVisible());
    }

    // All 62 harmonic orders cannot be labelled in the chart's 700 pixels, so Qt Charts
    // shortens their labels; each third that "\u2194" shows labels every order whole, as
    // it does the value axis and the title.
    void thirdsShowWholeOrders()
    {
        QStringList orders;
        for (int n = 2; n <= 63; ++n)
            orders << QString::number(n);
        BarChartFrame frame(QStringLiteral("Harmonic Specturm Volts AN/AB "), orders);
        frame.setFixedSize(700, 200);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        for (int third = 0; third < 3; ++third) {
            frame.switchRange();
            // Lets the pending layout work for the new range run before the labels are read from
            // the scene.
            QCoreApplication::processEvents();
            QStringList shown;
            for (QGraphicsItem *item : frame.chartView()->scene()->items()) {
                const auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item);
                if (text && text->isVisible() && !text->toPlainText().isEmpty())
                    shown << text->toPlainText();
            }
            // A shortened label ends either in three dots or in the single ellipsis character, so
            // both forms are searched for.
            QVERIFY2(shown.filter(QStringLiteral("...")).isEmpty() && shown.filter(QChar(0x2026)).isEmpty(),
                     qPrintable(shown.join(QLatin1Char(' '))));
            // Finding the title also shows that the scan did collect texts; with an empty list the
            // check before it would pass for nothing.
            QVERIFY2(shown.contains(frame.chartView()->chart()->title()), qPrintable(shown.join(QLatin1Char(' '))));
        }
    }

    // Laid out before it is shown, a chart stands at its view's size at once and looks
    // exactly as one laid out when shown.
    void layOutBeforeShownLooksTheSame()
    {
        const QStringList orders = harmonicOrders(2, 63);
        BarChartFrame early("Harmonic Specturm IA ", orders);
        early.layOutAt(QSize(700, 200));
        QCOMPARE(early.size(), QSize(700, 200));
        // Checked before show(), when an ordinary layout would not have run yet: the chart must
        // already fill its view.
        QCOMPARE(early.chartView()->chart()->size(), QSizeF(early.chartView()->size()));
        BarChartFrame late("Harmonic Specturm IA ", orders);
        late.setFixedSize(700, 200);
        QVector<QPair<int, float>> values;
        for (int i = 0; i < orders.size(); ++i)
            values.append({i, 6.0f / (i + 1)});
        // Both frames get the same values in the same order of calls, so the only difference left
        // is when they were laid out.
        for (BarChartFrame *frame : {&early, &late}) {
            frame->show();
            frame->setBarValues(values);
            QVERIFY(QTest::qWaitForWindowExposed(frame));
            QCoreApplication::processEvents();
        }
        QCOMPARE(early.grab().toImage(), late.grab().toImage());
    }

    // A chart taken up again by a new frame starts over, whatever its last frame did with
    // it: it looks exactly as a chart built new, before and after the next read.
    void chartTakenUpAgainStartsOver()
    {
        const QStringList orders = harmonicOrders(2, 63);
        const QString title = QStringLiteral("Harmonic Specturm IA ");
        QVector<QPair<int, float>> first, second;
        for (int i = 0; i < orders.size(); ++i) {
            first.append({i, 8.0f / (i + 1)});
            second.append({i, 3.0f / (i + 2)});
        }
        // Allocated on the heap so that the frame can be deleted in mid-test while its chart lives
        // on.
        auto *used = new BarChartFrame(title, orders);
        used->layOutAt(QSize(700, 200));
        used->show();
        used->setBarValues(first);
        // Changes the zoom, the range and the bar values, so that each leaves something behind for
        // the next frame to undo.
        used->upButton()->click();
        used->rangeButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(used));
        QCoreApplication::processEvents();
        QtCharts::QChart *chart = used->takeChart();
        QVERIFY(chart);
        // The chart must be out of the old scene before the frame is deleted, because a
        // QGraphicsScene deletes the items it holds.
        QVERIFY(!chart->scene());
        delete used;

        BarChartFrame again(title, orders, chart);
        again.layOutAt(QSize(700, 200));
        BarChartFrame built(title, orders);
        built.layOutAt(QSize(700, 200));
        QCOMPARE(again.chartView()->chart(), chart);
        for (BarChartFrame *frame : {&again, &built}) {
            QCOMPARE(frame->chartView()->chart()->title(), QString(title + "(2nd~63rd)"));
            QCOMPARE(frame->categoryAxis()->min(), orders.first());
            QCOMPARE(frame->categoryAxis()->max(), orders.last());
            QCOMPARE(frame->valueAxisMax(), 10.0);
            QCOMPARE(frame->barSet()->count(), orders.size());
            // A sum of 0 over the 62 bars shows that the first frame's values are gone, as they
            // were all positive.
            QCOMPARE(frame->barSet()->sum(), 0.0);
            frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(frame));
            QCoreApplication::processEvents();
        }
        QCOMPARE(again.grab().toImage(), built.grab().toImage());
        for (BarChartFrame *frame : {&again, &built}) {
            frame->setBarValues(second);
            // Two clicks bring up the middle third, bars 21 to 40, so the range stepping has to
            // start from the beginning in both frames.
            frame->rangeButton()->click();
            frame->rangeButton()->click();
            QCoreApplication::processEvents();
        }
        QCOMPARE(again.grab().toImage(), built.grab().toImage());
    }

    void screenshot()
    {
        BarChartFrame frame("Voltage Harmonics", harmonicOrders(2, 32));
        frame.setFixedSize(700, 200);
        // The largest value is 9, which fits under the axis's initial maximum of 10.
        for (int i = 0; i < 31; ++i)
            frame.setBarValue(i, 9.0f / (i + 1));
        frame.show();
        QCoreApplication::processEvents();
        // The environment variable takes precedence over the directory compiled in under the same
        // name. The pictures are only saved, not compared with anything; the test fails if one
        // cannot be written.
        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QV_ARTIFACT_DIR);
        QDir().mkpath(dir);
        QVERIFY(frame.grab().save(dir + "/bar_chart.png"));
        frame.switchRange();
        QCoreApplication::processEvents();
        QVERIFY(frame.grab().save(dir + "/bar_chart_first_third.png"));
    }
};

// Creates the QApplication the widgets need and runs the slots. The .moc include has to follow
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestBarChartFrame)
#include "tst_BarChartFrame.moc"
