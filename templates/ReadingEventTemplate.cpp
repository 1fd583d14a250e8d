#include "templates/ReadingEventTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/LogPageParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QTableView>
#include <QVBoxLayout>

ReadingEventTemplate::ReadingEventTemplate(QObject *parent) : CommonTemplate(parent) {}

ReadingEventTemplate::~ReadingEventTemplate() = default;

ItemInfoMap ReadingEventTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return {};
    return buildPage(pageArea, organizer->getEventRead(pageName));
}

void ReadingEventTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void ReadingEventTemplate::clearPage(QWidget *pageArea)
{
    LogPageParts::clear(pageArea, {QStringLiteral("statusFrame"), QStringLiteral("operateFrame")},
                        {QStringLiteral("statusLabel")});
}

ItemInfoMap ReadingEventTemplate::buildPage(QWidget *pageArea, const TableDefinition &definition)
{
    const QVector<ItemGroup> &groups = definition.rows;
    ItemInfoMap itemInfoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(), Qt::AlignCenter);

    QVBoxLayout *column = nullptr;
    QFrame *statusFrame = LogPageParts::createColumnFrame(pageArea, QStringLiteral("statusFrame"), column);
    LogPageParts::createHiddenLabel(pageArea, groups.isEmpty() ? QString() : groups.first().name,
                                    QStringLiteral("statusLabel"));

    for (const ItemGroup &group : groups)
        fillStatusColumn(statusFrame, column, group.items, {ItemKind::Label}, EmptyItem::Hidden, itemInfoMap);
    mainLayout->addWidget(statusFrame);

    mainLayout->addWidget(LogPageParts::createOperateFrame(pageArea,
                                                           {QStringLiteral("Read Latest 10 Records"),
                                                            QStringLiteral("Read Latest 50 Records"),
                                                            QStringLiteral("Read 1000 Records")},
                                                           false));

    // The fourth group lists the record's fields in the order they are read.
    QTableView *table = LogPageParts::createTable(pageArea);
    LogPageParts::takeReadSequence(table, groups, 3, {"bitToStringTable"});
    LogPageParts::attachModel(pageArea, table, definition.headers);
    mainLayout->addWidget(table);

    // The clear command at the end of the status column; a definition without it
    // gets no button.
    if (groups.size() > 4 && !groups.at(4).items.isEmpty()) {
        const PageItem &item = groups.at(4).items.first();
        auto *buttonContainer = new QWidget(pageArea);
        auto *grid = new QGridLayout(buttonContainer);
        auto *container = new QWidget(buttonContainer);
        createButtonItem(container, item.definition.properties, item);
        recordItem(itemInfoMap, item);
        grid->addWidget(container, 0, 0);
        column->addWidget(buttonContainer);
    }
    return itemInfoMap;
}
