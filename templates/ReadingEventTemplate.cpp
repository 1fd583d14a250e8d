#include "templates/ReadingEventTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/LogPageParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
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
    removeLayout(pageArea);
    const QVector<ItemGroup> &groups = definition.rows;
    ItemInfoMap itemInfoMap;
    QVBoxLayout *mainLayout = LogPageParts::createMainLayout(pageArea);

    QVBoxLayout *column = nullptr;
    QFrame *statusFrame = LogPageParts::createColumnFrame(pageArea, QStringLiteral("statusFrame"), column);
    auto *statusLabel = new QLabel(groups.isEmpty() ? QString() : groups.first().name, pageArea);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->hide();

    for (const ItemGroup &group : groups) {
        for (const PageItem &item : group.items) {
            const int kind = item.definition.itemKind;
            if (kind != ItemKind::NoWidget) {
                auto *container = new QWidget(statusFrame);
                QSize size(0, 0);
                if (kind == ItemKind::Label)
                    size = createLabelItem(container, item.definition.properties, item);
                writeItemDebugLine(item, size);
                if (size.width() > 0)
                    column->addWidget(container);
                else
                    container->hide(); // placed nowhere: keep it from covering the column
            }
            itemInfoMap.insert(item.registerId, ItemInfo{kind, QVariant(), QVariant()});
        }
    }
    mainLayout->addWidget(statusFrame);

    mainLayout->addWidget(LogPageParts::createOperateFrame(pageArea,
                                                           {QStringLiteral("Read Latest 10 Records"),
                                                            QStringLiteral("Read Latest 50 Records"),
                                                            QStringLiteral("Read 1000 Records")},
                                                           false));

    QTableView *table = LogPageParts::createTable(pageArea);
    QVector<int> readSequence;
    if (groups.size() > 3) {
        for (const PageItem &item : groups.at(3).items) {
            readSequence.append(item.registerId);
            const QJsonObject &properties = item.definition.properties;
            if (properties.contains(QLatin1String("bitToStringTable")))
                table->setProperty("bitToStringTable", properties.value(QLatin1String("bitToStringTable")).toObject());
        }
    }
    table->setProperty("readSequence", QVariant::fromValue(readSequence));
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
        itemInfoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
        grid->addWidget(container, 0, 0);
        column->addWidget(buttonContainer);
    }
    return itemInfoMap;
}
