#include "templates/ReadingDualTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/LogPageParts.h"

#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QVector<int> registerIds(const QVector<ItemGroup> &groups, int position)
{
    QVector<int> ids;
    if (position < groups.size()) {
        for (const PageItem &item : groups.at(position).items)
            ids.append(item.registerId);
    }
    return ids;
}
} // namespace

ReadingDualTemplate::ReadingDualTemplate(QObject *parent) : CommonTemplate(parent) {}

ReadingDualTemplate::~ReadingDualTemplate() = default;

ItemInfoMap ReadingDualTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return {};
    return buildPage(pageArea, organizer->getDualRead(pageName));
}

void ReadingDualTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void ReadingDualTemplate::clearPage(QWidget *pageArea)
{
    LogPageParts::clear(pageArea,
                        {QStringLiteral("readingFrame"), QStringLiteral("statusFrame"), QStringLiteral("operateFrame")},
                        {QStringLiteral("readingLabel"), QStringLiteral("statusLabel")});
}

ItemInfoMap ReadingDualTemplate::buildPage(QWidget *pageArea, const TableDefinition &definition)
{
    removeLayout(pageArea);
    const QVector<ItemGroup> &groups = definition.rows;
    ItemInfoMap itemInfoMap;
    QVBoxLayout *mainLayout = LogPageParts::createMainLayout(pageArea);

    // Items of one column: labels and command buttons are built in place; other
    // kinds get no visible widget, kind 28 none at all.
    auto buildColumn = [&](int position, const QString &frameName, const QString &labelName) {
        QVBoxLayout *column = nullptr;
        QFrame *frame = LogPageParts::createColumnFrame(pageArea, frameName, column);
        const ItemGroup group = position < groups.size() ? groups.at(position) : ItemGroup();
        auto *label = new QLabel(group.name, pageArea);
        label->setObjectName(labelName);
        label->hide();
        for (const PageItem &item : group.items) {
            const int kind = item.definition.itemKind;
            if (kind != ItemKind::NoWidget) {
                auto *container = new QWidget(frame);
                QSize size(0, 0);
                if (kind == ItemKind::Label)
                    size = createLabelItem(container, item.definition.properties, item);
                else if (kind == ItemKind::Button)
                    size = createButtonItem(container, item.definition.properties, item);
                writeItemDebugLine(item, size);
                if (size.width() > 0)
                    column->addWidget(container);
                else
                    container->hide();
            }
            itemInfoMap.insert(item.registerId, ItemInfo{kind, QVariant(), QVariant()});
        }
        mainLayout->addWidget(frame);
    };
    buildColumn(0, QStringLiteral("readingFrame"), QStringLiteral("readingLabel"));
    buildColumn(1, QStringLiteral("statusFrame"), QStringLiteral("statusLabel"));

    mainLayout->addWidget(LogPageParts::createOperateFrame(pageArea, {}, false));

    QTableView *table = LogPageParts::createTable(pageArea);
    table->setProperty("readOperation", QVariant::fromValue(registerIds(groups, 2)));
    table->setProperty("readArea", QVariant::fromValue(registerIds(groups, 3)));
    QVector<int> readSequence;
    if (groups.size() > 4) {
        for (const PageItem &item : groups.at(4).items) {
            readSequence.append(item.registerId);
            const QJsonObject &properties = item.definition.properties;
            for (const char *key : {"controlIntToStringTable", "directionIntToStringTable"}) {
                if (properties.contains(QLatin1String(key)))
                    table->setProperty(key, properties.value(QLatin1String(key)).toObject());
            }
        }
    }
    table->setProperty("readSequence", QVariant::fromValue(readSequence));
    LogPageParts::attachModel(pageArea, table, definition.headers);
    mainLayout->addWidget(table);
    return itemInfoMap;
}
