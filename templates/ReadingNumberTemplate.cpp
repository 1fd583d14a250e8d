#include "templates/ReadingNumberTemplate.h"

#include "pages/CommonOrganizer.h"
#include "widgets/TextFit.h"
#include "widgets/TitleFrame.h"
#include "widgets/FrameFit.h"
#include "widgets/SheetLook.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The reading page's own kinds: no bit-field combo box and no date-time editors. The
// device clock is built by the page itself.
const QVector<int> readingNumberKinds = {ItemKind::Label,    ItemKind::ReadingLabel, ItemKind::Button,
                                         ItemKind::CheckBox, ItemKind::BitCheckBox,  ItemKind::Radio,
                                         ItemKind::BitRadio, ItemKind::ComboBox,     ItemKind::LineEdit,
                                         ItemKind::IpEdit,   ItemKind::SpinBox};

// The meter's clock is shown by a value label beside the device-clock item, and its text
// comes only with the page's first read. A label that grew then would push the clock's
// choices and its "Set Device Clock" button away from where they were drawn, and a click
// aimed at them meanwhile would land on empty space: the value labels of the clock's group
// keep room from the start for the widest text a meter's clock reads as, a date and time
// with the weekday (the translator's forms; digits are of one width).
void keepRoomForTheClock(QWidget *groupBox)
{
    if (!groupBox->findChild<QPushButton *>(QStringLiteral("setTimeButton")))
        return;
    static const char *const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    for (QLabel *value : groupBox->findChildren<QLabel *>(QStringLiteral("value"))) {
        int widest = 0;
        for (const char *weekday : weekdays)
            widest = qMax(widest,
                          widthShowing(value, QStringLiteral("0000-00-00 00:00:00, ") + QLatin1String(weekday)));
        value->setMinimumWidth(qMax(value->minimumWidth(), widest));
    }
}

} // namespace

ReadingNumberTemplate::ReadingNumberTemplate(QObject *parent) : SectionPageTemplate(parent) {}

ItemInfoMap ReadingNumberTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return ItemInfoMap();
    const QVector<SectionGroups> sections = organizer->getReadingItems(pageName);
    const QVector<GroupLayout> layouts = organizer->getReadingGroupLayout(pageName);
    const LayoutMargins margins = organizer->getReadingMargins(pageName);
    return buildPage(pageArea, sections, layouts, margins);
}

void ReadingNumberTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void ReadingNumberTemplate::clearPage(QWidget *pageArea)
{
    if (!pageArea)
        return;
    discardButtons(pageArea, QStringLiteral("clearButton"));
    discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
    for (TitleFrame *frame : pageArea->findChildren<TitleFrame *>(QStringLiteral("mainFrame")))
        discard(frame);
}

QSize ReadingNumberTemplate::buildItem(QWidget *container, const PageItem &item)
{
    const int kind = item.definition.itemKind;
    if (kind == ItemKind::Clock)
        return createClockItem(container, item.definition.properties, item);
    const QSize size = createItemWidget(container, item, readingNumberKinds);
    if (kind == ItemKind::Label || kind == ItemKind::ReadingLabel) {
        // Readings stand side by side in rows one line high, so a caption keeps to one
        // line however long it is; the group box grows with it where it must.
        if (auto *caption = container->findChild<QLabel *>(QStringLiteral("name")))
            caption->setMinimumWidth(qMax(caption->minimumWidth(), widthShowing(caption, caption->text()) + 2));
    }
    return size;
}

QSize ReadingNumberTemplate::createClockItem(QWidget *container, const QJsonObject & /*properties*/,
                                             const PageItem &item)
{
    static const char *const controlStyle = "QRadioButton{font-family:Segoe UI;font-size:12px;color:black}";
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setAlignment(Qt::AlignLeft);

    auto *group = new QButtonGroup(container);
    group->setObjectName(QStringLiteral("value"));

    auto *currentTime = new QRadioButton(QStringLiteral("Use Current Time"), container);
    SheetLook::apply(currentTime, QLatin1String(controlStyle));
    group->addButton(currentTime, 0);
    currentTime->setChecked(true);
    grid->addWidget(currentTime, 0, 0);

    auto *customTime = new QRadioButton(QStringLiteral("Use Custom Time"), container);
    SheetLook::apply(customTime, QLatin1String(controlStyle));
    group->addButton(customTime, 1);
    grid->addWidget(customTime, 1, 0);

    auto *currentTimeLabel = new QLabel(container);
    SheetLook::apply(currentTimeLabel, QStringLiteral("QLabel{font-family:Segoe UI;font-size:12px;color:black}"));
    currentTimeLabel->setObjectName(QStringLiteral("currentTimeLabel"));
    grid->addWidget(currentTimeLabel, 0, 1);

    auto *customTimeEdit = new QDateTimeEdit(container);
    customTimeEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    customTimeEdit->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)));
    customTimeEdit->setObjectName(QStringLiteral("customTimeEdit"));
    grid->addWidget(customTimeEdit, 1, 1);
    // A group too narrow for the clock squeezes these first; they keep room for their
    // whole texts, and the group box grows to hold them.
    currentTime->setMinimumWidth(currentTime->sizeHint().width());
    customTime->setMinimumWidth(customTime->sizeHint().width());
    customTimeEdit->setMinimumWidth(widthShowing(customTimeEdit, customTimeEdit->text()));

    auto *setTimeButton = new QPushButton(QStringLiteral("Set Device Clock"), container);
    SheetLook::apply(setTimeButton, QStringLiteral("QPushButton{font-family:Segoe UI;font-size:12px;color:black}"));
    setTimeButton->setObjectName(QStringLiteral("setTimeButton"));
    grid->addWidget(setTimeButton, 2, 0);

    container->setObjectName(QString::number(item.registerId, 10));
    return QSize(0, 0);
}

ItemInfoMap ReadingNumberTemplate::buildPage(QWidget *pageArea, const QVector<SectionGroups> &sections,
                                             const QVector<GroupLayout> &layouts, const LayoutMargins &margins)
{
    ItemInfoMap infoMap;
    if (!pageArea)
        return infoMap;
    QVBoxLayout *mainLayout = startPage(pageArea, pageMargins(margins), Qt::AlignLeft | Qt::AlignTop);
    for (const SectionGroups &section : sections)
        buildSection(pageArea, mainLayout, section, layouts, margins, infoMap);
    return infoMap;
}

void ReadingNumberTemplate::buildSection(QWidget *pageArea, QVBoxLayout *mainLayout, const SectionGroups &section,
                                         const QVector<GroupLayout> &layouts, const LayoutMargins &margins,
                                         ItemInfoMap &infoMap)
{
    auto *sectionBox = new TitleFrame(pageArea);
    sectionBox->setObjectName(QStringLiteral("mainFrame"));
    sectionBox->setFrameStyle();
    sectionBox->setTitle(section.section);
    sectionBox->setTitleStyleSheet(QLatin1String(captionStyle));
    auto *sectionGrid = new QGridLayout(sectionBox);
    sectionGrid->setContentsMargins(sectionMargins(margins));
    sectionGrid->setAlignment(Qt::AlignLeft);

    const SectionExtent extent = placeGroups(layouts, section.section, [&](const GroupSlot &slot) {
        auto *groupBox = new TitleFrame(sectionBox);
        groupBox->setFrameStyle();
        groupBox->setTitle(slot.cell.title);
        groupBox->setTitleStyleSheet(QLatin1String(captionStyle));
        auto *groupGrid = new QGridLayout(groupBox);
        groupGrid->setContentsMargins(groupMargins(margins));
        groupGrid->setAlignment(Qt::AlignLeft);
        fillGroupGrid(groupBox, groupGrid, groupItems(section, slot.cell.title), slot.cell.columns, infoMap);
        keepRoomForTheClock(groupBox);

        // The box holds its items where they need more room than the drawn
        // size, and lays its lines out again when it grows with them.
        fixFrameSize(groupBox, QSize(250 * slot.widest, 60 * slot.cell.rows), [groupBox] { groupBox->setIndent(15); });
        groupBox->setIndent(15);
        sectionGrid->addWidget(groupBox, slot.row, slot.column, slot.rowSpan, slot.columnSpan);
        return 0;
    });
    fixFrameSize(sectionBox, QSize(260 * extent.widest, 60 * extent.rows), [sectionBox] { sectionBox->setIndent(15); });
    sectionBox->setIndent(15);
    mainLayout->addWidget(sectionBox);
}
