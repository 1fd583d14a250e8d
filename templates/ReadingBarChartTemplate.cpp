#include "templates/ReadingBarChartTemplate.h"

#include "pages/CommonOrganizer.h"
#include "widgets/BarChartFrame.h"
#include "widgets/ShadedBoxFrame.h"

#include <QFrame>
#include <QVBoxLayout>

ReadingBarChartTemplate::ReadingBarChartTemplate(QObject *parent) : CommonTemplate(parent) {}

ReadingBarChartTemplate::~ReadingBarChartTemplate() = default;

ItemInfoMap ReadingBarChartTemplate::generatePage(QWidget *pageArea, const QString &pageName,
                                                  CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return {};
    return buildPage(pageArea, organizer->getBarCharts(pageName));
}

void ReadingBarChartTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void ReadingBarChartTemplate::clearPage(QWidget *pageArea)
{
    if (pageArea) {
        // The frames go; their charts, laid out for the page, are kept for its next build.
        for (BarChartFrame *chart : pageArea->findChildren<BarChartFrame *>()) {
            if (m_chartList.contains(chart))
                m_laidOutCharts.keep(chart);
        }
        discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
        for (QFrame *frame : pageArea->findChildren<QFrame *>(QStringLiteral("mainFrame")))
            discard(frame);
    }
    m_chartLayout = nullptr;
    m_barSeriesInfo.clear();
    m_chartList.clear();
}

ItemInfoMap ReadingBarChartTemplate::buildPage(QWidget *pageArea, const QVector<BarChartDefinition> &charts)
{
    ItemInfoMap itemInfoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(10, 10, 10, 10), Qt::AlignCenter);

    auto *mainFrame = new ShadedBoxFrame(pageArea);
    mainFrame->setObjectName(QStringLiteral("mainFrame"));
    styleFrame(mainFrame);
    mainLayout->addWidget(mainFrame);

    m_chartLayout = new QVBoxLayout(mainFrame);
    m_chartLayout->setContentsMargins(10, 10, 10, 10);
    m_chartLayout->setAlignment(Qt::AlignCenter);

    for (int i = 0; i < charts.size(); ++i) {
        const BarChartDefinition &definition = charts.at(i);
        auto *chart = new BarChartFrame(definition.title, definition.categories,
                                        m_laidOutCharts.take(definition.title, definition.categories));
        m_chartLayout->addWidget(chart);
        chart->layOutAt(QSize(700, 200));
        m_chartList.append(chart);
        for (int j = 0; j < definition.bars.size(); ++j) {
            const PageItem &item = definition.bars.at(j);
            recordItem(itemInfoMap, item);
            m_barSeriesInfo.insert(item.registerId, qMakePair(i, j));
        }
    }

    mainFrame->setProperty("chartViewlist", QVariant::fromValue(m_chartList));
    mainFrame->setProperty("barSeriesInfo", QVariant::fromValue(m_barSeriesInfo));
    return itemInfoMap;
}

void ReadingBarChartTemplate::setBarValue(int registerId, float value)
{
    const auto it = m_barSeriesInfo.constFind(registerId);
    if (it == m_barSeriesInfo.cend())
        return;
    const int chart = it.value().first;
    if (chart < 0 || chart >= m_chartList.size())
        return;
    m_chartList.at(chart)->setBarValue(it.value().second, value);
}
