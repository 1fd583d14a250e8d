#pragma once

#include "templates/CommonTemplate.h"
#include "templates/TableCellInfo.h"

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
};
