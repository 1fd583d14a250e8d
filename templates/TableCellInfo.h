#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// Where one register's value goes in a reading table and how it is shown.
struct TableCellInfo
{
    QString unit;        // the item's "unit", empty when missing
    QString primaryType; // the item's "primaryType", empty when missing
    bool isEnergy = false;
    int row = 0;    // data row within its table
    int column = 0; // model column of the item's first cell
};

// Register id to cell of one table; carried by the table view as its
// "indexMap" property. Registered under the type name "ItemInfoMap", the name
// the value presenter knows it by (the page's own ItemInfoMap is another type
// and is never registered).
using TableCellMap = QMap<int, TableCellInfo>;

Q_DECLARE_METATYPE(TableCellMap)

// Registers TableCellMap under "ItemInfoMap"; safe to call often.
void registerTableCellMapMetaType();
