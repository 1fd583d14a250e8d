#include "templates/LogPageParts.h"

#include "templates/CommonTemplate.h"
#include "widgets/CachedSizeDelegate.h"
#include "widgets/CachedSizeHeader.h"
#include "widgets/ShadedBoxFrame.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace LogPageParts {

QFrame *createColumnFrame(QWidget *pageArea, const QString &frameName, QVBoxLayout *&column)
{
    auto *frame = new ShadedBoxFrame(pageArea);
    frame->setObjectName(frameName);
    CommonTemplate::styleFrame(frame);
    column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 10, 10, 10);
    column->setAlignment(Qt::AlignCenter);
    return frame;
}

QLabel *createHiddenLabel(QWidget *pageArea, const QString &text, const QString &name)
{
    auto *label = new QLabel(text, pageArea);
    label->setObjectName(name);
    label->hide();
    return label;
}

QFrame *createOperateFrame(QWidget *pageArea, const QStringList &comboEntries, bool withStartTime)
{
    auto *frame = new ShadedBoxFrame(pageArea);
    frame->setObjectName(QStringLiteral("operateFrame"));
    CommonTemplate::styleFrame(frame);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setAlignment(Qt::AlignCenter);

    if (!comboEntries.isEmpty()) {
        auto *readCombo = new QComboBox(frame);
        readCombo->setObjectName(QStringLiteral("readCombo"));
        readCombo->addItems(comboEntries);
        readCombo->setCurrentIndex(0);
        grid->addWidget(readCombo, 0, 0);

        auto *startNumSpin = new QSpinBox(frame);
        startNumSpin->setObjectName(QStringLiteral("startNumSpin"));
        startNumSpin->setEnabled(false);
        grid->addWidget(startNumSpin, 0, 1);

        if (withStartTime) {
            auto *startTimeEdit = new QDateTimeEdit(frame);
            startTimeEdit->setObjectName(QStringLiteral("startTimeEdit"));
            startTimeEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            startTimeEdit->setEnabled(false);
            grid->addWidget(startTimeEdit, 0, 2);
        }
    }

    auto *readButton = new QPushButton(QStringLiteral("Read"), frame);
    readButton->setObjectName(QStringLiteral("readButton"));
    grid->addWidget(readButton, 1, 0);
    auto *stopButton = new QPushButton(QStringLiteral("Stop"), frame);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    stopButton->setEnabled(false);
    grid->addWidget(stopButton, 1, 1);
    auto *saveButton = new QPushButton(QStringLiteral("Save"), frame);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setEnabled(false);
    grid->addWidget(saveButton, 1, 2);
    return frame;
}

QTableView *createTable(QWidget *pageArea)
{
    auto *table = new QTableView(pageArea);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    // The columns are fitted to the records once they arrive, which measures every cell
    // and title; a log's cells repeat a few dates, units and reasons.
    CachedSizeHeader::installOn(table);
    table->setItemDelegate(new CachedSizeDelegate(table));
    return table;
}

void takeReadSequence(QTableView *table, const QVector<ItemGroup> &groups, int position,
                      std::initializer_list<const char *> tableKeys)
{
    QVector<int> readSequence;
    if (position < groups.size()) {
        for (const PageItem &item : groups.at(position).items) {
            readSequence.append(item.registerId);
            const QJsonObject &properties = item.definition.properties;
            for (const char *key : tableKeys) {
                if (properties.contains(QLatin1String(key)))
                    table->setProperty(key, properties.value(QLatin1String(key)).toObject());
            }
        }
    }
    table->setProperty("readSequence", QVariant::fromValue(readSequence));
}

void fitColumnsToTitles(QTableView *table, int first, int last)
{
    QHeaderView *header = table->horizontalHeader();
    for (int column = qMax(first, 0); column <= last && column < header->count(); ++column) {
        const int needed = header->sectionSizeHint(column);
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

QStandardItemModel *attachModel(QWidget *pageArea, QTableView *table, const QStringList &headers)
{
    table->setObjectName(QStringLiteral("mainTable"));
    auto *model = new QStandardItemModel(pageArea);
    // Until the records come the columns have the default width, which centres a long
    // title and cuts it at both ends; every title set (by the template, the data log's
    // parameter list or a read emptying the table) widens its column to show it whole.
    // Only the titles are measured, so this costs nothing per record.
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, table,
                     [table](Qt::Orientation orientation, int first, int last) {
                         if (orientation == Qt::Horizontal)
                             fitColumnsToTitles(table, first, last);
                     });
    if (!headers.isEmpty())
        model->setHorizontalHeaderLabels(headers);
    model->setObjectName(QStringLiteral("mainModel"));
    table->setModel(model);
    table->setAlternatingRowColors(true);
    fitColumnsToTitles(table, 0, model->columnCount() - 1);
    return model;
}

void clear(QWidget *pageArea, const QStringList &frameNames, const QStringList &labelNames)
{
    if (!pageArea)
        return;
    // A layout is found by type and name like every other built object.
    if (QObject *layout = pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")))
        delete layout;
    auto discardWidget = [](QWidget *widget) {
        if (!widget)
            return;
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    };
    for (const QString &name : frameNames) {
        // QLabel is a QFrame too: match frames that are not labels.
        for (QFrame *frame : pageArea->findChildren<QFrame *>(name)) {
            if (!qobject_cast<QLabel *>(frame) && !qobject_cast<QAbstractItemView *>(frame)) {
                discardWidget(frame);
                break;
            }
        }
    }
    for (const QString &name : labelNames)
        discardWidget(pageArea->findChild<QLabel *>(name));
    discardWidget(pageArea->findChild<QTableView *>(QStringLiteral("mainTable")));
    if (auto *model = pageArea->findChild<QStandardItemModel *>(QStringLiteral("mainModel"))) {
        model->setParent(nullptr);
        model->deleteLater();
    }
}

} // namespace LogPageParts
