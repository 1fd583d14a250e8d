#pragma once

#include "templates/SelectionPageTemplate.h"

// The parameter-selection page: the user picks, from a catalogue grouped by class,
// an ordered list of parameters that fits into a fixed number of registers.
class SettingParaTemplate : public SelectionPageTemplate
{
    Q_OBJECT

public:
    explicit SettingParaTemplate(QObject *parent = nullptr);
    ~SettingParaTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const ParaSelectDefinition &definition);

protected:
    // The space panel: used and remaining registers in one line.
    void buildPanels(QFrame *mainFrame, QVBoxLayout *frameLayout, QWidget *treeWidget,
                     const ParaSelectDefinition &definition, ItemInfoMap &infoMap) override;
};
