#include "widgets/PolarChartFrame.h"

#include "widgets/PolarChart.h"
#include "widgets/WidgetsLogging.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

PolarChartFrame::PolarChartFrame(const QVector<PolarChartTab> &tabs, QWidget *parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_sideLabel(nullptr), m_tabWidget(new QTabWidget())
{
    for (const PolarChartTab &tab : tabs) {
        auto *chart = new PolarChart(tab.title, tab.series, parent);
        // The first tab added is shown, and showing lays the chart out at once, at a size
        // it does not keep; it is laid out when the page is shown, at the page's size.
        chart->layout()->setEnabled(false);
        m_tabWidget->addTab(chart, tab.title);
        chart->layout()->setEnabled(true);
        m_charts.append(chart);
    }
    m_layout->addWidget(m_tabWidget, 0);

    m_sideLabel = new QLabel();
    const int parentWidth = parent ? parent->width() : 0;
    const int parentHeight = parent ? parent->height() : 0;
    qCDebug(lcWidgets) << "parent width:" << parentWidth << "parent height:" << parentHeight;
    // Fixed when built: a quarter of the page area as it is now.
    m_sideLabel->setFixedWidth(parentWidth / 4);
    m_sideLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_sideLabel->setContentsMargins(5, 40, 10, 10);
    m_layout->addWidget(m_sideLabel, 0);
}

PolarChartFrame::~PolarChartFrame()
{
    m_tabWidget->clear();
    qDeleteAll(m_charts);
    m_charts.clear();
    delete m_tabWidget;
    delete m_layout;
    delete m_sideLabel;
}

void PolarChartFrame::setData(const QVector<QVector<PhasorPoint>> &data)
{
    m_data = data;
    const int index = m_tabWidget->currentIndex();
    if (index < 0 || index >= m_charts.size() || index >= m_data.size())
        return;
    m_charts.at(index)->setData(m_data.at(index));
}

void PolarChartFrame::setLabelText(const QString &text) { m_sideLabel->setText(text); }

int PolarChartFrame::currentIndex() const { return m_tabWidget->currentIndex(); }

float PolarChartFrame::maxMagnitude(int tabIndex) const
{
    if (tabIndex < 0 || tabIndex >= m_charts.size())
        return 0.0f;
    return m_charts.at(tabIndex)->maxMagnitude();
}
