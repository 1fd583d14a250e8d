#include "widgets/ContentFitTableView.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>

namespace {

// The roles a cell's size hint depends on; a change of colour alone leaves it.
bool changesSize(const QVector<int> &roles)
{
    if (roles.isEmpty())
        return true;
    for (int role : roles) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::DecorationRole:
        case Qt::FontRole:
        case Qt::TextAlignmentRole:
        case Qt::CheckStateRole:
        case Qt::SizeHintRole:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

ContentFitTableView::ContentFitTableView(QWidget *parent) : QTableView(parent) {}

void ContentFitTableView::setModel(QAbstractItemModel *newModel)
{
    for (const QMetaObject::Connection &c : qAsConst(modelConnections))
        disconnect(c);
    modelConnections.clear();
    QTableView::setModel(newModel);
    forgetWidths();
    if (!newModel)
        return;
    // A change of the model's shape moves cells: every cell is measured again.
    auto forget = [this] { forgetWidths(); };
    modelConnections << connect(newModel, &QAbstractItemModel::rowsInserted, this, forget)
                     << connect(newModel, &QAbstractItemModel::rowsRemoved, this, forget)
                     << connect(newModel, &QAbstractItemModel::rowsMoved, this, forget)
                     << connect(newModel, &QAbstractItemModel::columnsInserted, this, forget)
                     << connect(newModel, &QAbstractItemModel::columnsRemoved, this, forget)
                     << connect(newModel, &QAbstractItemModel::columnsMoved, this, forget)
                     << connect(newModel, &QAbstractItemModel::modelReset, this, forget)
                     << connect(newModel, &QAbstractItemModel::layoutChanged, this, forget)
                     << connect(newModel, &QAbstractItemModel::headerDataChanged, this, forget);
}

void ContentFitTableView::fitColumnsToContents()
{
    if (!isVisible()) {
        fitWaiting = true;
        return;
    }
    fitWaiting = false;
    QAbstractItemModel *m = model();
    if (!m)
        return;
    const int rows = m->rowCount(rootIndex());
    const int columns = m->columnCount(rootIndex());
    // Beyond its precision Qt fits a column to a sample of rows that depends on the scroll
    // position: it alone can say which.
    const int precision = verticalHeader()->resizeContentsPrecision();
    if (precision == 0 || (precision > 0 && rows > precision)) {
        resizeColumnsToContents();
        return;
    }
    ensurePolished();
    if (wordWrap() != measuredWrapped || cellWidths.size() != columns
        || (columns > 0 && cellWidths.first().size() != rows))
        remeasureAll = true;
    if (remeasureAll) {
        measureEveryCell();
        for (int column = 0; column < columns; ++column)
            fitColumn(column);
        return;
    }
    for (int column : measureChangedCells())
        fitColumn(column);
}

void ContentFitTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QVector<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (remeasureAll || !changesSize(roles) || topLeft.parent() != rootIndex())
        return;
    const int columns = int(cellWidths.size());
    const int rows = columns > 0 ? int(cellWidths.first().size()) : 0;
    const int firstRow = qMax(topLeft.row(), 0);
    const int lastRow = qMin(bottomRight.row(), rows - 1);
    const int firstColumn = qMax(topLeft.column(), 0);
    const int lastColumn = qMin(bottomRight.column(), columns - 1);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        QVector<bool> &marks = changed[column];
        for (int row = firstRow; row <= lastRow; ++row) {
            if (!marks.at(row)) {
                marks[row] = true;
                changedCells.append(QPoint(column, row));
            }
        }
    }
}

void ContentFitTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (fitWaiting)
        fitColumnsToContents();
}

void ContentFitTableView::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        forgetWidths();
        break;
    default:
        break;
    }
    QTableView::changeEvent(event);
}

void ContentFitTableView::forgetWidths()
{
    remeasureAll = true;
    cellWidths.clear();
    changed.clear();
    changedCells.clear();
    contentWidths.clear();
}

void ContentFitTableView::measureEveryCell()
{
    const QAbstractItemModel *m = model();
    const int rows = m->rowCount(rootIndex());
    const int columns = m->columnCount(rootIndex());
    cellWidths = QVector<QVector<int>>(columns, QVector<int>(rows, 0));
    changed = QVector<QVector<bool>>(columns, QVector<bool>(rows, false));
    changedCells.clear();
    contentWidths = QVector<int>(columns, 0);
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row)
            cellWidths[column][row] = measure(row, column);
        contentWidths[column] = widestCell(column);
    }
    measuredWrapped = wordWrap();
    remeasureAll = false;
}

QVector<int> ContentFitTableView::measureChangedCells()
{
    QVector<int> touched;
    for (const QPoint &cell : qAsConst(changedCells)) {
        const int column = cell.x();
        const int row = cell.y();
        changed[column][row] = false;
        const int width = measure(row, column);
        if (width != cellWidths.at(column).at(row)) {
            cellWidths[column][row] = width;
            if (!touched.contains(column))
                touched.append(column);
        }
    }
    changedCells.clear();
    // Only a column whose widest cell changed width is resized.
    QVector<int> refit;
    for (int column : qAsConst(touched)) {
        const int widest = widestCell(column);
        if (widest != contentWidths.at(column)) {
            contentWidths[column] = widest;
            refit.append(column);
        }
    }
    return refit;
}

int ContentFitTableView::measure(int row, int column) const
{
    const QModelIndex index = model()->index(row, column, rootIndex());
    return qMax(0, itemDelegate(index)->sizeHint(viewOptions(), index).width());
}

int ContentFitTableView::widestCell(int column) const
{
    int widest = 0;
    const QVector<int> &widths = cellWidths.at(column);
    for (int row = 0; row < widths.size(); ++row) {
        if (!isRowHidden(row))
            widest = qMax(widest, widths.at(row));
    }
    return widest;
}

void ContentFitTableView::fitColumn(int column)
{
    QHeaderView *header = horizontalHeader();
    if (header->isSectionHidden(column))
        return;
    const int content = contentWidths.at(column) + (showGrid() ? 1 : 0);
    const int size = qBound(header->minimumSectionSize(), qMax(content, header->sectionSizeHint(column)),
                            header->maximumSectionSize());
    header->resizeSection(column, size);
}
