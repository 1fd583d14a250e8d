#include "templates/SettingTableTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/TemplatesLogging.h"
#include "widgets/ShadedBoxFrame.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString settingGroupName = QStringLiteral("Setting");

// The editors a table cell can hold.
const QVector<int> tableCellKinds = {ItemKind::Label, ItemKind::CheckBox, ItemKind::BitCheckBox, ItemKind::ComboBox,
                                     ItemKind::LineEdit};

// The table, with one row per group but the "Setting" group.
QTableWidget *createTable(QWidget *pageArea, const TableDefinition &table)
{
    int tableRows = 0;
    for (const ItemGroup &group : table.rows)
        if (group.name != settingGroupName)
            ++tableRows;

    auto *tableWidget = new QTableWidget(pageArea);
    tableWidget->setObjectName(QStringLiteral("mainTableWidget"));
    tableWidget->setColumnCount(table.headers.size());
    tableWidget->setRowCount(tableRows);
    tableWidget->setHorizontalHeaderLabels(table.headers);
    tableWidget->verticalHeader()->hide();
    return tableWidget;
}

// Merges the listed cell regions in order; one outside the table is left out.
void applySpans(QTableWidget *tableWidget, const QVector<CellSpan> &spans)
{
    for (const CellSpan &span : spans) {
        if (span.row < 0 || span.column < 0 || span.row >= tableWidget->rowCount()
            || span.column >= tableWidget->columnCount()) {
            qCDebug(lcTemplates) << "Cell span outside the table is left out:" << span.row << span.column;
            continue;
        }
        tableWidget->setSpan(span.row, span.column, span.rowSpan, span.columnSpan);
    }
}

// Columns as wide as their widest cell or header, so that every editor and header
// text shows whole; rows as high as their editors.
//
// Each resized section tells the table, which then starts timers to lay itself out
// again and, as the table has spans, to repaint its whole viewport. Those timers fire
// only after the page's first paint and would have every cell widget drawn a second
// time. A table not shown yet (a new one is shown with its page) is laid out for its
// sections' sizes when it gets its first size, before it is drawn, so its headers need
// not tell it.
void sizeToContents(QTableWidget *tableWidget)
{
    const bool shown = tableWidget->isVisible();
    const QSignalBlocker columns(shown ? nullptr : tableWidget->horizontalHeader());
    const QSignalBlocker rows(shown ? nullptr : tableWidget->verticalHeader());
    tableWidget->resizeColumnsToContents();
    tableWidget->resizeRowsToContents();
}

} // namespace

SettingTableTemplate::SettingTableTemplate(QObject *parent) : CommonTemplate(parent) {}

ItemInfoMap SettingTableTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return ItemInfoMap();
    const TableDefinition table = organizer->getSettingTable(pageName);
    const QVector<CellSpan> spans = organizer->getSettingTableSpans(pageName);
    return buildPage(pageArea, table, spans);
}

void SettingTableTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void SettingTableTemplate::clearPage(QWidget *pageArea)
{
    if (!pageArea)
        return;
    discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
    discard(pageArea->findChild<QFrame *>(QStringLiteral("settingFrame")));
    discard(pageArea->findChild<QPushButton *>(QStringLiteral("updateButton")));
    discard(pageArea->findChild<QTableWidget *>(QStringLiteral("mainTableWidget")));
}

ItemInfoMap SettingTableTemplate::buildPage(QWidget *pageArea, const TableDefinition &table,
                                            const QVector<CellSpan> &spans)
{
    ItemInfoMap infoMap;
    if (!pageArea)
        return infoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(), Qt::AlignCenter);
    addUpdateButton(pageArea, mainLayout);

    QTableWidget *tableWidget = createTable(pageArea, table);
    int row = 0;
    for (const ItemGroup &group : table.rows) {
        if (group.name == settingGroupName) {
            addSettingFrame(pageArea, mainLayout, group, infoMap);
        } else {
            fillTableRow(tableWidget, row, group, infoMap);
            ++row;
        }
    }
    applySpans(tableWidget, spans);

    sizeToContents(tableWidget);
    tableWidget->setAlternatingRowColors(true);
    mainLayout->addWidget(tableWidget);
    return infoMap;
}

void SettingTableTemplate::addSettingFrame(QWidget *pageArea, QVBoxLayout *mainLayout, const ItemGroup &group,
                                           ItemInfoMap &infoMap)
{
    auto *settingFrame = new ShadedBoxFrame(pageArea);
    settingFrame->setObjectName(QStringLiteral("settingFrame"));
    styleFrame(settingFrame);
    mainLayout->addWidget(settingFrame);
    auto *settingGrid = new QGridLayout(settingFrame);
    settingGrid->setContentsMargins(5, 5, 5, 5);
    settingGrid->setAlignment(Qt::AlignLeft);
    for (const PageItem &item : group.items) {
        auto *container = new QWidget(settingFrame);
        createItemWidget(container, item, {ItemKind::CheckBox});
        settingGrid->addWidget(container, settingGrid->rowCount(), 0);
        recordItem(infoMap, item);
    }
}

void SettingTableTemplate::fillTableRow(QTableWidget *tableWidget, int row, const ItemGroup &group,
                                        ItemInfoMap &infoMap)
{
    tableWidget->setItem(row, 0, new QTableWidgetItem(group.name, 0));
    int col = 1;
    for (const PageItem &item : group.items) {
        if (col >= tableWidget->columnCount()) {
            // More items than columns: the cell does not exist, so the item
            // cannot be shown; build the row as far as it goes.
            qCDebug(lcTemplates) << "Table row" << group.name << "has more items than columns; item" << item.registerId
                                 << "is left out";
            ++col;
            continue;
        }
        auto *container = new QWidget(tableWidget);
        createItemWidget(container, item, tableCellKinds);
        if (item.definition.itemKind == ItemKind::NoWidget) {
            delete container; // never shown: the cell stays empty
        } else {
            tableWidget->setCellWidget(row, col, container);
            recordItem(infoMap, item);
        }
        ++col;
    }
}
