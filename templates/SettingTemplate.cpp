#include "templates/SettingTemplate.h"

#include "pages/CommonOrganizer.h"
#include "widgets/FrameFit.h"
#include "widgets/SheetLook.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingTemplate::SettingTemplate(QObject *parent) : CommonTemplate(parent) {}

ItemInfoMap SettingTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return ItemInfoMap();
    const QVector<SectionGroups> sections = organizer->getSettingItems(pageName);
    const QVector<GroupLayout> layouts = organizer->getSettingGroupLayout(pageName);
    const LayoutMargins margins = organizer->getSettingMargins(pageName);
    return buildPage(pageArea, sections, layouts, margins);
}

void SettingTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void SettingTemplate::clearPage(QWidget *pageArea)
{
    if (!pageArea)
        return;
    discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
    for (QFrame *frame : pageArea->findChildren<QFrame *>(QStringLiteral("mainFrame")))
        discard(frame);
    for (QLabel *label : pageArea->findChildren<QLabel *>(QStringLiteral("mainLabel")))
        discard(label);
    discard(pageArea->findChild<QPushButton *>(QStringLiteral("updateButton")));
}

void SettingTemplate::nextCell(int columns, int &itemRow, int &itemCol)
{
    if (itemCol < columns - 1) {
        ++itemCol;
    } else {
        itemCol = 0;
        ++itemRow;
    }
}

QSize SettingTemplate::buildItem(QWidget *container, const PageItem &item)
{
    const QJsonObject &properties = item.definition.properties;
    const int kind = item.definition.itemKind;
    switch (kind) {
    case ItemKind::Label:
        return createLabelItem(container, properties, item);
    case ItemKind::Button:
        return createButtonItem(container, properties, item);
    case ItemKind::CheckBox:
        return createCheckBoxItem(container, properties, item);
    case ItemKind::BitCheckBox:
        return createBitCheckBoxItem(container, properties, item);
    case ItemKind::Radio:
        return createRadioItem(container, properties, item);
    case ItemKind::BitRadio:
        return createBitRadioItem(container, properties, item);
    case ItemKind::ComboBox:
    case ItemKind::BitComboBox:
        return createComboBoxItem(container, properties, item);
    case ItemKind::LineEdit:
        return createLineEditItem(container, properties, item);
    case ItemKind::IpEdit:
        return createIpEditItem(container, properties, item);
    case ItemKind::SpinBox:
        return createSpinBoxItem(container, properties, item);
    case ItemKind::DateTimeMonthDayHourMinute:
    case ItemKind::DateMonthDay:
    case ItemKind::TimeHourMinute:
    case ItemKind::DateTimeDayTime:
        return createDateTimeItem(container, properties, item, kind);
    default:
        return QSize(0, 0); // no widget of its own; the container keeps its cell
    }
}

ItemInfoMap SettingTemplate::buildPage(QWidget *pageArea, const QVector<SectionGroups> &sections,
                                       const QVector<GroupLayout> &layouts, const LayoutMargins &margins)
{
    ItemInfoMap infoMap;
    if (!pageArea)
        return infoMap;
    removeLayout(pageArea);

    auto *mainLayout = new QVBoxLayout(pageArea);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setContentsMargins(margins.pageHorizontal, margins.pageVertical, margins.pageHorizontal,
                                   margins.pageVertical);
    mainLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *updateButton = new QPushButton(QStringLiteral("Update"), pageArea);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setFixedSize(120, 30);
    SheetLook::apply(updateButton, QLatin1String(actionButtonStyle));
    mainLayout->addWidget(updateButton);

    // Group titles only fit when no row of the page holds two groups side by side.
    bool titlesShown = true;
    for (const GroupLayout &layout : layouts)
        for (const QVector<QString> &row : layout.rows)
            if (row.size() > 1)
                titlesShown = false;

    for (const SectionGroups &section : sections) {
        auto *sectionFrame = new QFrame(pageArea);
        sectionFrame->setObjectName(QStringLiteral("mainFrame"));
        styleFrame(sectionFrame);
        auto *sectionLabel = new QLabel(section.section, pageArea);
        sectionLabel->setObjectName(QStringLiteral("mainLabel"));
        auto *sectionGrid = new QGridLayout(sectionFrame);
        sectionGrid->setContentsMargins(margins.sectionHorizontal, margins.sectionVertical, margins.sectionHorizontal,
                                        margins.sectionVertical);
        sectionGrid->setAlignment(Qt::AlignLeft);

        int row = 0;
        int col = 0;
        int widest = 0;
        for (const GroupLayout &layout : layouts) {
            if (layout.section != section.section)
                continue;
            for (const QVector<QString> &layoutRow : layout.rows) {
                int rowWidth = 0;
                for (const QString &layoutString : layoutRow) {
                    const LayoutCell cell = LayoutCell::parse(layoutString);
                    int columns = cell.columns;
                    widest = qMax(widest, columns);
                    rowWidth += columns;

                    auto *groupFrame = new QFrame(sectionFrame);
                    styleFrame(groupFrame);

                    QVector<PageItem> items;
                    for (const ItemGroup &group : section.groups)
                        if (group.name == cell.title)
                            items = group.items; // the last group of that name wins

                    auto *groupGrid = new QGridLayout(groupFrame);
                    groupGrid->setContentsMargins(0, 0, 0, 0);
                    groupGrid->setAlignment(Qt::AlignLeft);
                    int itemRow = 0;
                    int itemCol = 0;
                    for (const PageItem &item : items) {
                        auto *container = new QWidget(groupFrame);
                        const QSize size = buildItem(container, item);
                        writeItemDebugLine(item, size);
                        groupGrid->addWidget(container, itemRow, itemCol);
                        nextCell(cell.columns, itemRow, itemCol);
                        infoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
                    }

                    // The last group of a row reaches to the widest column so far.
                    const bool last = layoutString == layoutRow.last();
                    if (last && col + columns < widest)
                        columns = widest - col;

                    // A malformed span of 0 still takes one cell rather than none.
                    const int rowSpan = qMax(1, cell.rows);
                    const int columnSpan = qMax(1, columns);
                    if (titlesShown) {
                        auto *titleLabel = new QLabel(cell.title, sectionFrame);
                        SheetLook::apply(titleLabel, QLatin1String(captionStyle));
                        sectionGrid->addWidget(titleLabel, row, col);
                        ++row;
                    }
                    sectionGrid->addWidget(groupFrame, row, col, rowSpan, columnSpan);
                    col += columns;
                    if (last) {
                        col = 0;
                        row += cell.rows;
                    }
                }
                widest = qMax(widest, rowWidth);
            }
        }
        // Where the fonts make the groups wider than the drawn columns, the section
        // frame holds them rather than squeezing them.
        fixFrameSize(sectionFrame, QSize(180 * widest, 80 * row));
        mainLayout->addWidget(sectionLabel);
        mainLayout->addWidget(sectionFrame);
    }
    return infoMap;
}
