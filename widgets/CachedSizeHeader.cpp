#include "widgets/CachedSizeHeader.h"

#include "widgets/SizeHintCache.h"

#include <QStyle>
#include <QTableView>

namespace {

// Everything besides the font that the style's measure of a section depends on.
struct SectionLook
{
    QString title;
    bool titleIsNull = true;
    int orientation = 0;
    int alignment = 0;
    int direction = 0;
    const QStyle *style = nullptr;

    bool operator==(const SectionLook &other) const
    {
        return title == other.title && titleIsNull == other.titleIsNull && orientation == other.orientation
            && alignment == other.alignment && direction == other.direction && style == other.style;
    }
};

uint qHash(const SectionLook &look, uint seed = 0)
{
    return ::qHash(look.title, seed) ^ ::qHash(look.orientation, seed);
}

SizeHintCache<SectionLook, QSize> &sectionHints()
{
    static SizeHintCache<SectionLook, QSize> cache;
    return cache;
}

} // namespace

CachedSizeHeader::CachedSizeHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent) {}

void CachedSizeHeader::installOn(QTableView *view)
{
    // The view's own header is made clickable and highlighting; the one put in its place
    // keeps that.
    const QHeaderView *own = view->horizontalHeader();
    auto *header = new CachedSizeHeader(Qt::Horizontal, view);
    header->setSectionsClickable(own->sectionsClickable());
    header->setHighlightSections(own->highlightSections());
    view->setHorizontalHeader(header);
}

QSize CachedSizeHeader::sectionSizeFromContents(int logicalIndex) const
{
    ensurePolished();
    const QAbstractItemModel *m = model();
    if (!m || isSortIndicatorShown() || testAttribute(Qt::WA_StyleSheet)
        || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid()
        || m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);

    // QHeaderView measures a section in its model font or else its own.
    const QVariant fontData = m->headerData(logicalIndex, orientation(), Qt::FontRole);
    const QFont font = fontData.isValid() && fontData.canConvert<QFont>() ? qvariant_cast<QFont>(fontData)
                                                                          : this->font();
    const QString title = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    SectionLook look;
    look.title = title;
    look.titleIsNull = title.isNull();
    look.orientation = int(orientation());
    look.alignment = int(defaultAlignment());
    look.direction = int(layoutDirection());
    look.style = style();
    return sectionHints().hint(font, logicalDpiY(), look,
                               [this, logicalIndex] { return QHeaderView::sectionSizeFromContents(logicalIndex); });
}
