#include "widgets/BarChartFrame.h"

#include "widgets/ChartZoomLevels.h"

#include <QFont>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QPen>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

QT_CHARTS_USE_NAMESPACE

namespace {

// The theme draws axis lines, ticks and grid lines with pens one pixel wide. Unsmoothed,
// a hairline (width 0) puts the very same pixels on screen, but a line item with a pen
// of any width computes its bounds by stroking its shape, and the scene asks for those
// bounds many times while it lays a chart out and draws it (about 140 lines a chart);
// a hairline's bounds are its end points.
void drawLinesHairThin(QAbstractAxis *axis)
{
    QPen line = axis->linePen();
    line.setWidth(0);
    axis->setLinePen(line);
    QPen grid = axis->gridLinePen();
    grid.setWidth(0);
    axis->setGridLinePen(grid);
}

// The maximum of the chart's value axis; 0 without one.
double valueAxisMaxOf(const QChart *chart)
{
    const auto axes = chart->axes(Qt::Vertical);
    const auto *axis = axes.isEmpty() ? nullptr : qobject_cast<const QValueAxis *>(axes.first());
    return axis ? axis->max() : 0.0;
}

} // namespace

BarChartFrame::BarChartFrame(const QString &title, const QStringList &categories, QChart *laidOut)
    : QWidget(nullptr), m_title(title), m_categories(categories), m_lastVisible(categories.size() - 1)
{
    m_chartView = new QChartView(laidOut ? startOver(laidOut) : createChart());
    m_chartView->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    // A scene whose changed() nobody watches passes its changes to its views itself, in
    // a queued call that then has the whole window painted at once. Built with the page,
    // the chart's scene makes that call after the page is shown but before the page's
    // widgets have asked to be painted: the window was painted then, and all of the page
    // again right after. Watched, the scene reports its changes through changed() and
    // its view is painted with the rest of the page, once.
    connect(m_chartView->scene(), &QGraphicsScene::changed, this, [] {});

    auto *layout = new QHBoxLayout(this);
    auto *buttons = new QVBoxLayout();

    auto makeButton = [this](const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setMinimumSize(40, 40);
        button->setMaximumSize(40, 40);
        QFont font("times");
        font.setPointSize(14);
        button->setFont(font);
        return button;
    };
    m_upButton = makeButton(QStringLiteral("\u2191"));
    m_downButton = makeButton(QStringLiteral("\u2193"));
    m_rangeButton = makeButton(QStringLiteral("\u2194"));
    connect(m_upButton, &QPushButton::clicked, this, &BarChartFrame::scaleUp);
    connect(m_downButton, &QPushButton::clicked, this, &BarChartFrame::scaleDown);
    connect(m_rangeButton, &QPushButton::clicked, this, &BarChartFrame::switchRange);

    buttons->addWidget(m_upButton);
    buttons->addSpacing(10);
    buttons->addWidget(m_downButton);
    buttons->addWidget(m_rangeButton);
    layout->addLayout(buttons);
    layout->addWidget(m_chartView);
}

BarChartFrame::~BarChartFrame() = default;

void BarChartFrame::layOutAt(const QSize &size)
{
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    layout()->activate();
    m_chartView->chart()->resize(m_chartView->size());
}

QString BarChartFrame::chartTitle() const
{
    // A chart without categories has no range to name.
    if (m_categories.isEmpty())
        return m_title;
    return m_title + "(" + m_categories.at(m_firstVisible) + "~" + m_categories.at(m_lastVisible) + ")";
}

QChart *BarChartFrame::createChart()
{
    auto *chart = new QChart();
    chart->legend()->hide();
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(chartTitle());

    auto *series = new QBarSeries(chart);
    m_barSet = new QBarSet(QStringLiteral("BarSet"));
    series->append(m_barSet);
    chart->addSeries(series);

    m_categoryAxis = new QBarCategoryAxis();
    m_categoryAxis->append(m_categories);
    chart->addAxis(m_categoryAxis, Qt::AlignBottom);
    if (!m_categories.isEmpty())
        m_categoryAxis->setRange(m_categories.at(m_firstVisible), m_categories.at(m_lastVisible));
    series->attachAxis(m_categoryAxis);

    // Range and label format given before the axis joins the chart: its labels are made
    // once, not once for the default format and again for this one.
    auto *valueAxis = new QValueAxis();
    valueAxis->setRange(0, 10);
    valueAxis->setLabelFormat(QStringLiteral("%.1f%  "));
    chart->addAxis(valueAxis, Qt::AlignLeft);
    series->attachAxis(valueAxis);

    drawLinesHairThin(m_categoryAxis);
    drawLinesHairThin(valueAxis);
    for (int i = m_firstVisible; i <= m_lastVisible; ++i)
        m_barSet->append(0.0);
    return chart;
}

QChart *BarChartFrame::takeChart()
{
    QChart *chart = m_chartView->chart();
    if (!chart || !chart->scene())
        return nullptr;
    chart->scene()->removeItem(chart);
    m_barSet = nullptr;
    m_categoryAxis = nullptr;
    return chart;
}

// A chart given up by an earlier frame of this title and categories, set back to how
// createChart() makes it: the title naming all categories, all of them shown, the first
// zoom level, every bar 0. What is unchanged costs nothing; a chart left as it started
// is not laid out again.
QChart *BarChartFrame::startOver(QChart *chart)
{
    auto *series = qobject_cast<QBarSeries *>(chart->series().value(0));
    m_barSet = series ? series->barSets().value(0) : nullptr;
    m_categoryAxis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    Q_ASSERT(m_barSet && m_categoryAxis);
    // Each of these lays the chart out again, even when it sets what is there already.
    if (chart->title() != chartTitle())
        chart->setTitle(chartTitle());
    if (!m_categories.isEmpty()
        && (m_categoryAxis->min() != m_categories.first() || m_categoryAxis->max() != m_categories.last()))
        m_categoryAxis->setRange(m_categories.first(), m_categories.last());
    if (valueAxisMaxOf(chart) != chartZoomLevels.at(m_zoomIndex))
        chart->axes(Qt::Vertical).first()->setRange(0, chartZoomLevels.at(m_zoomIndex));
    for (int i = 0; i < m_barSet->count(); ++i) {
        if (m_barSet->at(i) != 0.0) {
            const int count = m_barSet->count();
            m_barSet->remove(0, count);
            m_barSet->append(QVector<qreal>(count, 0.0).toList());
            break;
        }
    }
    return chart;
}

void BarChartFrame::setBarValue(int bar, float value)
{
    if (bar < m_firstVisible || bar > m_lastVisible || bar >= m_barSet->count())
        return;
    m_barSet->replace(bar, value);
}

void BarChartFrame::setBarValues(const QVector<QPair<int, float>> &values)
{
    QList<qreal> bars;
    bars.reserve(m_barSet->count());
    for (int i = 0; i < m_barSet->count(); ++i)
        bars.append(m_barSet->at(i));
    bool changed = false;
    for (const auto &value : values) {
        if (value.first < m_firstVisible || value.first > m_lastVisible || value.first >= bars.size())
            continue;
        changed = changed || bars.at(value.first) != qreal(value.second);
        bars[value.first] = value.second;
    }
    if (!changed)
        return;
    // Every replaced value lays out all bars of the chart; a set emptied and refilled
    // lays them out twice.
    m_barSet->remove(0, m_barSet->count());
    m_barSet->append(bars);
}

double BarChartFrame::valueAxisMax() const { return valueAxisMaxOf(m_chartView->chart()); }

void BarChartFrame::applyZoom()
{
    const auto axes = m_chartView->chart()->axes(Qt::Vertical);
    if (!axes.isEmpty())
        axes.first()->setRange(QVariant(0), QVariant(chartZoomLevels.at(m_zoomIndex)));
}

void BarChartFrame::scaleUp()
{
    const int last = chartZoomLevels.size() - 1;
    m_zoomIndex = m_zoomIndex < last ? m_zoomIndex + 1 : last;
    applyZoom();
}

void BarChartFrame::scaleDown()
{
    m_zoomIndex = m_zoomIndex > 0 ? m_zoomIndex - 1 : 0;
    applyZoom();
}

void BarChartFrame::switchRange()
{
    const int n = m_categories.size();
    // Thirds of fewer than three categories would be empty or lie past the list:
    // such a chart always shows all of its categories.
    if (n < 3)
        return;

    switch (m_rangeStep) {
    case 0:
        m_firstVisible = 0;
        m_lastVisible = (n - 1) / 3;
        m_rangeStep = 1;
        break;
    case 1:
    case 2:
        m_firstVisible = (n - 1) * m_rangeStep / 3 + 1;
        m_lastVisible = (n - 1) * (m_rangeStep + 1) / 3;
        ++m_rangeStep;
        break;
    default:
        m_firstVisible = 0;
        m_lastVisible = n - 1;
        m_rangeStep = 0;
        break;
    }
    m_categoryAxis->setRange(m_categories.at(m_firstVisible), m_categories.at(m_lastVisible));
    m_chartView->chart()->setTitle(chartTitle());
}
