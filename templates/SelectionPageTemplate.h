#pragma once

#include "templates/CommonTemplate.h"

#include <QMap>

class QFrame;
class QVBoxLayout;

// The base of the two parameter-selection pages, "Custom Read" (kind 2) and the
// data-log settings (kind 3): an "Update" button, then a titled frame holding the
// pair of parameter trees and, below them, the page's own panels. The registers that
// hold the selection (the first item group) get map entries but no widgets.
class SelectionPageTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit SelectionPageTemplate(QObject *parent = nullptr);

protected:
    // What tells one selection page from the other in the shared part.
    struct SelectionLook
    {
        QString title;                                      // the "mainLabel" above the frame
        const char *catalogueProperty = nullptr;            // the "treeWidget" property holding the catalogue
        const QMap<QString, QString> *rightUnits = nullptr; // units shown in the chosen tree, if any
    };

    // Builds the shared part and calls buildPanels for the rest of the frame.
    ItemInfoMap buildSelectionPage(QWidget *pageArea, const ParaSelectDefinition &definition,
                                   const SelectionLook &look);

    // The page's panels below the trees, added to frameLayout in order; treeWidget
    // reports the used space to the panel that shows it.
    virtual void buildPanels(QFrame *mainFrame, QVBoxLayout *frameLayout, QWidget *treeWidget,
                             const ParaSelectDefinition &definition, ItemInfoMap &infoMap) = 0;
};
