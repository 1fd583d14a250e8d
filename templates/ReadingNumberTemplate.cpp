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

ReadingNumberTemplate::ReadingNumberTemplate(QObject *parent) : CommonTemplate(parent) {}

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
    for (QPushButton *button : pageArea->findChildren<QPushButton *>(QStringLiteral("clearButton")))
        discard(button);
    discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
    for (TitleFrame *frame : pageArea->findChildren<TitleFrame *>(QStringLiteral("mainFrame")))
        discard(frame);
}

void ReadingNumberTemplate::nextCell(int columns, int &itemRow, int &itemCol)
{
    if (itemCol < columns - 1) {
        ++itemCol;
    } else {
        itemCol = 0;
        ++itemRow;
    }
}

QSize ReadingNumberTemplate::buildItem(QWidget *container, const PageItem &item)
{
    const QJsonObject &properties = item.definition.properties;
    switch (item.definition.itemKind) {
    case ItemKind::Label:
    case ItemKind::ReadingLabel: {
        const QSize size = createLabelItem(container, properties, item);
        // Readings stand side by side in rows one line high, so a caption keeps to one
        // line however long it is; the group box grows with it where it must.
        if (auto *caption = container->findChild<QLabel *>(QStringLiteral("name")))
            caption->setMinimumWidth(qMax(caption->minimumWidth(), widthShowing(caption, caption->text()) + 2));
        return size;
    }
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
        return createComboBoxItem(container, properties, item);
    case ItemKind::LineEdit:
        return createLineEditItem(container, properties, item);
    case ItemKind::IpEdit:
        return createIpEditItem(container, properties, item);
    case ItemKind::SpinBox:
        return createSpinBoxItem(container, properties, item);
    case ItemKind::Clock:
        return createClockItem(container, properties, item);
    default:
        return QSize(0, 0);
    }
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
    removeLayout(pageArea);

    auto *mainLayout = new QVBoxLayout(pageArea);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setContentsMargins(margins.pageHorizontal, margins.pageVertical, margins.pageHorizontal,
                                   margins.pageVertical);
    mainLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (const SectionGroups &section : sections) {
        auto *sectionBox = new TitleFrame(pageArea);
        sectionBox->setObjectName(QStringLiteral("mainFrame"));
        sectionBox->setFrameStyle();
        sectionBox->setTitle(section.section);
        sectionBox->setTitleStyleSheet(QLatin1String(captionStyle));
        auto *sectionGrid = new QGridLayout(sectionBox);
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

                    auto *groupBox = new TitleFrame(sectionBox);
                    groupBox->setFrameStyle();
                    groupBox->setTitle(cell.title);
                    groupBox->setTitleStyleSheet(QLatin1String(captionStyle));

                    QVector<PageItem> items;
                    for (const ItemGroup &group : section.groups)
                        if (group.name == cell.title)
                            items = group.items;

                    auto *groupGrid = new QGridLayout(groupBox);
                    groupGrid->setContentsMargins(margins.groupHorizontal, margins.groupVertical,
                                                  margins.groupHorizontal, margins.groupVertical);
                    groupGrid->setAlignment(Qt::AlignLeft);
                    int itemRow = 0;
                    int itemCol = 0;
                    for (const PageItem &item : items) {
                        auto *container = new QWidget(groupBox);
                        const QSize size = buildItem(container, item);
                        writeItemDebugLine(item, size);
                        groupGrid->addWidget(container, itemRow, itemCol);
                        nextCell(cell.columns, itemRow, itemCol);
                        infoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
                    }

                    const bool last = layoutString == layoutRow.last();
                    if (last && col + columns < widest)
                        columns = widest - col;

                    // The box holds its items where they need more room than the drawn
                    // size, and lays its lines out again when it grows with them.
                    fixFrameSize(groupBox, QSize(250 * widest, 60 * cell.rows),
                                 [groupBox] { groupBox->setIndent(15); });
                    groupBox->setIndent(15);
                    sectionGrid->addWidget(groupBox, row, col, qMax(1, cell.rows), qMax(1, columns));

                    col += columns;
                    if (last) {
                        col = 0;
                        row += cell.rows;
                    }
                }
                widest = qMax(widest, rowWidth);
            }
        }
        fixFrameSize(sectionBox, QSize(260 * widest, 60 * row), [sectionBox] { sectionBox->setIndent(15); });
        sectionBox->setIndent(15);
        mainLayout->addWidget(sectionBox);
    }
    return infoMap;
}
