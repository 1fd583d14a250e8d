#pragma once

#include <QPoint>
#include <QTableView>
#include <QVector>

// A table view whose columns are fitted to their contents as resizeColumnsToContents fits
// them, at the cost of what changed: fitting a table again after a read measures only the
// cells whose text (or anything else a cell's size depends on) changed since the last fit,
// and a column is resized only when its widest cell's width changed. A table out of sight
// is not measured at all; the fit asked for waits until the table is shown and is done
// before its first frame. A change of the model's shape, of the font or of the style
// measures every cell again.
//
// The widths are those of resizeColumnsToContents: a column is as wide as its widest
// cell (plus the grid line) or its title, whichever is wider, within the header's least
// and greatest section sizes. Tables with more rows than the header's resize precision,
// whose fit Qt draws from a sample of the rows, are fitted by Qt itself. The cells have no
// editors of their own and every cell is measured by the view's delegate.
class ContentFitTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ContentFitTableView(QWidget *parent = nullptr);

    // Fits every column to its contents now, or, while the table is out of sight, as soon
    // as it is shown.
    void fitColumnsToContents();

    void setModel(QAbstractItemModel *model) override;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void measureEveryCell();
    // Measures the cells changed since they were last measured; returns the columns whose
    // widest cell changed width.
    QVector<int> measureChangedCells();
    int measure(int row, int column) const;
    int widestCell(int column) const;
    // Gives the column the width its widest cell and its title ask for.
    void fitColumn(int column);
    void forgetWidths();

    // Each cell's measured width, by column then row, and each column's widest.
    QVector<QVector<int>> cellWidths;
    QVector<int> contentWidths;
    // The cells changed since they were measured: marked, and listed once each as (column, row).
    QVector<QVector<bool>> changed;
    QVector<QPoint> changedCells;
    QVector<QMetaObject::Connection> modelConnections;
    bool remeasureAll = true;
    bool fitWaiting = false;
    bool measuredWrapped = false;
};
