#include "templates/ReadingDualTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/LogPageParts.h"

#include <QFrame>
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
    const QVector<ItemGroup> &groups = definition.rows;
    ItemInfoMap itemInfoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(), Qt::AlignCenter);

    // The first two groups are columns of labels and command buttons, named by a
    // hidden label each.
    auto buildColumn = [&](int position, const QString &frameName, const QString &labelName) {
        QVBoxLayout *column = nullptr;
        QFrame *frame = LogPageParts::createColumnFrame(pageArea, frameName, column);
        const ItemGroup group = position < groups.size() ? groups.at(position) : ItemGroup();
        LogPageParts::createHiddenLabel(pageArea, group.name, labelName);
        fillStatusColumn(frame, column, group.items, {ItemKind::Label, ItemKind::Button}, EmptyItem::Hidden,
                         itemInfoMap);
        mainLayout->addWidget(frame);
    };
    buildColumn(0, QStringLiteral("readingFrame"), QStringLiteral("readingLabel"));
    buildColumn(1, QStringLiteral("statusFrame"), QStringLiteral("statusLabel"));

    mainLayout->addWidget(LogPageParts::createOperateFrame(pageArea, {}, false));

    // The third and fourth groups name the log's pointer and window registers, the
    // fifth the record's fields in the order they are read.
    QTableView *table = LogPageParts::createTable(pageArea);
    table->setProperty("readOperation", QVariant::fromValue(registerIds(groups, 2)));
    table->setProperty("readArea", QVariant::fromValue(registerIds(groups, 3)));
    LogPageParts::takeReadSequence(table, groups, 4, {"controlIntToStringTable", "directionIntToStringTable"});
    LogPageParts::attachModel(pageArea, table, definition.headers);
    mainLayout->addWidget(table);
    return itemInfoMap;
}
