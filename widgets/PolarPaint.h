#pragma once

#include "pages/PageModel.h"

#include <QPair>
#include <QVector>
#include <QWidget>

// One phasor: angle in degrees (0 right, positive counter-clockwise on screen),
// then magnitude.
using PhasorPoint = QPair<float, float>;

// Draws one phasor diagram: three grid circles, eight angle labels and one arrow
// per visible series, its length proportional to the magnitude up to full scale.
// There is no magnitude scale; lengths are in pixels and do not follow the widget's
// size, so what falls outside the widget is cut off.
class PolarPaint : public QWidget
{
    Q_OBJECT

public:
    PolarPaint(const QString &tabTitle, const QVector<PolarSeries> &series, QWidget *parent = nullptr);
    ~PolarPaint() override;

    // Replaces the phasors (one per series, in series order) and repaints.
    void setData(const QVector<PhasorPoint> &data);
    // Changes the painter's own copy of the series; shown at the next repaint.
    void setSeriesVisible(int index, bool visible);
    float maxMagnitude() const { return m_maxMagnitude; }

    QVector<PhasorPoint> data() const { return m_data; }
    QVector<PolarSeries> series() const { return m_series; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawCircle(int radius, int penWidth);
    void drawAngleLabels();
    void drawArrow(double angle, double magnitude, const QColor &colour);
    QPoint centre() const;

    float m_ringSpacing;
    float m_maxMagnitude;
    QVector<PhasorPoint> m_data;
    QVector<PolarSeries> m_series;
};
