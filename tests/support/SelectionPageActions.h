#pragma once

#include <QVector>

class QWidget;

// What a user does on a built selection page (Custom Read, the data-log settings).

// Chooses the given rows of the entries one class offers: class selector, selection in
// the left tree, "Add >>".
void chooseSelectionRows(QWidget *page, int classIndex, const QVector<int> &rows);

// The register ids of the chosen entries, in the order the right tree lists them; empty
// when the page has no right tree.
QVector<int> chosenSelectionIds(QWidget *page);
