#include "templates/SettingDataLogTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/ParaSelectionPanel.h"
#include "widgets/EntrySpinBox.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The item at a position of the page's groups; nullptr when the definition lacks it.
// The built-in models always hold every item the page uses; a shorter definition
// leaves out the controls of the missing registers rather than binding them to
// register 0.
const PageItem *itemAt(const ParaSelectDefinition &definition, int group, int index)
{
    if (group >= definition.items.size())
        return nullptr;
    const QVector<PageItem> &items = definition.items.at(group).items;
    return index < items.size() ? &items.at(index) : nullptr;
}

QLabel *label(const QString &text, QWidget *parent) { return new QLabel(text, parent); }

} // namespace

SettingDataLogTemplate::SettingDataLogTemplate(QObject *parent) : SelectionPageTemplate(parent) {}

SettingDataLogTemplate::~SettingDataLogTemplate() = default;

ItemInfoMap SettingDataLogTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return {};
    return buildPage(pageArea, organizer->getDataLogSelect(pageName));
}

void SettingDataLogTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void SettingDataLogTemplate::clearPage(QWidget *pageArea)
{
    if (!pageArea)
        return;
    discardMainParts(pageArea);
    discardButtons(pageArea, QStringLiteral("clearButton"));
    discard(pageArea->findChild<QPushButton *>(QStringLiteral("updateButton")));
}

ItemInfoMap SettingDataLogTemplate::buildPage(QWidget *pageArea, const ParaSelectDefinition &definition)
{
    // The chosen tree shows each parameter's unit beside it.
    const QMap<QString, QString> units = ParaSelectionPanel::unitMap(definition.catalogue);
    return buildSelectionPage(pageArea, definition,
                              {QStringLiteral("DataLog Parameter Selection"), "dataLogSelectVec", &units});
}

void SettingDataLogTemplate::buildPanels(QFrame *mainFrame, QVBoxLayout *frameLayout, QWidget *treeWidget,
                                         const ParaSelectDefinition &definition, ItemInfoMap &infoMap)
{
    QWidget *spaceWidget = buildSpacePanel(mainFrame, definition, infoMap);
    frameLayout->addWidget(spaceWidget);
    ParaSelectionPanel::connectSpaceLabels(treeWidget, spaceWidget);
    frameLayout->addWidget(buildLoggingPanel(mainFrame, definition, infoMap));
    frameLayout->addWidget(buildClearPanel(mainFrame, definition, infoMap));
}

QWidget *SettingDataLogTemplate::buildSpacePanel(QWidget *mainFrame, const ParaSelectDefinition &definition,
                                                 ItemInfoMap &infoMap)
{
    auto *spaceWidget = new QWidget(mainFrame);
    spaceWidget->setProperty("maxSpace", definition.maxSpace);
    auto *spaceGrid = new QGridLayout(spaceWidget);
    spaceGrid->addWidget(label(QStringLiteral("Space Used"), spaceWidget), 0, 0);
    auto *usedLabel = new QLabel(spaceWidget);
    usedLabel->setObjectName(QStringLiteral("usedValueLabel"));
    if (const PageItem *item = itemAt(definition, 1, 0)) {
        usedLabel->setProperty("enum", item->registerId);
        recordItem(infoMap, *item);
    }
    spaceGrid->addWidget(usedLabel, 0, 1);
    spaceGrid->addWidget(label(QStringLiteral("Space Remained"), spaceWidget), 0, 2);
    auto *remainLabel = new QLabel(spaceWidget);
    remainLabel->setObjectName(QStringLiteral("remainValueLabel"));
    spaceGrid->addWidget(remainLabel, 0, 3);
    auto *sectorLabel = label(QStringLiteral("Sectors"), spaceWidget);
    sectorLabel->setObjectName(QStringLiteral("sectorLabel"));
    spaceGrid->addWidget(sectorLabel, 1, 0);
    if (const PageItem *item = itemAt(definition, 1, 1)) {
        auto *sectorSpin = new EntrySpinBox(spaceWidget);
        sectorSpin->setObjectName(QStringLiteral("sectorSpin"));
        sectorSpin->setAccessibleName(QStringLiteral("Sectors"));
        sectorSpin->setRange(0, 100);
        sectorSpin->setToolTip(QStringLiteral("Range : 0~100"));
        sectorSpin->setProperty("enum", item->registerId);
        recordItem(infoMap, *item);
        spaceGrid->addWidget(sectorSpin, 1, 1);
    }
    spaceGrid->addWidget(label(QStringLiteral("Max Record"), spaceWidget), 1, 2);
    auto *maxRecordLabel = new QLabel(spaceWidget);
    maxRecordLabel->setObjectName(QStringLiteral("maxRecordValueLabel"));
    spaceGrid->addWidget(maxRecordLabel, 1, 3);
    return spaceWidget;
}

QWidget *SettingDataLogTemplate::buildLoggingPanel(QWidget *mainFrame, const ParaSelectDefinition &definition,
                                                   ItemInfoMap &infoMap)
{
    auto *loggingWidget = new QWidget(mainFrame);
    auto *loggingGrid = new QGridLayout(loggingWidget);
    loggingGrid->addWidget(label(QStringLiteral("Logging Interval"), loggingWidget), 0, 0);
    if (const PageItem *item = itemAt(definition, 2, 0)) {
        auto *intervalSpin = new EntrySpinBox(loggingWidget);
        intervalSpin->setObjectName(QStringLiteral("intervalSpin"));
        intervalSpin->setAccessibleName(QStringLiteral("Logging Interval"));
        intervalSpin->setRange(0, 1440);
        intervalSpin->setSuffix(QStringLiteral(" min"));
        intervalSpin->setToolTip(QStringLiteral("Range : 0~1440"));
        intervalSpin->setProperty("enum", item->registerId);
        recordItem(infoMap, *item);
        loggingGrid->addWidget(intervalSpin, 0, 1);
    }
    addStartModes(loggingWidget, loggingGrid, definition, infoMap);
    loggingGrid->addWidget(label(QStringLiteral("Stop At "), loggingWidget), 4, 1);
    if (const PageItem *item = itemAt(definition, 2, 3)) {
        auto *endEdit = new QDateTimeEdit(loggingWidget);
        endEdit->setObjectName(QStringLiteral("endEdit"));
        endEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        endEdit->setProperty("enum", item->registerId);
        recordItem(infoMap, *item);
        loggingGrid->addWidget(endEdit, 4, 2);
    }
    loggingGrid->addWidget(label(QStringLiteral(" (Or Till Memory Is Full)"), loggingWidget), 4, 3);
    return loggingWidget;
}

void SettingDataLogTemplate::addStartModes(QWidget *loggingWidget, QGridLayout *loggingGrid,
                                           const ParaSelectDefinition &definition, ItemInfoMap &infoMap)
{
    const PageItem *modeItem = itemAt(definition, 2, 1);
    QButtonGroup *timeButtonGrp = nullptr;
    if (modeItem) {
        timeButtonGrp = new QButtonGroup(loggingWidget);
        timeButtonGrp->setObjectName(QStringLiteral("timeButtonGrp"));
        timeButtonGrp->setProperty("enum", modeItem->registerId);
        recordItem(infoMap, *modeItem);
    }
    // The button ids are the mode register's values.
    auto addRadio = [&](int row, int id) {
        if (!timeButtonGrp)
            return;
        auto *radio = new QRadioButton(loggingWidget);
        timeButtonGrp->addButton(radio, id);
        loggingGrid->addWidget(radio, row, 0);
    };

    addRadio(1, 0);
    loggingGrid->addWidget(
        label(QStringLiteral("Start Logging Immediately, No Stop (First-In First-Out)"), loggingWidget), 1, 1, 1, 3);

    const PageItem *startItem = itemAt(definition, 2, 2);
    addRadio(2, 2);
    loggingGrid->addWidget(label(QStringLiteral("Start Logging After "), loggingWidget), 2, 1);
    if (startItem) {
        auto *afterEdit = new QDateTimeEdit(loggingWidget);
        afterEdit->setObjectName(QStringLiteral("afterEdit"));
        afterEdit->setDisplayFormat(QStringLiteral("HH:mm"));
        afterEdit->setProperty("enum", startItem->registerId);
        // "afterEdit" and "startEdit" stand for the same register: one entry.
        recordItem(infoMap, *startItem);
        loggingGrid->addWidget(afterEdit, 2, 2);
    }
    loggingGrid->addWidget(label(QStringLiteral(" No Stop (First-In First-Out)"), loggingWidget), 2, 3);

    addRadio(3, 1);
    loggingGrid->addWidget(label(QStringLiteral("Start Logging At "), loggingWidget), 3, 1);
    if (startItem) {
        auto *startEdit = new QDateTimeEdit(loggingWidget);
        startEdit->setObjectName(QStringLiteral("startEdit"));
        startEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        startEdit->setProperty("enum", startItem->registerId);
        loggingGrid->addWidget(startEdit, 3, 2);
    }
}

QWidget *SettingDataLogTemplate::buildClearPanel(QWidget *mainFrame, const ParaSelectDefinition &definition,
                                                 ItemInfoMap &infoMap)
{
    auto *clearWidget = new QWidget(mainFrame);
    auto *clearGrid = new QGridLayout(clearWidget);
    if (const PageItem *item = itemAt(definition, 3, 0)) {
        auto *container = new QWidget(clearWidget);
        createButtonItem(container, item->definition.properties, *item);
        recordItem(infoMap, *item);
        clearGrid->addWidget(container, 0, 0);
    }
    return clearWidget;
}
