#include "widgets/FrameFit.h"

#include "widgets/TextFit.h"

#include <QEvent>
#include <QLayout>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace {

void markGrowth(QWidget *frame, const QSize &drawn)
{
    if (frame->width() > drawn.width())
        frame->setProperty(drawnWidthProperty, drawn.width());
    if (frame->height() > drawn.height())
        frame->setProperty(drawnHeightProperty, drawn.height());
}

// Watches the frame for its layout asking to be redone, which is how a change of its
// items' sizes reaches it, and for its first showing, when styles and fonts have been
// resolved.
class FrameFollower : public QObject
{
public:
    FrameFollower(QWidget *frame, const QSize &drawn, std::function<void()> afterResize)
        : QObject(frame), m_frame(frame), m_drawn(drawn), m_afterResize(std::move(afterResize))
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_frame && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            follow();
        return false;
    }

private:
    void follow()
    {
        const QSize size = sizeHoldingLayout(m_frame, m_frame->size());
        if (size == m_frame->size())
            return;
        m_frame->setFixedSize(size);
        markGrowth(m_frame, m_drawn);
        if (m_afterResize)
            m_afterResize();
    }

    QWidget *m_frame;
    QSize m_drawn;
    std::function<void()> m_afterResize;
};

} // namespace

QSize sizeHoldingLayout(const QWidget *frame, const QSize &size)
{
    // An empty layout cuts nothing, whatever its margins.
    QLayout *layout = frame->layout();
    if (!layout || layout->isEmpty())
        return size;
    const QSize minimum = layout->totalMinimumSize();
    const int width = qMax(size.width(), minimum.width());
    int height = minimum.height();
    // Word-wrapped captions need fewer lines at the frame's width than at the layout's
    // least width, which totalMinimumSize assumes.
    if (layout->hasHeightForWidth()) {
        const QMargins margins = frame->contentsMargins();
        height = layout->minimumHeightForWidth(width - margins.left() - margins.right()) + margins.top()
            + margins.bottom();
    }
    return QSize(width, qMax(size.height(), height));
}

QSize drawnSizeOf(const QWidget *frame)
{
    const QVariant width = frame->property(drawnWidthProperty);
    const QVariant height = frame->property(drawnHeightProperty);
    return QSize(width.isValid() ? width.toInt() : frame->width(), height.isValid() ? height.toInt() : frame->height());
}

void fixFrameSize(QWidget *frame, const QSize &drawn, std::function<void()> afterResize)
{
    frame->setFixedSize(sizeHoldingLayout(frame, drawn));
    markGrowth(frame, drawn);
    frame->installEventFilter(new FrameFollower(frame, drawn, std::move(afterResize)));
}
