#include "templates/ParaSelectionPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace ParaSelectionPanel {

namespace {
QString displayName(const QJsonObject &properties)
{
    if (properties.contains(QLatin1String("paraTranslation")))
        return properties.value(QLatin1String("paraTranslation")).toString();
    return properties.value(QLatin1String("translation")).toString();
}
} // namespace

ParaCatalogue toParaCatalogue(const QVector<ParaCatalogueClass> &catalogue)
{
    ParaCatalogue result;
    result.reserve(catalogue.size());
    for (const ParaCatalogueClass &cls : catalogue) {
        QVector<ParaTreeEntry> entries;
        entries.reserve(cls.entries.size());
        for (const ParaCatalogueEntry &entry : cls.entries)
            entries.append({{entry.registerId, displayName(entry.properties)}, {entry.startAddress, entry.width}});
        result.append({cls.className, entries});
    }
    return result;
}

QMap<QString, QString> unitMap(const QVector<ParaCatalogueClass> &catalogue)
{
    QMap<QString, QString> units;
    for (const ParaCatalogueClass &cls : catalogue)
        for (const ParaCatalogueEntry &entry : cls.entries)
            units.insert(displayName(entry.properties), entry.properties.value(QLatin1String("unit")).toString());
    return units;
}

void buildTreePair(QWidget *treeWidget, const ParaSelectDefinition &definition,
                   const QMap<QString, QString> *rightUnitMap)
{
    auto *layout = new QHBoxLayout(treeWidget);
    const ParaCatalogue catalogue = toParaCatalogue(definition.catalogue);

    auto *classPanel = new QWidget(treeWidget);
    auto *classLayout = new QVBoxLayout(classPanel);
    auto *selectBox = new QComboBox(classPanel);
    selectBox->setObjectName(QStringLiteral("selectBox"));
    for (const auto &cls : catalogue)
        selectBox->addItem(cls.first);
    selectBox->setCurrentIndex(0);
    classLayout->addWidget(selectBox);

    auto *leftTree = new ParaTreeView(classPanel);
    leftTree->setObjectName(QStringLiteral("leftTree"));
    leftTree->setIsRight(0);
    leftTree->setMaxSpace(definition.maxSpace);
    leftTree->setParaCatalogue(catalogue);
    classLayout->addWidget(leftTree);
    layout->addWidget(classPanel);
    // Connected after the items were added, so the build delivers no class change.
    QObject::connect(selectBox, &QComboBox::currentTextChanged, leftTree, &ParaTreeView::setCurrentClassName);

    auto *rightTree = new ParaTreeView(treeWidget);
    rightTree->setObjectName(QStringLiteral("rightTree"));
    rightTree->setIsRight(1);
    rightTree->setMaxSpace(definition.maxSpace);
    rightTree->setParaCatalogue(catalogue);
    if (rightUnitMap)
        rightTree->setClassMap(*rightUnitMap);

    auto *buttonPanel = new QWidget(treeWidget);
    auto *buttonLayout = new QVBoxLayout(buttonPanel);
    auto *addButton = new QPushButton(QStringLiteral("Add >>"), buttonPanel);
    addButton->setObjectName(QStringLiteral("addButton"));
    QObject::connect(addButton, &QPushButton::clicked, leftTree, &ParaTreeView::removeFromLeft);
    QObject::connect(leftTree, &ParaTreeView::addToRightSig, rightTree, &ParaTreeView::addToRight);
    buttonLayout->addWidget(addButton);
    auto *removeButton = new QPushButton(QStringLiteral("<< Remove"), buttonPanel);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    QObject::connect(removeButton, &QPushButton::clicked, rightTree, &ParaTreeView::removeFromRight);
    QObject::connect(rightTree, &ParaTreeView::addToLeftSig, leftTree, &ParaTreeView::addToLeft);
    buttonLayout->addWidget(removeButton);
    auto *clearButton = new QPushButton(QStringLiteral("Clear All"), buttonPanel);
    clearButton->setObjectName(QStringLiteral("clearParaButton"));
    QObject::connect(clearButton, &QPushButton::clicked, rightTree, &ParaTreeView::removeAllFromRight);
    buttonLayout->addWidget(clearButton);

    layout->addWidget(buttonPanel);
    layout->addWidget(rightTree);
}

void connectSpaceLabels(QWidget *treeWidget, QWidget *spaceWidget)
{
    auto *leftTree = treeWidget->findChild<ParaTreeView *>(QStringLiteral("leftTree"));
    auto *used = spaceWidget->findChild<QLabel *>(QStringLiteral("usedValueLabel"));
    auto *remain = spaceWidget->findChild<QLabel *>(QStringLiteral("remainValueLabel"));
    if (!leftTree || !used || !remain)
        return;
    QObject::connect(leftTree, &ParaTreeView::usedSpaceChangeSig, used, &QLabel::setText);
    QObject::connect(leftTree, &ParaTreeView::remainSpaceChangeSig, remain, &QLabel::setText);
}

} // namespace ParaSelectionPanel
