#pragma once

#include "pages/PageModel.h"
#include "widgets/ParaTreeView.h"

#include <QMap>
#include <QString>

class QWidget;

// The part shared by the two selection pages: the class box, the two parameter
// trees and the buttons that move names between them, built inside "treeWidget".
namespace ParaSelectionPanel {

// The trees' view of the page catalogue. A parameter is listed by its
// "paraTranslation", else its "translation" (empty when it has neither).
ParaCatalogue toParaCatalogue(const QVector<ParaCatalogueClass> &catalogue);

// Unit text of every parameter by display name; a later entry of the same name wins.
QMap<QString, QString> unitMap(const QVector<ParaCatalogueClass> &catalogue);

// Builds the class panel ("selectBox", "leftTree"), the button panel ("addButton",
// "removeButton", "clearParaButton") and "rightTree" into treeWidget and wires them.
// The right tree gets the unit map when one is given.
void buildTreePair(QWidget *treeWidget, const ParaSelectDefinition &definition,
                   const QMap<QString, QString> *rightUnitMap);

// Connects the left tree's space reports to "usedValueLabel" and "remainValueLabel".
void connectSpaceLabels(QWidget *treeWidget, QWidget *spaceWidget);

} // namespace ParaSelectionPanel
