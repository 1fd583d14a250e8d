#include "widgets/PolarChart.h"
#include "widgets/PolarChartFrame.h"
#include "widgets/PolarPaint.h"
#include "widgets/QClickLabel.h"

#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QTabWidget>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr int Side = 400; // the painter is drawn on a fixed 400 x 400 image
constexpr int C = Side / 2;

PolarSeries series(const QString &name, const QColor &colour)
{
    PolarSeries s;
    s.name = name;
    s.colour = colour;
    return s;
}

QImage paint(PolarPaint &painter)
{
    painter.resize(Side, Side);
    QImage image(Side, Side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only what the painter draws; no window background.
    painter.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() > 200;
}

// The pixel at distance r from the centre in direction angle (degrees, counter-clockwise).
QPoint polar(double angle, double r)
{
    const double rad = qDegreesToRadians(angle);
    return QPoint(int(std::floor(C + r * std::cos(rad))), int(std::floor(C - r * std::sin(rad))));
}

// Whether some pixel within one pixel of the point has the colour.
bool hasColourNear(const QImage &image, QPoint p, const QColor &colour)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (near(image.pixelColor(p + QPoint(dx, dy)), colour))
                return true;
    return false;
}

int countColour(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), colour, 30))
                ++n;
    return n;
}

void save(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QV_ARTIFACT_DIR);
    QDir().mkpath(dir);
    image.save(dir + "/" + name + ".png");
}

const QColor Red(255, 0, 0), Green(0, 160, 0), Blue(0, 0, 255);

// A paint device that keeps, for every text the widget draws on it, the text and where
// the painter's transform takes the text's baseline and its up direction.
class TextRecorder : public QPaintEngine
{
public:
    struct Text
    {
        QString text;
        QPointF baseline; // the direction the text runs in, a unit vector on screen
        QPointF up;       // the direction from the baseline to the top of the glyphs
    };
    QVector<Text> texts;

    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        const QTransform t = painter()->transform();
        const QPointF origin = t.map(QPointF(0, 0));
        texts.append({item.text(), t.map(QPointF(1, 0)) - origin, t.map(QPointF(0, -1)) - origin});
    }
    Type type() const override { return QPaintEngine::User; }
};

class TextRecordingDevice : public QPaintDevice
{
public:
    mutable TextRecorder engine;
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return Side;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return Side * 254 / 960; // millimetres at 96 dpi
        }
    }
};

} // namespace

class TestPolarPaint : public QObject
{
    Q_OBJECT

private slots:
    void gridAndLabelsWithoutData()
    {
        PolarPaint painter("Tab", {series("VA", Red)});
        const QImage image = paint(painter);
        save(image, "polar_empty");

        // Along a ray that no label crosses: ink only at the three circles.
        for (double angle : {20.0, 110.0, 250.0}) {
            for (int r = 0; r < 168; ++r) {
                const bool ink = image.pixelColor(polar(angle, r)).alpha() > 0;
                const bool nearCircle = std::abs(r - 32) <= 2 || std::abs(r - 96) <= 2 || std::abs(r - 160) <= 3;
                if (ink && !nearCircle)
                    QFAIL(qPrintable(QString("ink at angle %1 radius %2").arg(angle).arg(r)));
            }
            for (int radius : {32, 96, 160}) {
                bool ink = false;
                for (int r = radius - 1; r <= radius + 1; ++r)
                    ink = ink || image.pixelColor(polar(angle, r)).alpha() > 0;
                QVERIFY2(ink, qPrintable(QString("no circle at angle %1 radius %2").arg(angle).arg(radius)));
            }
        }
        // The circles are dark grey.
        QVERIFY(hasColourNear(image, polar(20, 160), QColor("#111111")));

        // Each of the eight labels starts just past the outer circle at its angle and
        // runs clockwise from there.
        for (int k = 0; k < 8; ++k) {
            int ink = 0;
            for (double a = 45.0 * k - 10.0; a <= 45.0 * k + 3.0; a += 0.5)
                for (int r = 170; r <= 184; ++r)
                    if (image.pixelColor(polar(a, r)).alpha() > 0)
                        ++ink;
            QVERIFY2(ink > 5, qPrintable(QString("label %1").arg(k * 45)));
        }
        // Nothing else of the picture lies outside the labels' ring.
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                if (std::hypot(x + 0.5 - C, y + 0.5 - C) > 200)
                    QCOMPARE(image.pixelColor(x, y).alpha(), 0);
    }

    // Every angle label reads upright: its glyphs never stand on their heads, whatever
    // side of the circle they are on. The labels left and right run along the circle,
    // turned no further than on their side.
    void angleLabelsStayUpright()
    {
        PolarPaint painter("Tab", {series("VA", Red)});
        painter.resize(Side, Side);
        TextRecordingDevice device;
        painter.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        QStringList drawn;
        for (const TextRecorder::Text &t : device.engine.texts) {
            drawn << t.text;
            const double length = std::hypot(t.up.x(), t.up.y());
            QVERIFY(length > 0.0);
            // Upward on screen is negative y: at most on its side (a few degrees of slope).
            QVERIFY2(t.up.y() / length < 0.1,
                     qPrintable(QString("label %1 is upside down: its top points (%2, %3)")
                                    .arg(t.text)
                                    .arg(t.up.x() / length, 0, 'f', 3)
                                    .arg(t.up.y() / length, 0, 'f', 3)));
            QVERIFY2(t.baseline.x() / std::hypot(t.baseline.x(), t.baseline.y()) > -0.1,
                     qPrintable(QString("label %1 reads right to left").arg(t.text)));
        }
        QCOMPARE(drawn, (QStringList{"0", "45", "90", "135", "180", "225", "270", "315"}));
    }

    void arrowDirection_data()
    {
        QTest::addColumn<float>("angle");
        QTest::addColumn<double>("expected");
        QTest::newRow("0 right") << 0.0f << 0.0;
        QTest::newRow("90 up") << 90.0f << 90.0;
        QTest::newRow("180 left") << 180.0f << 180.0;
        QTest::newRow("270 down") << 270.0f << 270.0;
        QTest::newRow("-90 down") << -90.0f << 270.0;
        QTest::newRow("405 wraps") << 405.0f << 45.0;
        QTest::newRow("30") << 30.0f << 30.0;
    }

    void arrowDirection()
    {
        QFETCH(float, angle);
        QFETCH(double, expected);
        PolarPaint painter("Tab", {series("VA", Red)});
        painter.setData({{angle, 100.0f}});
        const QImage image = paint(painter);
        for (int r : {20, 60, 120, 150})
            QVERIFY2(hasColourNear(image, polar(expected, r), Red), qPrintable(QString("radius %1").arg(r)));
        QVERIFY(!hasColourNear(image, polar(expected + 180.0, 60), Red));
        QVERIFY(!hasColourNear(image, polar(expected + 90.0, 60), Red));
    }

    void arrowLength_data()
    {
        QTest::addColumn<float>("magnitude");
        QTest::addColumn<int>("length");
        QTest::newRow("0") << 0.0f << 4;
        QTest::newRow("2.9") << 2.9f << 4;
        QTest::newRow("50") << 50.0f << 80;
        QTest::newRow("99.9") << 99.9f << 159;
        QTest::newRow("100") << 100.0f << 160;
        QTest::newRow("230") << 230.0f << 160;
    }

    void arrowLength()
    {
        QFETCH(float, magnitude);
        QFETCH(int, length);
        PolarPaint painter("Tab", {series("VA", Red)});
        painter.setData({{0.0f, magnitude}});
        const QImage image = paint(painter);
        save(image, QString("polar_length_%1").arg(length));
        // Pointing right: the shaft covers rows C-1 and C. The ink ends at the tip,
        // plus the head's outline.
        int last = -1;
        for (int x = C; x < Side; ++x)
            if (near(image.pixelColor(x, C - 1), Red, 60) || near(image.pixelColor(x, C), Red, 60))
                last = x - C;
        QVERIFY2(last >= length - 1 && last <= length + 3, qPrintable(QString("ink ends at %1").arg(last)));
        // The head's base lies 10 pixels behind the tip, 5 to either side.
        QVERIFY(hasColourNear(image, QPoint(C + length - 9, C - 5), Red));
        QVERIFY(hasColourNear(image, QPoint(C + length - 9, C + 4), Red));
        if (length == 4) // a stub: its head reaches 6 pixels behind the centre
            QVERIFY(hasColourNear(image, QPoint(C - 5, C), Red));
    }

    void oneArrowPerVisibleSeries()
    {
        PolarPaint painter("Tab", {series("VA", Red), series("VB", Green), series("VC", Blue)});
        painter.setData({{0.0f, 100.0f}, {120.0f, 100.0f}, {240.0f, 100.0f}});
        QImage image = paint(painter);
        save(image, "polar_three_series");
        const int redInk = countColour(image, Red);
        QVERIFY(redInk > 200);
        QVERIFY(std::abs(countColour(image, Green) - redInk) < redInk / 4);
        QVERIFY(std::abs(countColour(image, Blue) - redInk) < redInk / 4);
        QVERIFY(hasColourNear(image, polar(120, 100), Green));
        QVERIFY(hasColourNear(image, polar(240, 100), Blue));

        // A hidden series is not drawn; the others keep their own data points.
        painter.setSeriesVisible(0, false);
        image = paint(painter);
        save(image, "polar_first_hidden");
        QCOMPARE(countColour(image, Red), 0);
        QVERIFY(hasColourNear(image, polar(120, 100), Green));
        QVERIFY(hasColourNear(image, polar(240, 100), Blue));
    }

    void missingOrNonFiniteDataDrawsNothing()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        PolarPaint painter("Tab", {series("VA", Red), series("VB", Green), series("VC", Blue)});
        painter.setData({{nan, 50.0f}, {90.0f, inf}});
        QImage image = paint(painter);
        QCOMPARE(countColour(image, Red), 0);
        QCOMPARE(countColour(image, Green), 0);
        QCOMPARE(countColour(image, Blue), 0); // no data point for the third series

        // A data point without a series draws nothing either.
        PolarPaint single("Tab", {series("VA", Red)});
        single.setData({{0.0f, 50.0f}, {90.0f, 50.0f}});
        image = paint(single);
        QVERIFY(!hasColourNear(image, polar(90, 40), Red));
        QVERIFY(hasColourNear(image, polar(0, 40), Red));
        QCOMPARE(single.maxMagnitude(), 100.0f);
    }

    void legend()
    {
        QWidget area;
        const QVector<PolarSeries> six = {series("V AN(V AN)", Red),   series("V BN(V AN)", Green),
                                          series("V CN(V AN)", Blue),  series("I AN(V AN)", Red),
                                          series("I BN(V AN)", Green), series("I CN(V AN)", Blue)};
        PolarChart chart("Phase Angles", six, &area);
        QCOMPARE(chart.legendLabels().size(), 6);
        auto *grid = chart.findChild<QGridLayout *>();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(chart.legendLabels().at(4)->text(), QString("<font color=\"#00a000\"> &#11200; </font>: I BN(V AN)"));
        QCOMPARE(chart.painter()->parentWidget(), &chart);

        PolarChart two("Positive Sequence", {series("VA", Red), series("IA", Green)}, &area);
        QCOMPARE(two.findChild<QGridLayout *>()->rowCount(), 1);

        // A click dims the entry and hides its phasor; a second restores both.
        QClickLabel *label = chart.legendLabels().at(1);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(label->opacity(), 0.5f);
        QVERIFY(!chart.painter()->series().at(1).visible);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(label->opacity(), 1.0f);
        QVERIFY(chart.painter()->series().at(1).visible);
    }

    void frameHandsDataToTheCurrentTab()
    {
        QWidget area;
        area.resize(800, 600);
        QVector<PolarChartTab> tabs;
        for (const char *title : {"Positive Sequence", "Negative Sequence", "Zero Sequence"})
            tabs.append({title, {series("VA", Red), series("IA", Green)}});
        auto *frame = new PolarChartFrame(tabs, &area);
        QCOMPARE(frame->tabWidget()->count(), 3);
        QCOMPARE(frame->tabWidget()->tabText(2), QString("Zero Sequence"));
        QCOMPARE(frame->sideLabel()->width(), 200);
        area.resize(1200, 600);
        QCOMPARE(frame->sideLabel()->minimumWidth(), 200);

        const QVector<QVector<PhasorPoint>> data = {
            {{0.0f, 50.0f}, {10.0f, 40.0f}}, {{90.0f, 20.0f}, {80.0f, 10.0f}}, {{180.0f, 5.0f}, {170.0f, 2.0f}}};
        frame->tabWidget()->setCurrentIndex(1);
        frame->setData(data);
        QCOMPARE(frame->charts().at(1)->painter()->data(), data.at(1));
        QVERIFY(frame->charts().at(0)->painter()->data().isEmpty());
        QVERIFY(frame->charts().at(2)->painter()->data().isEmpty());

        frame->tabWidget()->setCurrentIndex(2);
        QVERIFY(frame->charts().at(2)->painter()->data().isEmpty());
        frame->setData(data);
        QCOMPARE(frame->charts().at(2)->painter()->data(), data.at(2));
        QCOMPARE(frame->currentIndex(), 2);
        QCOMPARE(frame->maxMagnitude(0), 100.0f);
        QCOMPARE(frame->maxMagnitude(3), 0.0f);

        // Data short of the current tab hands nothing on.
        frame->setData({data.at(0)});
        QCOMPARE(frame->charts().at(2)->painter()->data(), data.at(2));

        frame->setLabelText("Line 1<br>Line 2<br>");
        QCOMPARE(frame->sideLabel()->text(), QString("Line 1<br>Line 2<br>"));

        area.show();
        frame->tabWidget()->setCurrentIndex(0);
        frame->setData(data);
        QCoreApplication::processEvents();
        save(area.grab().toImage(), "polar_chart_frame");
        delete frame;
    }

    void frameWithoutTabs()
    {
        QWidget area;
        PolarChartFrame frame({}, &area);
        QCOMPARE(frame.currentIndex(), -1);
        QCOMPARE(frame.maxMagnitude(0), 0.0f);
        frame.setData({{{0.0f, 1.0f}}});
        QVERIFY(frame.charts().isEmpty());
    }
};

QTEST_MAIN(TestPolarPaint)
#include "tst_PolarPaint.moc"
