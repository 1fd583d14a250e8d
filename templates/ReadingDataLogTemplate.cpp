#include "templates/ReadingDataLogTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/LogPageParts.h"
#include "templates/TemplatesLogging.h"

#include <QDebug>
#include <QFrame>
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
    ItemInfoMap itemInfoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(), Qt::AlignCenter);

    QVBoxLayout *column = nullptr;
    QFrame *statusFrame = LogPageParts::createColumnFrame(pageArea, QStringLiteral("statusFrame"), column);

    // The log number is read from this hidden text; without a group it stays empty.
    const QString firstName = groups.isEmpty() ? QString() : groups.first().name;
    LogPageParts::createHiddenLabel(pageArea, firstName, QStringLiteral("statusLabel"));
    qCDebug(lcTemplates) << firstName;

    for (const ItemGroup &group : groups)
        fillStatusColumn(statusFrame, column, group.items, {ItemKind::Label}, EmptyItem::InColumn, itemInfoMap);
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
