#include "templates/SectionPageTemplate.h"

#include <QGridLayout>
#include <QWidget>

SectionPageTemplate::SectionPageTemplate(QObject *parent) : CommonTemplate(parent) {}

void SectionPageTemplate::nextCell(int columns, int &itemRow, int &itemCol)
{
    if (itemCol < columns - 1) {
        ++itemCol;
    } else {
        itemCol = 0;
        ++itemRow;
    }
}

SectionPageTemplate::SectionExtent SectionPageTemplate::placeGroups(const QVector<GroupLayout> &layouts,
                                                                    const QString &section, const GroupPlacer &place)
{
    int row = 0;
    int col = 0;
    int widest = 0;
    for (const GroupLayout &layout : layouts) {
        if (layout.section != section)
            continue;
        for (const QVector<QString> &layoutRow : layout.rows) {
            int rowWidth = 0;
            for (const QString &layoutString : layoutRow) {
                GroupSlot slot;
                slot.cell = LayoutCell::parse(layoutString);
                int columns = slot.cell.columns;
                widest = qMax(widest, columns);
                rowWidth += columns;

                // Compared by text, as the layouts were drawn: a row that repeats its
                // last group's string ends at the first of them.
                const bool last = layoutString == layoutRow.last();
                if (last && col + columns < widest)
                    columns = widest - col;

                slot.row = row;
                slot.column = col;
                slot.rowSpan = qMax(1, slot.cell.rows);
                slot.columnSpan = qMax(1, columns);
                slot.widest = widest;
                row += place(slot);

                col += columns;
                if (last) {
                    col = 0;
                    row += slot.cell.rows;
                }
            }
            widest = qMax(widest, rowWidth);
        }
    }
    return SectionExtent{row, widest};
}

QVector<PageItem> SectionPageTemplate::groupItems(const SectionGroups &section, const QString &title)
{
    QVector<PageItem> items;
    for (const ItemGroup &group : section.groups)
        if (group.name == title)
            items = group.items;
    return items;
}

void SectionPageTemplate::fillGroupGrid(QWidget *groupFrame, QGridLayout *groupGrid, const QVector<PageItem> &items,
                                        int columns, ItemInfoMap &infoMap)
{
    int itemRow = 0;
    int itemCol = 0;
    for (const PageItem &item : items) {
        auto *container = new QWidget(groupFrame);
        const QSize size = buildItem(container, item);
        writeItemDebugLine(item, size);
        groupGrid->addWidget(container, itemRow, itemCol);
        nextCell(columns, itemRow, itemCol);
        recordItem(infoMap, item);
    }
}

QMargins SectionPageTemplate::pageMargins(const LayoutMargins &margins)
{
    return QMargins(margins.pageHorizontal, margins.pageVertical, margins.pageHorizontal, margins.pageVertical);
}

QMargins SectionPageTemplate::sectionMargins(const LayoutMargins &margins)
{
    return QMargins(margins.sectionHorizontal, margins.sectionVertical, margins.sectionHorizontal,
                    margins.sectionVertical);
}

QMargins SectionPageTemplate::groupMargins(const LayoutMargins &margins)
{
    return QMargins(margins.groupHorizontal, margins.groupVertical, margins.groupHorizontal, margins.groupVertical);
}
