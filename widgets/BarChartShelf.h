#pragma once

#include <QMultiHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtCharts/QChartGlobal>

QT_CHARTS_BEGIN_NAMESPACE
class QChart;
QT_CHARTS_END_NAMESPACE

class BarChartFrame;

// Charts of pages taken down, laid out as they were, for the next frame of the same title
// and categories. Laying a spectrum chart out measures each of its category labels through
// a text document several times and builds an item and a document for each: most of the
// time it takes to open a spectrum page. The charts of a page stay the same from one
// opening to the next, so they are built and laid out once and taken up again.
class BarChartShelf
{
public:
    BarChartShelf() = default;
    ~BarChartShelf();
    BarChartShelf(const BarChartShelf &) = delete;
    BarChartShelf &operator=(const BarChartShelf &) = delete;

    // Takes the frame's chart out of it; the frame is only to be deleted afterwards.
    void keep(BarChartFrame *frame);
    // A chart kept for this title and categories, or nullptr; the caller owns it.
    QtCharts::QChart *take(const QString &title, const QStringList &categories);

    int size() const { return m_charts.size(); }

private:
    QMultiHash<QPair<QString, QStringList>, QtCharts::QChart *> m_charts;
};
