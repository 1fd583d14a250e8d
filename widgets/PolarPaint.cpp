#include "widgets/PolarPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>

#include <cmath>

namespace {
QPen linePen(const QColor &colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
} // namespace

PolarPaint::PolarPaint(const QString & /*tabTitle*/, const QVector<PolarSeries> &series, QWidget *parent)
    : QWidget(parent), m_ringSpacing(32.0f), m_maxMagnitude(100.0f), m_series(series)
{
    // Lengths are fixed in pixels: the outer circle has radius 160 and the labels
    // reach about 185. Without a minimum the centred page layouts would give the
    // widget no room and the diagram would be cut away.
    setMinimumSize(400, 400);
    show();
}

PolarPaint::~PolarPaint() = default;

void PolarPaint::setData(const QVector<PhasorPoint> &data)
{
    m_data = data;
    update();
}

void PolarPaint::setSeriesVisible(int index, bool visible)
{
    if (index >= 0 && index < m_series.size())
        m_series[index].visible = visible;
}

QPoint PolarPaint::centre() const { return QPoint(width() / 2, height() / 2); }

void PolarPaint::paintEvent(QPaintEvent * /*event*/)
{
    drawCircle(static_cast<int>(m_ringSpacing), 1);
    drawCircle(static_cast<int>(m_ringSpacing * 3.0f), 1);
    drawCircle(static_cast<int>(m_ringSpacing * 5.0f), 2);
    drawAngleLabels();
    for (int i = 0; i < m_series.size(); ++i) {
        if (i >= m_data.size() || !m_series.at(i).visible)
            continue;
        drawArrow(m_data.at(i).first, m_data.at(i).second, m_series.at(i).colour);
    }
}

void PolarPaint::drawCircle(int radius, int penWidth)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(linePen(QColor("#111111"), penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre(), radius, radius);
}

void PolarPaint::drawAngleLabels()
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(centre());
    painter.setPen(linePen(QColor("#333333"), 2));
    // Each label starts just past the outer circle, 2 degrees counter-clockwise of
    // its angle, and runs along the circle clockwise.
    const int radius = static_cast<int>(-m_ringSpacing * 5.0f - 10.0f);
    const QFontMetrics metrics = painter.fontMetrics();
    for (int k = 0; k < 8; ++k) {
        const QString text = QString::number(k * 45);
        const double turn = 88.0 - 45.0 * k;
        painter.save();
        painter.rotate(turn);
        if (std::cos(turn * M_PI / 180.0) < -0.1) {
            // Below the circle's middle a label running clockwise would stand on its head
            // (225, 270, 315). Turned half round it covers the same place and reads upright.
            painter.rotate(180.0);
            painter.drawText(QPoint(-metrics.horizontalAdvance(text), -radius + metrics.ascent() - metrics.descent()),
                             text);
        } else {
            painter.drawText(QPoint(0, radius), text);
        }
        painter.restore();
    }
}

void PolarPaint::drawArrow(double angle, double magnitude, const QColor &colour)
{
    // A phasor that is not a number has no direction or length to show.
    if (!std::isfinite(angle) || !std::isfinite(magnitude))
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(centre());

    // Short phasors keep a visible stub; long ones end on the outer circle.
    if (magnitude < 3.0)
        magnitude = 3.0;
    if (magnitude > m_maxMagnitude)
        magnitude = m_maxMagnitude;

    // Qt turns clockwise for positive angles on screen; after this the positive y
    // axis points along the phasor.
    painter.rotate(-(std::fmod(angle, 360.0) + 90.0));
    const int length = static_cast<int>(magnitude / m_maxMagnitude * m_ringSpacing * 5.0);

    QPolygon head;
    head << QPoint(0, length) << QPoint(-5, length - 10) << QPoint(5, length - 10);
    painter.setPen(linePen(colour, 3));
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    painter.drawPolygon(head, Qt::OddEvenFill);

    painter.setPen(linePen(colour, 2));
    painter.drawLine(QPoint(0, 0), QPoint(0, length));
}
