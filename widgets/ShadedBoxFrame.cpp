#include "widgets/ShadedBoxFrame.h"

#include <QPainter>
#include <QStyle>

ShadedBoxFrame::ShadedBoxFrame(QWidget *parent) : QFrame(parent) {}

bool ShadedBoxFrame::drawsBoxItself() const
{
    // Fusion draws a box frame as the common style does, with qDrawShadeRect: lines of
    // two pixels and more as below, a single line as rectangles of its own. A frame too
    // small for its lines draws them crossed, which is left to that code.
    const QRect r = frameRect();
    const int lines = lineWidth();
    return frameShape() == QFrame::Box && frameShadow() != QFrame::Plain && midLineWidth() == 0 && lines > 1
        && r.width() > 4 * lines && r.height() > 4 * lines && devicePixelRatioF() == 1.0
        && !testAttribute(Qt::WA_StyleSheet) && qstrcmp(style()->metaObject()->className(), "QFusionStyle") == 0;
}

void ShadedBoxFrame::paintEvent(QPaintEvent *event)
{
    if (!drawsBoxItself()) {
        QFrame::paintEvent(event);
        return;
    }
    const bool sunken = frameShadow() == QFrame::Sunken;
    const QColor lit = palette().light().color();
    const QColor dark = palette().dark().color();
    const QColor first = sunken ? dark : lit;
    const QColor second = sunken ? lit : dark;
    const QRect r = frameRect();
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const int width = lineWidth();
    QPainter p(this);
    // The lines of qDrawShadeRect, in its order (later ones cover the corners of
    // earlier ones), each end pixel included: first the outer top and left edges and
    // the inner bottom and right edges, then the outer bottom and right edges and the
    // inner top and left edges.
    auto row = [&p](int y, int from, int to, const QColor &colour) {
        p.fillRect(QRect(QPoint(from, y), QPoint(to, y)), colour);
    };
    auto column = [&p](int x, int from, int to, const QColor &colour) {
        p.fillRect(QRect(QPoint(x, from), QPoint(x, to)), colour);
    };
    for (int i = 0, k = width; i < width; ++i, ++k) {
        column(x1 + i, y1 + i, y2 - i, first);
        row(y1 + i, x1 + i, x2 - i, first);
        row(y2 - k, x1 + k, x2 - k, first);
        column(x2 - k, y1 + k, y2 - k, first);
    }
    for (int i = 0, k = width; i < width; ++i, ++k) {
        row(y2 - i, x1 + 1 + i, x2 - i, second);
        column(x2 - i, y1 + i + 1, y2 - i, second);
        column(x1 + k, y1 + k, y2 - k, second);
        row(y1 + k, x1 + k, x2 - k, second);
    }
}
