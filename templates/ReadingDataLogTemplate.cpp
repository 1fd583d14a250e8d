#include "templates/ReadingDataLogTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/LogPageParts.h"
#include "templates/TemplatesLogging.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

ReadingDataLogTemplate::ReadingDataLogTemplate(QObject *parent) : CommonTemplate(parent) {}

ReadingDataLogTemplate::~ReadingDataLogTemplate() = default;

ItemInfoMap ReadingDataLogTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return {};
    return buildPage(pageArea, organizer->getDataLogRead(pageName));
}

void ReadingDataLogTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void ReadingDataLogTemplate::clearPage(QWidget *pageArea)
{
    LogPageParts::clear(pageArea, {QStringLiteral("statusFrame"), QStringLiteral("operateFrame")},
                        {QStringLiteral("statusLabel")});
}

ItemInfoMap ReadingDataLogTemplate::buildPage(QWidget *pageArea, const QVector<ItemGroup> &groups)
{
    removeLayout(pageArea);
    ItemInfoMap itemInfoMap;
    QVBoxLayout *mainLayout = LogPageParts::createMainLayout(pageArea);

    QVBoxLayout *column = nullptr;
    QFrame *statusFrame = LogPageParts::createColumnFrame(pageArea, QStringLiteral("statusFrame"), column);

    // The log number is read from this hidden text; without a group it stays empty.
    const QString firstName = groups.isEmpty() ? QString() : groups.first().name;
    auto *statusLabel = new QLabel(firstName, pageArea);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->hide();
    qCDebug(lcTemplates) << firstName;

    for (const ItemGroup &group : groups) {
        for (const PageItem &item : group.items) {
            const int kind = item.definition.itemKind;
            if (kind != ItemKind::NoWidget) {
                auto *container = new QWidget(statusFrame);
                QSize size(0, 0);
                if (kind == ItemKind::Label)
                    size = createLabelItem(container, item.definition.properties, item);
                writeItemDebugLine(item, size);
                column->addWidget(container);
            }
            itemInfoMap.insert(item.registerId, ItemInfo{kind, QVariant(), QVariant()});
        }
    }
    mainLayout->addWidget(statusFrame);

    mainLayout->addWidget(
        LogPageParts::createOperateFrame(pageArea,
                                         {QStringLiteral("Read Latest 50 Records"), QStringLiteral("Read 1000 Records"),
                                          QStringLiteral("Read 64000 Records")},
                                         true));

    QTableView *table = LogPageParts::createTable(pageArea);
    LogPageParts::attachModel(pageArea, table, {});
    mainLayout->addWidget(table);
    return itemInfoMap;
}
