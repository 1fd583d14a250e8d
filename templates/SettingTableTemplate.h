#pragma once

#include "templates/CommonTemplate.h"

class QTableWidget;
class QVBoxLayout;

// Page kind 1, the settings table (the alarm page): an "Update" button, an
// optional frame for the "Setting" group and a table with one row per other
// group, its name in column 0 and one item widget per following cell.
class SettingTableTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit SettingTableTemplate(QObject *parent = nullptr);

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const TableDefinition &table, const QVector<CellSpan> &spans);

private:
    // The frame of the "Setting" group: its check boxes in one column.
    void addSettingFrame(QWidget *pageArea, QVBoxLayout *mainLayout, const ItemGroup &group, ItemInfoMap &infoMap);
    // One table row: the group name in column 0, one item widget per following cell.
    void fillTableRow(QTableWidget *tableWidget, int row, const ItemGroup &group, ItemInfoMap &infoMap);
};
