#include "templates/SettingParaTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/ParaSelectionPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingParaTemplate::SettingParaTemplate(QObject *parent) : SelectionPageTemplate(parent) {}

SettingParaTemplate::~SettingParaTemplate() = default;

ItemInfoMap SettingParaTemplate::generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return {};
    return buildPage(pageArea, organizer->getParaSelect(pageName));
}

void SettingParaTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void SettingParaTemplate::clearPage(QWidget *pageArea)
{
    if (!pageArea)
        return;
    discardMainParts(pageArea);
    discard(pageArea->findChild<QPushButton *>(QStringLiteral("updateButton")));
}

ItemInfoMap SettingParaTemplate::buildPage(QWidget *pageArea, const ParaSelectDefinition &definition)
{
    return buildSelectionPage(pageArea, definition, {QStringLiteral("Parameter Selection"), "paraSelectVec", nullptr});
}

void SettingParaTemplate::buildPanels(QFrame *mainFrame, QVBoxLayout *frameLayout, QWidget *treeWidget,
                                      const ParaSelectDefinition &definition, ItemInfoMap & /*infoMap*/)
{
    auto *spaceWidget = new QWidget(mainFrame);
    spaceWidget->setProperty("maxSpace", definition.maxSpace);
    auto *spaceLayout = new QHBoxLayout(spaceWidget);
    spaceLayout->addWidget(new QLabel(QStringLiteral("Space Used"), spaceWidget));
    auto *usedLabel = new QLabel(spaceWidget);
    usedLabel->setObjectName(QStringLiteral("usedValueLabel"));
    spaceLayout->addWidget(usedLabel);
    spaceLayout->addWidget(new QLabel(QStringLiteral("Space Remained"), spaceWidget));
    auto *remainLabel = new QLabel(spaceWidget);
    remainLabel->setObjectName(QStringLiteral("remainValueLabel"));
    spaceLayout->addWidget(remainLabel);
    frameLayout->addWidget(spaceWidget);

    ParaSelectionPanel::connectSpaceLabels(treeWidget, spaceWidget);
}
