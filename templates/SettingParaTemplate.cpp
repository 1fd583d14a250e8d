#include "templates/SettingParaTemplate.h"

#include "pages/CommonOrganizer.h"
#include "templates/ParaSelectionPanel.h"
#include "widgets/SheetLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingParaTemplate::SettingParaTemplate(QObject *parent) : CommonTemplate(parent) { registerPageModelMetaTypes(); }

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
    discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
    for (QFrame *frame : pageArea->findChildren<QFrame *>(QStringLiteral("mainFrame")))
        discard(frame);
    for (QLabel *label : pageArea->findChildren<QLabel *>(QStringLiteral("mainLabel")))
        discard(label);
    discard(pageArea->findChild<QPushButton *>(QStringLiteral("updateButton")));
}

ItemInfoMap SettingParaTemplate::buildPage(QWidget *pageArea, const ParaSelectDefinition &definition)
{
    removeLayout(pageArea);
    ItemInfoMap itemInfoMap;
    // The registers that hold the selection: map entries only, no widgets. A
    // definition without groups simply has none.
    if (!definition.items.isEmpty()) {
        for (const PageItem &item : definition.items.first().items)
            itemInfoMap.insert(item.registerId, ItemInfo{item.definition.itemKind, QVariant(), QVariant()});
    }

    auto *mainLayout = new QVBoxLayout(pageArea);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setContentsMargins(10, 10, 10, 10);
    mainLayout->setAlignment(Qt::AlignCenter);

    auto *updateButton = new QPushButton(QStringLiteral("Update"), pageArea);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setFixedSize(120, 30);
    SheetLook::apply(updateButton, QLatin1String(actionButtonStyle));
    mainLayout->addWidget(updateButton);

    auto *mainFrame = new QFrame(pageArea);
    mainFrame->setObjectName(QStringLiteral("mainFrame"));
    styleFrame(mainFrame);
    auto *mainLabel = new QLabel(QStringLiteral("Parameter Selection"), pageArea);
    mainLabel->setObjectName(QStringLiteral("mainLabel"));
    auto *frameLayout = new QVBoxLayout(mainFrame);

    auto *treeWidget = new QWidget(mainFrame);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setProperty("paraSelectVec", QVariant::fromValue<SettingParaSelectVec>(definition.catalogue));
    ParaSelectionPanel::buildTreePair(treeWidget, definition, nullptr);
    frameLayout->addWidget(treeWidget);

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

    mainLayout->addWidget(mainLabel);
    mainLayout->addWidget(mainFrame);
    return itemInfoMap;
}
