#pragma once

#include <QColor>
#include <QWidget>

class QPropertyAnimation;

// A circular progress indicator: an arc from twelve o'clock that grows clockwise
// towards the value, animated; while the maximum is 0 a wedge spins instead.
// Each distinct look is drawn once and kept in Qt's pixmap cache.
class ProgressCircle : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(double innerRadius READ innerRadius WRITE setInnerRadius)
    Q_PROPERTY(double outerRadius READ outerRadius WRITE setOuterRadius)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(double infiniteAnimationValue READ infiniteAnimationValue WRITE setInfiniteAnimationValue)
    Q_PROPERTY(int visibleValue READ visibleValue WRITE setVisibleValue)

public:
    explicit ProgressCircle(QWidget *parent = nullptr);
    ~ProgressCircle() override;

    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    double innerRadius() const { return m_innerRadius; }
    double outerRadius() const { return m_outerRadius; }
    QColor color() const { return m_color; }
    double infiniteAnimationValue() const { return m_infiniteAnimationValue; }
    int visibleValue() const { return m_visibleValue; }

    QPropertyAnimation *valueAnimation() const { return m_valueAnimation; }
    QPropertyAnimation *infiniteAnimation() const { return m_infiniteAnimation; }

    // The cache key of the current look.
    QString pixmapKey() const;
    // The look drawn on a transparent pixmap of the centred square.
    QPixmap generatePixmap() const;
    static QRectF squared(const QRectF &rect);

signals:
    void valueChanged(int value);
    void maximumChanged(int maximum);

public slots:
    void setValue(int value);
    void setMaximum(int maximum);
    void setInnerRadius(double innerRadius);
    void setOuterRadius(double outerRadius);
    void setColor(QColor color);

private slots:
    void setInfiniteAnimationValue(double value);
    void setVisibleValue(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = 0;
    int m_maximum = 0;
    double m_innerRadius = 0.6;
    double m_outerRadius = 1.0;
    QColor m_color = QColor(110, 190, 235, 255);
    int m_visibleValue = 0;
    QPropertyAnimation *m_valueAnimation;
    QPropertyAnimation *m_infiniteAnimation;
    double m_infiniteAnimationValue = 0.0;
};
