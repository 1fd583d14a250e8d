#include "templates/DeferredSections.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <climits>

namespace {

QScrollArea *scrollAreaOf(QWidget *pageArea)
{
    QWidget *viewport = pageArea ? pageArea->parentWidget() : nullptr;
    auto *scroll = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    return scroll && scroll->widget() == pageArea ? scroll : nullptr;
}

bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}

} // namespace

DeferredSections::DeferredSections(QWidget *pageArea, QVector<Section> sections, Builder build)
    : area(pageArea), scrollArea(scrollAreaOf(pageArea)), sections(std::move(sections)), build(std::move(build))
{
    if (!area || isComplete())
        return;
    area->installEventFilter(this);
    if (scrollArea)
        scrollArea->viewport()->installEventFilter(this);
    // Focus moving into the page's last built section, by click or by key.
    qApp->installEventFilter(this);
}

DeferredSections::~DeferredSections() { stopWatching(); }

void DeferredSections::stopWatching()
{
    qApp->removeEventFilter(this);
    if (area)
        area->removeEventFilter(this);
    if (scrollArea)
        scrollArea->viewport()->removeEventFilter(this);
}

int DeferredSections::sightBottom(int ahead) const
{
    if (!scrollArea)
        return INT_MAX;
    return scrollArea->verticalScrollBar()->value() + scrollArea->viewport()->height() + ahead;
}

QVector<int> DeferredSections::estimatedTops() const
{
    QVector<int> tops(sections.size(), INT_MAX);
    QLayout *layout = area->layout();
    if (!layout)
        return tops;
    int y = layout->contentsMargins().top();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        for (int k = built; k < sections.size(); ++k) {
            if (widget && widget == sections.at(k).frame)
                tops[k] = y;
        }
        // The layout item of a widget not shown yet reads empty: ask the widget itself.
        if (widget)
            y += qBound(widget->minimumHeight(), widget->sizeHint().height(), widget->maximumHeight());
        y += layout->spacing();
    }
    return tops;
}

void DeferredSections::buildInSight(int ahead)
{
    if (building || isComplete() || !area)
        return;
    const int bottom = sightBottom(ahead);
    const QVector<int> tops = estimatedTops();
    int last = -1;
    for (int k = built; k < sections.size(); ++k) {
        if (tops.at(k) < bottom)
            last = k;
    }
    buildThrough(last);
}

void DeferredSections::buildThrough(int index)
{
    if (building || index < built)
        return;
    building = true;
    for (int k = built; k <= index && k < sections.size(); ++k) {
        sections[k].frame = build(k);
        built = k + 1;
    }
    building = false;
    if (isComplete())
        stopWatching();
}

int DeferredSections::sectionOf(const QWidget *widget) const
{
    for (int k = 0; k < built; ++k) {
        const QWidget *frame = sections.at(k).frame;
        if (frame && frame->isAncestorOf(widget))
            return k;
    }
    return -1;
}

void DeferredSections::followFocus(QWidget *widget, Qt::FocusReason reason)
{
    const int section = sectionOf(widget);
    // The next section the focus can move on to must stand when it leaves this one.
    int next = section + 1;
    while (next < sections.size() && !sections.at(next).takesFocus)
        ++next;
    // Going back from what follows the page lands on the last widget built so far:
    // the page's own last one must be there to take it.
    bool lastBuilt = reason == Qt::BacktabFocusReason;
    for (QWidget *w = widget->nextInFocusChain(); lastBuilt && w != widget && area->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if (takesTabFocus(w) && !widget->isAncestorOf(w))
            lastBuilt = false;
    }
    if (!lastBuilt) {
        buildThrough(next);
        return;
    }
    buildAll();
    QWidget *last = widget;
    for (QWidget *w = widget->nextInFocusChain(); w != widget && area->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (takesTabFocus(w) && !last->isAncestorOf(w))
            last = w;
    }
    if (last != widget)
        last->setFocus(Qt::BacktabFocusReason);
}

bool DeferredSections::eventFilter(QObject *watched, QEvent *event)
{
    if (building || !area)
        return false;
    switch (event->type()) {
    case QEvent::Move:
        // Scrolling moves the page; the first placing of a shown page does not.
        // Sections within half a screen of sight are built before they scroll in.
        if (watched == area && static_cast<QMoveEvent *>(event)->oldPos().y() != area->y())
            buildInSight(scrollArea ? scrollArea->viewport()->height() / 2 : 0);
        break;
    case QEvent::Resize:
        // The page or its window grown.
        if ((watched == area || (scrollArea && watched == scrollArea->viewport()))
            && static_cast<QResizeEvent *>(event)->oldSize().isValid())
            buildInSight(0);
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType() && area->isAncestorOf(static_cast<QWidget *>(watched)))
            followFocus(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)->reason());
        break;
    default:
        break;
    }
    return false;
}
