#pragma once

#include <QHeaderView>

class QTableView;

// A header view whose section sizes are measured once per title and look and then shared
// by every section with the same title, font and look. Resizing a table's columns to
// their contents and laying the table out measure every section's title anew. The sizes
// are exactly QHeaderView's: the first section with a title and look is measured as it
// measures it. Sections with an icon or a size of their own, sort indicators and headers
// under a style sheet are measured as any.
class CachedSizeHeader : public QHeaderView
{
public:
    explicit CachedSizeHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Puts a cached-size header in place of the view's horizontal header, before the view
    // is given its model.
    static void installOn(QTableView *view);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
