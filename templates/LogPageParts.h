#pragma once

#include "pages/PageModel.h"

#include <QStringList>

#include <initializer_list>

class QFrame;
class QGridLayout;
class QLabel;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class QWidget;

// The skeleton shared by the three log read pages: the page layout, a framed item
// column, the framed read controls and the record table.
namespace LogPageParts {

// A framed column named frameName; the column layout is returned through column.
QFrame *createColumnFrame(QWidget *pageArea, const QString &frameName, QVBoxLayout *&column);

// A hidden label the meter window reads a log's name or number from.
QLabel *createHiddenLabel(QWidget *pageArea, const QString &text, const QString &name);

// "operateFrame": with comboEntries, "readCombo" and a disabled "startNumSpin" in
// row 0 (and a disabled "startTimeEdit" when withStartTime); always "readButton",
// a disabled "stopButton" and a disabled "saveButton" in row 1.
QFrame *createOperateFrame(QWidget *pageArea, const QStringList &comboEntries, bool withStartTime);

// "mainTable": read-only, no row numbers. Properties are set by the caller before
// attachModel names it and gives it "mainModel".
QTableView *createTable(QWidget *pageArea);
QStandardItemModel *attachModel(QWidget *pageArea, QTableView *table, const QStringList &headers);
// The table's "readSequence": the register ids of the group at that position (none
// when the page lacks it); the listed text tables of its items go on the table too,
// a later item's over an earlier one's.
void takeReadSequence(QTableView *table, const QVector<ItemGroup> &groups, int position,
                      std::initializer_list<const char *> tableKeys);
// Widens the columns first to last that are narrower than their titles; never narrows one.
void fitColumnsToTitles(QTableView *table, int first, int last);

// Deletes the named objects the read pages build, in order; a missing one is skipped.
void clear(QWidget *pageArea, const QStringList &frameNames, const QStringList &labelNames);

} // namespace LogPageParts
