#pragma once

#include <QStringList>

class QFrame;
class QGridLayout;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class QWidget;

// The skeleton shared by the three log read pages: the page layout, a framed item
// column, the framed read controls and the record table.
namespace LogPageParts {

// "mainLayout" on the page area: no margins, centred.
QVBoxLayout *createMainLayout(QWidget *pageArea);

// A framed column named frameName; the column layout is returned through column.
QFrame *createColumnFrame(QWidget *pageArea, const QString &frameName, QVBoxLayout *&column);

// "operateFrame": with comboEntries, "readCombo" and a disabled "startNumSpin" in
// row 0 (and a disabled "startTimeEdit" when withStartTime); always "readButton",
// a disabled "stopButton" and a disabled "saveButton" in row 1.
QFrame *createOperateFrame(QWidget *pageArea, const QStringList &comboEntries, bool withStartTime);

// "mainTable": read-only, no row numbers. Properties are set by the caller before
// attachModel names it and gives it "mainModel".
QTableView *createTable(QWidget *pageArea);
QStandardItemModel *attachModel(QWidget *pageArea, QTableView *table, const QStringList &headers);
// Widens the columns first to last that are narrower than their titles; never narrows one.
void fitColumnsToTitles(QTableView *table, int first, int last);

// Deletes the named objects the read pages build, in order; a missing one is skipped.
void clear(QWidget *pageArea, const QStringList &frameNames, const QStringList &labelNames);

} // namespace LogPageParts
