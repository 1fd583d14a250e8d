#include "widgets/CachedSizeDelegate.h"

#include "widgets/SizeHintCache.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace {

// Everything besides the font that the style's measure of a text cell depends on.
struct CellLook
{
    QString text;
    bool textIsNull = true;
    int features = 0;
    int alignment = 0;
    int decorationPosition = 0;
    QSize decorationSize;
    QSize bounds; // wrapped texts are measured within the cell's rectangle
    int direction = 0;
    const QStyle *style = nullptr;

    bool operator==(const CellLook &other) const
    {
        return text == other.text && textIsNull == other.textIsNull && features == other.features
            && alignment == other.alignment && decorationPosition == other.decorationPosition
            && decorationSize == other.decorationSize && bounds == other.bounds && direction == other.direction
            && style == other.style;
    }
};

uint qHash(const CellLook &look, uint seed = 0) { return ::qHash(look.text, seed) ^ ::qHash(look.features, seed); }

SizeHintCache<CellLook, QSize> &cellHints()
{
    static SizeHintCache<CellLook, QSize> cache;
    return cache;
}

} // namespace

QSize CachedSizeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant own = index.data(Qt::SizeHintRole);
    if (own.isValid())
        return qvariant_cast<QSize>(own);
    const QWidget *widget = option.widget;
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const int pictured = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    if ((cell.features & pictured) || (widget && widget->testAttribute(Qt::WA_StyleSheet)))
        return QStyledItemDelegate::sizeHint(option, index);

    QStyle *style = widget ? widget->style() : QApplication::style();
    CellLook look;
    look.text = cell.text;
    look.textIsNull = cell.text.isNull();
    look.features = int(cell.features);
    look.alignment = int(cell.displayAlignment);
    look.decorationPosition = int(cell.decorationPosition);
    look.decorationSize = cell.decorationSize;
    look.bounds = cell.rect.isValid() ? cell.rect.size() : QSize();
    look.direction = int(cell.direction);
    look.style = style;
    return cellHints().hint(cell.font, widget ? widget->logicalDpiY() : 0, look,
                            [&] { return style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget); });
}
