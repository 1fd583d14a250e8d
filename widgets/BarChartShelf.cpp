/*
 * Moves charts between frames through a hash that owns them in the meantime.
 */
#include "widgets/BarChartShelf.h"

#include "widgets/BarChartFrame.h"

#include <QtCharts/QChart>

BarChartShelf::~BarChartShelf() { qDeleteAll(m_charts); }

void BarChartShelf::keep(BarChartFrame *frame)
{
    if (QtCharts::QChart *chart = frame->takeChart())
        m_charts.insert(qMakePair(frame->title(), frame->categories()), chart);
}

QtCharts::QChart *BarChartShelf::take(const QString &title, const QStringList &categories)
{
    // Removes a single entry, so the destructor cannot delete a chart handed out.
    return m_charts.take(qMakePair(title, categories));
}
