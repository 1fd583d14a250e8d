#include "templates/SelectionPageTemplate.h"

#include "templates/ParaSelectionPanel.h"
#include "widgets/ShadedBoxFrame.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

SelectionPageTemplate::SelectionPageTemplate(QObject *parent) : CommonTemplate(parent)
{
    // The catalogue travels on the tree widget in a QVariant.
    registerPageModelMetaTypes();
}

ItemInfoMap SelectionPageTemplate::buildSelectionPage(QWidget *pageArea, const ParaSelectDefinition &definition,
                                                      const SelectionLook &look)
{
    ItemInfoMap itemInfoMap;
    // The registers that hold the selection: map entries only, no widgets. A
    // definition without groups simply has none.
    if (!definition.items.isEmpty()) {
        for (const PageItem &item : definition.items.first().items)
            recordItem(itemInfoMap, item);
    }

    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(10, 10, 10, 10), Qt::AlignCenter);
    addUpdateButton(pageArea, mainLayout);

    auto *mainFrame = new ShadedBoxFrame(pageArea);
    mainFrame->setObjectName(QStringLiteral("mainFrame"));
    styleFrame(mainFrame);
    auto *mainLabel = new QLabel(look.title, pageArea);
    mainLabel->setObjectName(QStringLiteral("mainLabel"));
    auto *frameLayout = new QVBoxLayout(mainFrame);

    auto *treeWidget = new QWidget(mainFrame);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setProperty(look.catalogueProperty, QVariant::fromValue<SettingParaSelectVec>(definition.catalogue));
    ParaSelectionPanel::buildTreePair(treeWidget, definition, look.rightUnits);
    frameLayout->addWidget(treeWidget);

    buildPanels(mainFrame, frameLayout, treeWidget, definition, itemInfoMap);

    mainLayout->addWidget(mainLabel);
    mainLayout->addWidget(mainFrame);
    return itemInfoMap;
}
