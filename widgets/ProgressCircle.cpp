#include "widgets/ProgressCircle.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPropertyAnimation>

#include <algorithm>

ProgressCircle::ProgressCircle(QWidget *parent)
    : QWidget(parent),
      m_valueAnimation(new QPropertyAnimation(this, "visibleValue", this)),
      m_infiniteAnimation(new QPropertyAnimation(this, "infiniteAnimationValue", this))
{
    m_infiniteAnimation->setLoopCount(-1);
    m_infiniteAnimation->setDuration(1000);
    m_infiniteAnimation->setStartValue(0.0);
    m_infiniteAnimation->setEndValue(1.0);
    m_infiniteAnimation->start();
}

ProgressCircle::~ProgressCircle() = default;

void ProgressCircle::setValue(int value)
{
    if (value < 0)
        value = 0;
    if (value == m_value)
        return;
    m_valueAnimation->stop();
    m_valueAnimation->setStartValue(m_visibleValue);
    m_valueAnimation->setEndValue(value);
    m_valueAnimation->setDuration(250);
    m_valueAnimation->start();
    m_value = value;
    emit valueChanged(value);
}

void ProgressCircle::setMaximum(int maximum)
{
    if (maximum < 0)
        maximum = 0;
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    update();
    emit maximumChanged(maximum);
    if (m_maximum == 0)
        m_infiniteAnimation->start();
    else
        m_infiniteAnimation->stop();
}

void ProgressCircle::setInnerRadius(double innerRadius)
{
    innerRadius = std::clamp(innerRadius, 0.0, 1.0);
    if (innerRadius == m_innerRadius)
        return;
    m_innerRadius = innerRadius;
    update();
}

void ProgressCircle::setOuterRadius(double outerRadius)
{
    outerRadius = std::clamp(outerRadius, 0.0, 1.0);
    if (outerRadius == m_outerRadius)
        return;
    m_outerRadius = outerRadius;
    update();
}

void ProgressCircle::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ProgressCircle::setInfiniteAnimationValue(double value)
{
    m_infiniteAnimationValue = value;
    update();
}

void ProgressCircle::setVisibleValue(int value)
{
    if (value == m_visibleValue)
        return;
    m_visibleValue = value;
    update();
}

QString ProgressCircle::pixmapKey() const
{
    QColor opaque = m_color;
    opaque.setAlpha(255);
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
        .arg(m_infiniteAnimationValue)
        .arg(m_visibleValue)
        .arg(m_maximum)
        .arg(m_innerRadius)
        .arg(m_outerRadius)
        .arg(width())
        .arg(height())
        .arg(opaque.rgb());
}

QRectF ProgressCircle::squared(const QRectF &rect)
{
    if (rect.width() > rect.height()) {
        const double cut = (rect.width() - rect.height()) / 2;
        return rect.adjusted(cut, 0, -cut, 0);
    }
    const double cut = (rect.height() - rect.width()) / 2;
    return rect.adjusted(0, cut, 0, -cut);
}

QPixmap ProgressCircle::generatePixmap() const
{
    const QRectF square = squared(QRectF(rect()));
    QPixmap pixmap(square.size().toSize());
    pixmap.fill(QColor(0, 0, 0, 0));
    if (pixmap.isNull())
        return pixmap;

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QRectF ring = QRectF(pixmap.rect()).adjusted(1, 1, -1, -1);
    const double margin = ring.width() * (1.0 - m_outerRadius) / 2.0;
    ring.adjust(margin, margin, -margin, -margin);
    const double innerRadius = ring.width() * m_innerRadius / 2.0;

    const QColor track(225, 225, 225, 255);
    painter.setPen(track);
    painter.setBrush(QBrush(track, Qt::SolidPattern));
    painter.drawPie(ring, 0, 5760);

    painter.setPen(m_color);
    painter.setBrush(QBrush(m_color, Qt::SolidPattern));
    if (m_maximum == 0) {
        painter.drawPie(ring, static_cast<int>(-m_infiniteAnimationValue * 360 * 16), 864);
    } else {
        const int shown = std::min(m_visibleValue, m_maximum);
        painter.drawPie(ring, 1440, static_cast<int>(-static_cast<double>(shown) * 360 * 16 / m_maximum));
    }

    const QPen rim(QColor(0, 0, 0, 60));
    painter.setPen(rim);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.drawEllipse(ring.center(), innerRadius, innerRadius);

    painter.setBrush(Qt::NoBrush);
    painter.drawArc(ring, 0, 5760);
    return pixmap;
}

void ProgressCircle::paintEvent(QPaintEvent * /*event*/)
{
    const QString key = pixmapKey();
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = generatePixmap();
        QPixmapCache::insert(key, pixmap);
    }
    QPainter painter(this);
    painter.drawPixmap(static_cast<int>(0.5 * (width() - pixmap.width())),
                       static_cast<int>(0.5 * (height() - pixmap.height())), pixmap);
}
