#pragma once

#include "widgets/PolarPaint.h"

#include <QList>
#include <QWidget>

class QClickLabel;

// One tab of a phasor page: a legend of clickable entries, three to a row, above the
// diagram. Clicking an entry dims it and hides its phasor; clicking again restores both.
class PolarChart : public QWidget
{
    Q_OBJECT

public:
    PolarChart(const QString &tabTitle, const QVector<PolarSeries> &series, QWidget *paintParent);
    ~PolarChart() override;

    void setData(const QVector<PhasorPoint> &data);
    void toggleSeries(QClickLabel *label, int index);
    float maxMagnitude() const;

    PolarPaint *painter() const { return m_paint; }
    QList<QClickLabel *> legendLabels() const { return m_legend; }

private:
    PolarPaint *m_paint;
    QList<QClickLabel *> m_legend;
};
