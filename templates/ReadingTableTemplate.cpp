#include "templates/ReadingTableTemplate.h"

#include "pages/CommonOrganizer.h"
#include "widgets/CachedSizeDelegate.h"
#include "widgets/CachedSizeHeader.h"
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
    auto *frame = new QFrame(parent);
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
    for (QPushButton *button : pageArea->findChildren<QPushButton *>(QStringLiteral("clearButton")))
        discard(button);
    for (QPushButton *button : pageArea->findChildren<QPushButton *>(QStringLiteral("saveButton")))
        discard(button);
    discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
    for (QFrame *frame : pageArea->findChildren<QFrame *>(QStringLiteral("mainFrame")))
        discard(frame);
    for (QLabel *label : pageArea->findChildren<QLabel *>(QStringLiteral("mainLabel")))
        discard(label);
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

ItemInfoMap ReadingTableTemplate::buildPage(QWidget *pageArea, const QString &pageName,
                                            const QVector<ReadingTableDefinition> &tables)
{
    ItemInfoMap infoMap;
    if (!pageArea)
        return infoMap;
    removeLayout(pageArea);

    auto *mainLayout = new QVBoxLayout(pageArea);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setAlignment(Qt::AlignCenter);

    QFrame *statusFrame = makeBoxedFrame(pageArea, "statusFrame", new QVBoxLayout);
    auto *statusLabel = new QLabel(pageArea);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    SheetLook::apply(statusLabel, QLatin1String(captionStyle));

    for (const ReadingTableDefinition &definition : tables) {
        auto *tableLayout = new QVBoxLayout;
        QFrame *tableFrame = makeBoxedFrame(pageArea, "mainFrame", tableLayout);
        auto *caption = new QLabel(definition.title, pageArea);
        caption->setObjectName(QStringLiteral("mainLabel"));

        auto *view = new QTableView(tableFrame);
        view->setObjectName(QStringLiteral("mainTable"));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        // The columns are fitted to their contents at every read, which measures every
        // cell and title; most of them show the same texts as at the last read.
        CachedSizeHeader::installOn(view);
        view->setItemDelegate(new CachedSizeDelegate(view));
        auto *model = new QStandardItemModel(tableFrame);
        model->setObjectName(QStringLiteral("mainModel"));
        model->setHorizontalHeaderLabels(definition.headers);

        TableCellMap cellMap;
        QSet<QByteArray> takenKeys;
        int dataRow = 0;
        for (const ItemGroup &group : definition.rows) {
            if (group.name == buttonGroupName) {
                QFrame *buttonFrame = makeBoxedFrame(pageArea, "buttonFrame", new QHBoxLayout);
                for (const PageItem &item : group.items) {
                    auto *container = new QWidget(pageArea);
                    if (item.definition.itemKind == ItemKind::Button)
                        createButtonItem(container, item.definition.properties, item);
                    infoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
                    buttonFrame->layout()->addWidget(container);
                }
                tableLayout->addWidget(buttonFrame);
            } else if (group.name == labelGroupName) {
                for (const PageItem &item : group.items) {
                    auto *container = new QWidget(statusFrame);
                    if (item.definition.itemKind == ItemKind::Label
                        || item.definition.itemKind == ItemKind::ReadingLabel)
                        createLabelItem(container, item.definition.properties, item);
                    infoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
                    statusFrame->layout()->addWidget(container);
                }
            } else if (group.name == saveButtonGroupName) {
                auto *saveButton = new QPushButton(QStringLiteral("Save"), pageArea);
                saveButton->setObjectName(QStringLiteral("saveButton"));
                saveButton->setEnabled(true);
                infoMap.insert(0, ItemInfo{ItemKind::SaveButton, QVariant(), QVariant()});
                tableLayout->addWidget(saveButton);
            } else {
                QList<QStandardItem *> cells;
                cells.append(new QStandardItem(group.name));
                int column = 1;
                for (const PageItem &item : group.items) {
                    const int kind = item.definition.itemKind;
                    for (int i = 0; i < cellCount(kind); ++i)
                        cells.append(new QStandardItem);
                    takeTableProperty(view, takenKeys, item, "intToStringTable", {ItemKind::TextCell}, false);
                    takeTableProperty(view, takenKeys, item, "unitTable", {ItemKind::ScaledCell, ItemKind::UnitCell},
                                      false);
                    takeTableProperty(view, takenKeys, item, "valueTable", {ItemKind::ScaledCell}, false);
                    takeTableProperty(view, takenKeys, item, "primaryTable", {ItemKind::ScaledCell}, false);
                    takeTableProperty(view, takenKeys, item, "dependent", {ItemKind::ScaledCell}, true);
                    infoMap.insert(item.registerId, ItemInfo{kind, QVariant(), QVariant()});
                    const QJsonObject &properties = item.definition.properties;
                    TableCellInfo info;
                    info.unit = properties.value(QLatin1String("unit")).toString();
                    info.primaryType = properties.value(QLatin1String("primaryType")).toString();
                    info.isEnergy = properties.value(QLatin1String("isEnergy")).toBool(false);
                    info.row = dataRow;
                    info.column = column;
                    cellMap.insert(item.registerId, info);
                    ++column;
                }
                model->appendRow(cells);
                ++dataRow;
            }
        }

        view->setModel(model);
        view->setProperty("indexMap", QVariant::fromValue(cellMap));
        // The headers' look goes on the headers alone: as a sheet on the view it would
        // make every cell's size and paint go through the style-sheet style, and resizing
        // the columns to their contents asks for the size of every cell.
        const QString headerSheet = QStringLiteral(
            "QHeaderView{font-family:Segoe UI;font:bold;font-size:12px;color:black}");
        SheetLook::apply(view->horizontalHeader(), headerSheet);
        SheetLook::apply(view->verticalHeader(), headerSheet);
        view->setAlternatingRowColors(true);
        tableLayout->insertWidget(0, view);
        mainLayout->addWidget(caption);
        mainLayout->addWidget(tableFrame);
    }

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
