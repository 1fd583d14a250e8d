#include "widgets/PolarChart.h"

#include "widgets/QClickLabel.h"

#include <QFont>
#include <QGridLayout>
#include <QVBoxLayout>

PolarChart::PolarChart(const QString &tabTitle, const QVector<PolarSeries> &series, QWidget *paintParent)
    : QWidget(nullptr)
{
    auto *layout = new QVBoxLayout(this);
    m_paint = new PolarPaint(tabTitle, series, paintParent);

    auto *legend = new QGridLayout();
    for (int i = 0; i < series.size(); ++i) {
        auto *label = new QClickLabel();
        label->setMaximumHeight(40);
        QFont font(QStringLiteral("New Times Roma"), 10);
        label->setFont(font);
        // U+2BC0: a centred square in the series colour, then the name.
        label->setText(QStringLiteral("<font color=\"") + series.at(i).colour.name()
                       + QStringLiteral("\"> &#11200; </font>: ") + series.at(i).name);
        label->setAlignment(Qt::AlignCenter);
        legend->addWidget(label, i / 3, i % 3);
        connect(label, &QClickLabel::clicked, this, [this, label, i]() { toggleSeries(label, i); });
        m_legend.append(label);
    }
    layout->addLayout(legend, 0);
    layout->addWidget(m_paint, 0);
}

PolarChart::~PolarChart() = default;

void PolarChart::setData(const QVector<PhasorPoint> &data) { m_paint->setData(data); }

void PolarChart::toggleSeries(QClickLabel *label, int index)
{
    if (label->opacity() == 1.0f) {
        label->setOpacity(0.5f);
        m_paint->setSeriesVisible(index, false);
    } else {
        label->setOpacity(1.0f);
        m_paint->setSeriesVisible(index, true);
    }
}

float PolarChart::maxMagnitude() const { return m_paint->maxMagnitude(); }
