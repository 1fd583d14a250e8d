#include "widgets/QClickLabel.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>

QClickLabel::QClickLabel(QWidget *parent) : QLabel(parent), m_effect(new QGraphicsOpacityEffect(this)) {}

QClickLabel::~QClickLabel()
{
    // Once installed, the widget owns the effect and deletes it itself.
    if (graphicsEffect() != m_effect)
        delete m_effect;
}

void QClickLabel::setOpacity(float opacity)
{
    m_opacity = opacity;
    m_effect->setOpacity(opacity);
    if (graphicsEffect() != m_effect)
        setGraphicsEffect(m_effect);
}

void QClickLabel::mousePressEvent(QMouseEvent * /*event*/) { emit clicked(); }
