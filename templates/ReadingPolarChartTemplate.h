#pragma once

#include "templates/CommonTemplate.h"

#include <QVector>

class PolarChartFrame;
class QVBoxLayout;

// The phasor page: rows of captions and values above a boxed frame holding the
// phasor diagrams. The frame "mainFrame" carries what the value presenter needs to
// fill the diagrams: the chart frame, the chart type and the page's register ids in
// the order the presenter reads them.
class ReadingPolarChartTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit ReadingPolarChartTemplate(QObject *parent = nullptr);
    ~ReadingPolarChartTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    void buildPage(QWidget *pageArea, const PolarChartDefinition &definition, const PolarLabelSet &labels,
                   PolarChartType chartType, const QVector<int> &registerIds);

    PolarChartType chartType() const { return m_chartType; }
    QVector<int> registerIds() const { return m_registerIds; }

private:
    PolarChartType m_chartType = SequenceComponents;
    QVBoxLayout *m_frameLayout = nullptr;
    PolarChartFrame *m_chartFrame = nullptr;
    QVector<int> m_registerIds;
};
