#include "templates/SettingTableTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/TemplatesLogging.h"
#include "widgets/SheetLook.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString settingGroupName = QStringLiteral("Setting");
}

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

QSize SettingTableTemplate::buildCell(QWidget *container, const PageItem &item)
{
    const QJsonObject &properties = item.definition.properties;
    switch (item.definition.itemKind) {
    case ItemKind::Label:
        return createLabelItem(container, properties, item);
    case ItemKind::CheckBox:
        return createCheckBoxItem(container, properties, item);
    case ItemKind::BitCheckBox:
        return createBitCheckBoxItem(container, properties, item);
    case ItemKind::ComboBox:
        return createComboBoxItem(container, properties, item);
    case ItemKind::LineEdit:
        return createLineEditItem(container, properties, item);
    default:
        return QSize(0, 0);
    }
}

ItemInfoMap SettingTableTemplate::buildPage(QWidget *pageArea, const TableDefinition &table,
                                            const QVector<CellSpan> &spans)
{
    ItemInfoMap infoMap;
    if (!pageArea)
        return infoMap;
    removeLayout(pageArea);

    auto *mainLayout = new QVBoxLayout(pageArea);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setAlignment(Qt::AlignCenter);

    auto *updateButton = new QPushButton(QStringLiteral("Update"), pageArea);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setFixedSize(120, 30);
    SheetLook::apply(updateButton, QLatin1String(actionButtonStyle));
    mainLayout->addWidget(updateButton);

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

    int row = 0;
    for (const ItemGroup &group : table.rows) {
        if (group.name == settingGroupName) {
            auto *settingFrame = new QFrame(pageArea);
            settingFrame->setObjectName(QStringLiteral("settingFrame"));
            styleFrame(settingFrame);
            mainLayout->addWidget(settingFrame);
            auto *settingGrid = new QGridLayout(settingFrame);
            settingGrid->setContentsMargins(5, 5, 5, 5);
            settingGrid->setAlignment(Qt::AlignLeft);
            for (const PageItem &item : group.items) {
                auto *container = new QWidget(settingFrame);
                if (item.definition.itemKind == ItemKind::CheckBox)
                    createCheckBoxItem(container, item.definition.properties, item);
                settingGrid->addWidget(container, settingGrid->rowCount(), 0);
                infoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
            }
            continue;
        }

        tableWidget->setItem(row, 0, new QTableWidgetItem(group.name, 0));
        int col = 1;
        for (const PageItem &item : group.items) {
            if (col >= tableWidget->columnCount()) {
                // More items than columns: the cell does not exist, so the item
                // cannot be shown; build the row as far as it goes.
                qCDebug(lcTemplates) << "Table row" << group.name << "has more items than columns; item"
                                     << item.registerId << "is left out";
                ++col;
                continue;
            }
            auto *container = new QWidget(tableWidget);
            buildCell(container, item);
            if (item.definition.itemKind == ItemKind::NoWidget) {
                delete container; // never shown: the cell stays empty
            } else {
                tableWidget->setCellWidget(row, col, container);
                infoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
            }
            ++col;
        }
        ++row;
    }

    for (const CellSpan &span : spans) {
        if (span.row < 0 || span.column < 0 || span.row >= tableWidget->rowCount()
            || span.column >= tableWidget->columnCount()) {
            qCDebug(lcTemplates) << "Cell span outside the table is left out:" << span.row << span.column;
            continue;
        }
        tableWidget->setSpan(span.row, span.column, span.rowSpan, span.columnSpan);
    }

    // Columns as wide as their widest cell or header, so that every editor and
    // header text shows whole.
    tableWidget->resizeColumnsToContents();
    tableWidget->resizeRowsToContents();
    tableWidget->setAlternatingRowColors(true);
    mainLayout->addWidget(tableWidget);
    return infoMap;
}
