#include "templates/SettingTemplate.h"

#include "pages/CommonOrganizer.h"
#include "widgets/FrameFit.h"
#include "widgets/SheetLook.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every kind with a builder but the reading page's value label.
const QVector<int> settingKinds = {
    ItemKind::Label,        ItemKind::Button,         ItemKind::CheckBox,       ItemKind::BitCheckBox,
    ItemKind::Radio,        ItemKind::BitRadio,       ItemKind::ComboBox,       ItemKind::BitComboBox,
    ItemKind::LineEdit,     ItemKind::IpEdit,         ItemKind::SpinBox,        ItemKind::DateTimeMonthDayHourMinute,
    ItemKind::DateMonthDay, ItemKind::TimeHourMinute, ItemKind::DateTimeDayTime};

// Group titles only fit when no row of the page holds two groups side by side.
bool groupTitlesFit(const QVector<GroupLayout> &layouts)
{
    for (const GroupLayout &layout : layouts)
        for (const QVector<QString> &row : layout.rows)
            if (row.size() > 1)
                return false;
    return true;
}

} // namespace

SettingTemplate::SettingTemplate(QObject *parent) : SectionPageTemplate(parent) {}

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
    discardMainParts(pageArea);
    discard(pageArea->findChild<QPushButton *>(QStringLiteral("updateButton")));
}

QSize SettingTemplate::buildItem(QWidget *container, const PageItem &item)
{
    return createItemWidget(container, item, settingKinds);
}

ItemInfoMap SettingTemplate::buildPage(QWidget *pageArea, const QVector<SectionGroups> &sections,
                                       const QVector<GroupLayout> &layouts, const LayoutMargins &margins)
{
    ItemInfoMap infoMap;
    if (!pageArea)
        return infoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, pageMargins(margins), Qt::AlignLeft | Qt::AlignTop);
    addUpdateButton(pageArea, mainLayout);
    const bool titlesShown = groupTitlesFit(layouts);
    for (const SectionGroups &section : sections)
        buildSection(pageArea, mainLayout, section, layouts, margins, titlesShown, infoMap);
    return infoMap;
}

void SettingTemplate::buildSection(QWidget *pageArea, QVBoxLayout *mainLayout, const SectionGroups &section,
                                   const QVector<GroupLayout> &layouts, const LayoutMargins &margins, bool titlesShown,
                                   ItemInfoMap &infoMap)
{
    auto *sectionFrame = new QFrame(pageArea);
    sectionFrame->setObjectName(QStringLiteral("mainFrame"));
    styleFrame(sectionFrame);
    auto *sectionLabel = new QLabel(section.section, pageArea);
    sectionLabel->setObjectName(QStringLiteral("mainLabel"));
    auto *sectionGrid = new QGridLayout(sectionFrame);
    sectionGrid->setContentsMargins(sectionMargins(margins));
    sectionGrid->setAlignment(Qt::AlignLeft);

    const SectionExtent extent = placeGroups(layouts, section.section, [&](const GroupSlot &slot) {
        auto *groupFrame = new QFrame(sectionFrame);
        styleFrame(groupFrame);
        auto *groupGrid = new QGridLayout(groupFrame);
        groupGrid->setContentsMargins(0, 0, 0, 0);
        groupGrid->setAlignment(Qt::AlignLeft);
        fillGroupGrid(groupFrame, groupGrid, groupItems(section, slot.cell.title), slot.cell.columns, infoMap);

        int titleRows = 0;
        if (titlesShown) {
            auto *titleLabel = new QLabel(slot.cell.title, sectionFrame);
            SheetLook::apply(titleLabel, QLatin1String(captionStyle));
            sectionGrid->addWidget(titleLabel, slot.row, slot.column);
            titleRows = 1;
        }
        sectionGrid->addWidget(groupFrame, slot.row + titleRows, slot.column, slot.rowSpan, slot.columnSpan);
        return titleRows;
    });
    // Where the fonts make the groups wider than the drawn columns, the section
    // frame holds them rather than squeezing them.
    fixFrameSize(sectionFrame, QSize(180 * extent.widest, 80 * extent.rows));
    mainLayout->addWidget(sectionLabel);
    mainLayout->addWidget(sectionFrame);
}
