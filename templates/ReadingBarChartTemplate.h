#pragma once

#include "templates/CommonTemplate.h"
#include "widgets/BarChartShelf.h"

#include <QList>
#include <QMap>
#include <QPair>

class BarChartFrame;
class QVBoxLayout;

// Register id to (chart index, bar index) on a bar-chart page. Qt knows this map
// type as a meta type by itself, so it travels in a QVariant as it is.
using BarSeriesInfo = QMap<int, QPair<int, int>>;

// The spectrum pages: one boxed frame holding a column of bar charts, one per chart
// definition. The frame "mainFrame" publishes the charts ("chartViewlist") and the
// bar of every register ("barSeriesInfo") for the value presenter.
class ReadingBarChartTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit ReadingBarChartTemplate(QObject *parent = nullptr);
    ~ReadingBarChartTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const QVector<BarChartDefinition> &charts);
    void setBarValue(int registerId, float value);

    QList<BarChartFrame *> chartList() const { return m_chartList; }
    BarSeriesInfo barSeriesInfo() const { return m_barSeriesInfo; }

private:
    QVBoxLayout *m_chartLayout = nullptr;
    QList<BarChartFrame *> m_chartList;
    BarSeriesInfo m_barSeriesInfo;
    // The laid-out charts of the pages taken down, for the next build of those pages.
    BarChartShelf m_laidOutCharts;
};
