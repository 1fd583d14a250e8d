#include "templates/SettingTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/DeferredSections.h"
#include "widgets/FrameFit.h"
#include "widgets/ShadedBoxFrame.h"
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

// The properties by which an item's widget rules over others: a page whose items carry
// none can be built a section at a time, each section's widgets on their own.
const char *const ruleProperties[] = {"andEnableRestriction",    "andDisableRestriction",   "enableSpecialRestriction",
                                      "valueSpecialRestriction", "rangeSpecialRestriction", "temporaryDisable"};

bool takesFocus(const SectionGroups &section)
{
    for (const ItemGroup &group : section.groups)
        for (const PageItem &item : group.items)
            if (item.definition.itemKind != ItemKind::Label && settingKinds.contains(item.definition.itemKind))
                return true;
    return false;
}

SectionGroups withoutItems(SectionGroups section)
{
    for (ItemGroup &group : section.groups)
        group.items.clear();
    return section;
}

} // namespace

SettingTemplate::SettingTemplate(QObject *parent) : SectionPageTemplate(parent) {}

SettingTemplate::~SettingTemplate() = default;

bool SettingTemplate::suitsDeferral(const QVector<SectionGroups> &sections)
{
    int items = 0;
    for (const SectionGroups &section : sections) {
        for (const ItemGroup &group : section.groups) {
            for (const PageItem &item : group.items) {
                for (const char *rule : ruleProperties)
                    if (item.definition.properties.contains(QLatin1String(rule)))
                        return false;
                ++items;
            }
        }
    }
    return items >= deferredPageItems;
}

ItemInfoMap SettingTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return ItemInfoMap();
    const QVector<SectionGroups> sections = organizer->getSettingItems(pageName);
    const QVector<GroupLayout> layouts = organizer->getSettingGroupLayout(pageName);
    const LayoutMargins margins = organizer->getSettingMargins(pageName);
    deferred.reset();
    if (deferOutOfSight && suitsDeferral(sections))
        return buildPageInSight(pageArea, sections, layouts, margins);
    return buildPage(pageArea, sections, layouts, margins);
}

void SettingTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void SettingTemplate::clearPage(QWidget *pageArea)
{
    if (!pageArea)
        return;
    deferred.reset();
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

ItemInfoMap SettingTemplate::buildPageInSight(QWidget *pageArea, const QVector<SectionGroups> &sections,
                                              const QVector<GroupLayout> &layouts, const LayoutMargins &margins)
{
    ItemInfoMap infoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, pageMargins(margins), Qt::AlignLeft | Qt::AlignTop);
    addUpdateButton(pageArea, mainLayout);
    const bool titlesShown = groupTitlesFit(layouts);
    QVector<DeferredSections::Section> standIns;
    for (const SectionGroups &section : sections) {
        // The map as a whole page builds it: every item, in page order.
        placeGroups(layouts, section.section, [&](const GroupSlot &slot) {
            for (const PageItem &item : groupItems(section, slot.cell.title))
                recordItem(infoMap, item);
            return titlesShown ? 1 : 0;
        });
        ItemInfoMap none;
        QFrame *frame = buildSection(pageArea, mainLayout, withoutItems(section), layouts, margins, titlesShown, none);
        standIns.append({frame, takesFocus(section)});
    }
    pageStanding = false;
    deferred = std::make_unique<DeferredSections>(pageArea, standIns, [=](int index) {
        return replaceStandIn(pageArea, standIns.at(index).frame, sections.at(index), layouts, margins, titlesShown);
    });
    deferred->buildInSight();
    pageStanding = true;
    return infoMap;
}

QWidget *SettingTemplate::replaceStandIn(QWidget *pageArea, QWidget *standIn, const SectionGroups &section,
                                         const QVector<GroupLayout> &layouts, const LayoutMargins &margins,
                                         bool titlesShown)
{
    auto *mainLayout = qobject_cast<QVBoxLayout *>(pageArea->layout());
    const int at = mainLayout && standIn ? mainLayout->indexOf(standIn) - 1 : -1;
    if (at < 0)
        return standIn;
    QWidget *standInLabel = mainLayout->itemAt(at)->widget();
    ItemInfoMap items;
    QFrame *frame = buildSection(pageArea, mainLayout, section, layouts, margins, titlesShown, items, at);
    QWidget *label = mainLayout->itemAt(at)->widget();
    delete standInLabel;
    delete standIn;
    // Shown at once rather than by the layout's queued call, so that the section is laid
    // out and drawn with the page's next paint.
    if (pageArea->isVisible()) {
        label->show();
        frame->show();
    }
    if (pageStanding)
        emit sectionBuilt(frame, items.keys().toVector());
    return frame;
}

QFrame *SettingTemplate::buildSection(QWidget *pageArea, QVBoxLayout *mainLayout, const SectionGroups &section,
                                      const QVector<GroupLayout> &layouts, const LayoutMargins &margins,
                                      bool titlesShown, ItemInfoMap &infoMap, int at)
{
    auto *sectionFrame = new ShadedBoxFrame(pageArea);
    sectionFrame->setObjectName(QStringLiteral("mainFrame"));
    styleFrame(sectionFrame);
    auto *sectionLabel = new QLabel(section.section, pageArea);
    sectionLabel->setObjectName(QStringLiteral("mainLabel"));
    auto *sectionGrid = new QGridLayout(sectionFrame);
    sectionGrid->setContentsMargins(sectionMargins(margins));
    sectionGrid->setAlignment(Qt::AlignLeft);

    const SectionExtent extent = placeGroups(layouts, section.section, [&](const GroupSlot &slot) {
        auto *groupFrame = new ShadedBoxFrame(sectionFrame);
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
    if (at < 0) {
        mainLayout->addWidget(sectionLabel);
        mainLayout->addWidget(sectionFrame);
    } else {
        mainLayout->insertWidget(at, sectionLabel);
        mainLayout->insertWidget(at + 1, sectionFrame);
    }
    return sectionFrame;
}
