#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;

// A label that reports mouse presses and can be dimmed (the phasor legend).
class QClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit QClickLabel(QWidget *parent = nullptr);
    ~QClickLabel() override;

    // 0 invisible to 1 opaque. The effect is installed on the first call only,
    // so a label that is never dimmed paints without one.
    void setOpacity(float opacity);
    float opacity() const { return m_opacity; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    float m_opacity = 1.0f;
    QGraphicsOpacityEffect *m_effect;
};
