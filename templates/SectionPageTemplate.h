#pragma once

#include "templates/CommonTemplate.h"

#include <functional>

class QGridLayout;

// The base of the two pages whose items lie in groups on section grids, placed by the
// page's layout strings: the settings page (kind 0) and the numeric readings page
// (kind 7). It walks the layout strings and fills each group's grid with its items;
// the page says what a section and a group look like and which widget an item becomes.
class SectionPageTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit SectionPageTemplate(QObject *parent = nullptr);

    // Moves an item cursor to the next cell of a grid of the given columns.
    static void nextCell(int columns, int &itemRow, int &itemCol);

protected:
    // Where one group goes on its section's grid.
    struct GroupSlot
    {
        LayoutCell cell; // the group's layout string: title, rows, columns
        int row = 0;     // top-left cell on the section grid
        int column = 0;
        int rowSpan = 1;    // at least one cell, even for a malformed span of 0
        int columnSpan = 1; // the last group of a row reaches to the widest column so far
        int widest = 0;     // the widest row of the section so far, in grid columns
    };
    // How much of the section grid the groups took.
    struct SectionExtent
    {
        int rows = 0;
        int widest = 0;
    };
    // Places one group and returns the grid rows it took above the group itself (a
    // title line), which push everything after it down.
    using GroupPlacer = std::function<int(const GroupSlot &slot)>;

    // Walks the layout strings of the named section row by row and hands each group's
    // slot to place, in order.
    static SectionExtent placeGroups(const QVector<GroupLayout> &layouts, const QString &section,
                                     const GroupPlacer &place);
    // The items of the section's group of that title; of two groups of one title the
    // last wins, a title without group has none.
    static QVector<PageItem> groupItems(const SectionGroups &section, const QString &title);
    // Builds the items into their containers on the group's grid, row by row, columns
    // wide, writes each item's debug line and enters it in the page's map.
    void fillGroupGrid(QWidget *groupFrame, QGridLayout *groupGrid, const QVector<PageItem> &items, int columns,
                       ItemInfoMap &infoMap);

    // The widget the page makes for one item; an item without one keeps an empty
    // container in its cell.
    virtual QSize buildItem(QWidget *container, const PageItem &item) = 0;

    // The page's margin pairs as Qt margins: the first value of each pair is the top
    // and bottom margin, the second the left and right.
    static QMargins pageMargins(const LayoutMargins &margins);
    static QMargins sectionMargins(const LayoutMargins &margins);
    static QMargins groupMargins(const LayoutMargins &margins);
};
