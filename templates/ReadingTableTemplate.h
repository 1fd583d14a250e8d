#pragma once

#include "templates/CommonTemplate.h"
#include "templates/TableCellInfo.h"

class QFrame;
class QVBoxLayout;

// Page kind 10: one or more titled, read-only tables, each in a boxed frame
// with optional command buttons and a "Save" button; "Label" groups of every
// table become value labels in one status frame below the tables on the
// independent-wiring, alarm-log and SOE-log pages.
class ReadingTableTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit ReadingTableTemplate(QObject *parent = nullptr);

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const QString &pageName, const QVector<ReadingTableDefinition> &tables);

    // Number of model cells an item of this kind appends to its data row.
    static int cellCount(int itemKind);

private:
    // One table under construction: its view, model and where its parts go.
    struct TableParts;

    // One titled table in its frame, with its button row and "Save" button.
    void buildTable(QWidget *pageArea, QVBoxLayout *mainLayout, QFrame *statusFrame,
                    const ReadingTableDefinition &definition, ItemInfoMap &infoMap);
    // A "Button" group: its command buttons in a row below the table.
    void addButtonRow(QWidget *pageArea, QVBoxLayout *tableLayout, const ItemGroup &group, ItemInfoMap &infoMap);
    // A "Label" group: its value labels in the page's status frame.
    void addStatusLabels(QFrame *statusFrame, const ItemGroup &group, ItemInfoMap &infoMap);
    // The "Save Button" group: the table's "Save" button, entered as register 0.
    static void addSaveButton(QWidget *pageArea, QVBoxLayout *tableLayout, ItemInfoMap &infoMap);
    // Any other group: one data row, captioned by the group's name.
    static void addDataRow(TableParts &table, const ItemGroup &group, ItemInfoMap &infoMap);
};
