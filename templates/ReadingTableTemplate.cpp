#include "templates/ReadingTableTemplate.h"

#include "pages/CommonOrganizer.h"
#include "widgets/CachedSizeDelegate.h"
#include "widgets/CachedSizeHeader.h"
#include "widgets/ContentFitTableView.h"
#include "widgets/ShadedBoxFrame.h"
#include "widgets/SheetLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QSet>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

void registerTableCellMapMetaType()
{
    static const int id = qRegisterMetaType<TableCellMap>("ItemInfoMap");
    Q_UNUSED(id);
}

namespace {

const QString buttonGroupName = QStringLiteral("Button");
const QString labelGroupName = QStringLiteral("Label");
const QString saveButtonGroupName = QStringLiteral("Save Button");

QFrame *makeBoxedFrame(QWidget *parent, const char *name, QBoxLayout *layout)
{
    auto *frame = new ShadedBoxFrame(parent);
    frame->setObjectName(QLatin1String(name));
    CommonTemplate::styleFrame(frame);
    frame->setLayout(layout);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setAlignment(Qt::AlignLeft);
    return frame;
}

bool kindIn(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// Sets a table property from the first item of its kinds only; an item that
// lacks the key still fixes it, as an empty object or text. The keys already set
// are kept aside: asking the view for a property by name searches all of its
// class's properties first, and that for every cell of the table.
void takeTableProperty(QTableView *view, QSet<QByteArray> &taken, const PageItem &item, const char *key,
                       std::initializer_list<int> kinds, bool asText)
{
    if (!kindIn(item.definition.itemKind, kinds) || taken.contains(key))
        return;
    taken.insert(key);
    const QJsonValue value = item.definition.properties.value(QLatin1String(key));
    if (asText)
        view->setProperty(key, value.toString());
    else
        view->setProperty(key, value.toObject());
}

} // namespace

ReadingTableTemplate::ReadingTableTemplate(QObject *parent) : CommonTemplate(parent) { registerTableCellMapMetaType(); }

ItemInfoMap ReadingTableTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return ItemInfoMap();
    return buildPage(pageArea, pageName, organizer->getReadingTable(pageName));
}

void ReadingTableTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void ReadingTableTemplate::clearPage(QWidget *pageArea)
{
    if (!pageArea)
        return;
    discardButtons(pageArea, QStringLiteral("clearButton"));
    discardButtons(pageArea, QStringLiteral("saveButton"));
    discardMainParts(pageArea);
    discard(pageArea->findChild<QLabel *>(QStringLiteral("statusLabel")));
    discard(pageArea->findChild<QFrame *>(QStringLiteral("statusFrame")));
    discard(pageArea->findChild<QFrame *>(QStringLiteral("buttonFrame")));
    for (QTableView *view : pageArea->findChildren<QTableView *>(QStringLiteral("mainTable")))
        discard(view);
    for (QStandardItemModel *model : pageArea->findChildren<QStandardItemModel *>(QStringLiteral("mainModel")))
        discard(model);
}

int ReadingTableTemplate::cellCount(int itemKind)
{
    switch (itemKind) {
    case ItemKind::TableCell:
    case ItemKind::TextCell:
    case ItemKind::ScaledCell:
    case ItemKind::UnitCell:
    case ItemKind::PlainCell:
    case ItemKind::NoWidget:
        return 1;
    case ItemKind::SixCells:
        return 6;
    case ItemKind::TwoCells:
        return 2;
    default:
        return 0;
    }
}

struct ReadingTableTemplate::TableParts
{
    QTableView *view = nullptr;
    QStandardItemModel *model = nullptr;
    TableCellMap cellMap;       // becomes the view's "indexMap"
    QSet<QByteArray> takenKeys; // the table properties already set (takeTableProperty)
    int dataRow = 0;            // the next data row of the model
};

ItemInfoMap ReadingTableTemplate::buildPage(QWidget *pageArea, const QString &pageName,
                                            const QVector<ReadingTableDefinition> &tables)
{
    ItemInfoMap infoMap;
    if (!pageArea)
        return infoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(), Qt::AlignCenter);

    // The status area collects the "Label" groups of every table; whether the page
    // shows it is known only by its name.
    QFrame *statusFrame = makeBoxedFrame(pageArea, "statusFrame", new QVBoxLayout);
    auto *statusLabel = new QLabel(pageArea);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    SheetLook::apply(statusLabel, QLatin1String(captionStyle));

    for (const ReadingTableDefinition &definition : tables)
        buildTable(pageArea, mainLayout, statusFrame, definition, infoMap);

    if (pageName.contains(QLatin1String("Independent Wiring"))) {
        statusLabel->setText(QStringLiteral("Setting"));
    } else if (pageName.contains(QLatin1String("Alarm Log")) || pageName.contains(QLatin1String("SOE Log"))) {
        statusLabel->setText(QStringLiteral("Status"));
    } else {
        // Never shown: nothing can be inside a click of them yet.
        delete statusLabel;
        delete statusFrame;
        return infoMap;
    }
    mainLayout->addWidget(statusLabel);
    mainLayout->addWidget(statusFrame);
    return infoMap;
}

void ReadingTableTemplate::buildTable(QWidget *pageArea, QVBoxLayout *mainLayout, QFrame *statusFrame,
                                      const ReadingTableDefinition &definition, ItemInfoMap &infoMap)
{
    auto *tableLayout = new QVBoxLayout;
    QFrame *tableFrame = makeBoxedFrame(pageArea, "mainFrame", tableLayout);
    auto *caption = new QLabel(definition.title, pageArea);
    caption->setObjectName(QStringLiteral("mainLabel"));

    TableParts table;
    // Its columns are fitted to their contents after every read: the view measures the
    // cells the read changed, and a table out of sight once it is shown.
    table.view = new ContentFitTableView(tableFrame);
    table.view->setObjectName(QStringLiteral("mainTable"));
    table.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.view->verticalHeader()->hide();
    // A first fit measures every cell and title; most of them show texts other tables
    // show too.
    CachedSizeHeader::installOn(table.view);
    table.view->setItemDelegate(new CachedSizeDelegate(table.view));
    table.model = new QStandardItemModel(tableFrame);
    table.model->setObjectName(QStringLiteral("mainModel"));
    table.model->setHorizontalHeaderLabels(definition.headers);

    for (const ItemGroup &group : definition.rows) {
        if (group.name == buttonGroupName)
            addButtonRow(pageArea, tableLayout, group, infoMap);
        else if (group.name == labelGroupName)
            addStatusLabels(statusFrame, group, infoMap);
        else if (group.name == saveButtonGroupName)
            addSaveButton(pageArea, tableLayout, infoMap);
        else
            addDataRow(table, group, infoMap);
    }

    table.view->setModel(table.model);
    table.view->setProperty("indexMap", QVariant::fromValue(table.cellMap));
    if (definition.recordCountId != 0)
        table.view->setProperty("recordCountId", definition.recordCountId);
    // The headers' look goes on the headers alone: as a sheet on the view it would
    // make every cell's size and paint go through the style-sheet style, and resizing
    // the columns to their contents asks for the size of every cell.
    const QString headerSheet = QStringLiteral(
        "QHeaderView{font-family:Segoe UI;font:bold;font-size:12px;color:black}");
    SheetLook::apply(table.view->horizontalHeader(), headerSheet);
    SheetLook::apply(table.view->verticalHeader(), headerSheet);
    table.view->setAlternatingRowColors(true);
    tableLayout->insertWidget(0, table.view);
    mainLayout->addWidget(caption);
    mainLayout->addWidget(tableFrame);
}

void ReadingTableTemplate::addButtonRow(QWidget *pageArea, QVBoxLayout *tableLayout, const ItemGroup &group,
                                        ItemInfoMap &infoMap)
{
    QFrame *buttonFrame = makeBoxedFrame(pageArea, "buttonFrame", new QHBoxLayout);
    for (const PageItem &item : group.items) {
        auto *container = new QWidget(pageArea);
        createItemWidget(container, item, {ItemKind::Button});
        recordItem(infoMap, item);
        buttonFrame->layout()->addWidget(container);
    }
    tableLayout->addWidget(buttonFrame);
}

void ReadingTableTemplate::addStatusLabels(QFrame *statusFrame, const ItemGroup &group, ItemInfoMap &infoMap)
{
    for (const PageItem &item : group.items) {
        auto *container = new QWidget(statusFrame);
        createItemWidget(container, item, {ItemKind::Label, ItemKind::ReadingLabel});
        recordItem(infoMap, item);
        statusFrame->layout()->addWidget(container);
    }
}

void ReadingTableTemplate::addSaveButton(QWidget *pageArea, QVBoxLayout *tableLayout, ItemInfoMap &infoMap)
{
    auto *saveButton = new QPushButton(QStringLiteral("Save"), pageArea);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setEnabled(true);
    recordItem(infoMap, 0, ItemKind::SaveButton);
    tableLayout->addWidget(saveButton);
}

void ReadingTableTemplate::addDataRow(TableParts &table, const ItemGroup &group, ItemInfoMap &infoMap)
{
    QList<QStandardItem *> cells;
    cells.append(new QStandardItem(group.name));
    int column = 1;
    for (const PageItem &item : group.items) {
        for (int i = 0; i < cellCount(item.definition.itemKind); ++i)
            cells.append(new QStandardItem);
        // The view's text and scaling tables, from the first item that uses each.
        takeTableProperty(table.view, table.takenKeys, item, "intToStringTable", {ItemKind::TextCell}, false);
        takeTableProperty(table.view, table.takenKeys, item, "unitTable", {ItemKind::ScaledCell, ItemKind::UnitCell},
                          false);
        takeTableProperty(table.view, table.takenKeys, item, "valueTable", {ItemKind::ScaledCell}, false);
        takeTableProperty(table.view, table.takenKeys, item, "primaryTable", {ItemKind::ScaledCell}, false);
        takeTableProperty(table.view, table.takenKeys, item, "dependent", {ItemKind::ScaledCell}, true);
        recordItem(infoMap, item);
        const QJsonObject &properties = item.definition.properties;
        TableCellInfo info;
        info.unit = properties.value(QLatin1String("unit")).toString();
        info.primaryType = properties.value(QLatin1String("primaryType")).toString();
        info.isEnergy = properties.value(QLatin1String("isEnergy")).toBool(false);
        info.row = table.dataRow;
        info.column = column;
        table.cellMap.insert(item.registerId, info);
        ++column;
    }
    table.model->appendRow(cells);
    ++table.dataRow;
}
