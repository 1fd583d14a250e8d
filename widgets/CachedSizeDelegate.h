#pragma once

#include <QStyledItemDelegate>

// An item delegate whose size hints for text cells are measured once per text and look
// and then shared by every cell with the same text, font and look. Resizing a table's
// columns to their contents asks every cell for its size, and a cell measures its text
// anew each time. The hints are exactly QStyledItemDelegate's: the first cell with a text
// and look is measured as it measures it. Cells with an icon or a check box, cells with
// a size of their own and views under a style sheet are measured as any.
class CachedSizeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
