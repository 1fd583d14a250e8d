#pragma once

#include <QStringList>
#include <QTableWidget>

// The start window's saved-device table: its four columns, their captions and widths. Kept
// in a header of its own so that the start-up benchmark's copy of the start window
// (bench/bench_startup_form) draws the same table as the program.
inline void setUpSavedDeviceColumns(QTableWidget *table)
{
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({QStringLiteral("Selected"), QStringLiteral("Meter"), QStringLiteral("Operation"),
                                      QStringLiteral("Configure")});
    table->setColumnWidth(0, 60);
    table->setColumnWidth(1, 137);
    table->setColumnWidth(2, 67);
    table->setColumnWidth(3, 67);
}
