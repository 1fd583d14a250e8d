#include "support/SelectionPageActions.h"

#include "widgets/ParaTreeView.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>

void chooseSelectionRows(QWidget *page, int classIndex, const QVector<int> &rows)
{
    page->findChild<QComboBox *>(QStringLiteral("selectBox"))->setCurrentIndex(classIndex);
    auto *left = page->findChild<ParaTreeView *>(QStringLiteral("leftTree"));
    left->selectionModel()->clearSelection();
    for (int row : rows)
        left->selectionModel()->select(left->model()->index(row, 0), QItemSelectionModel::Select);
    page->findChild<QPushButton *>(QStringLiteral("addButton"))->click();
}

QVector<int> chosenSelectionIds(QWidget *page)
{
    QVector<int> ids;
    if (auto *right = page->findChild<ParaTreeView *>(QStringLiteral("rightTree"))) {
        for (const auto &entry : right->getRightList())
            ids.append(entry.second.first().first);
    }
    return ids;
}
