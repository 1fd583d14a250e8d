#pragma once

#include "templates/SelectionPageTemplate.h"

class QGridLayout;

// The data-log setting page: the parameter selection of the log, its space and
// sectors, logging interval, start and stop mode with their times, and the command
// that clears the log. Each control carries the register it stands for as "enum".
class SettingDataLogTemplate : public SelectionPageTemplate
{
    Q_OBJECT

public:
    explicit SettingDataLogTemplate(QObject *parent = nullptr);
    ~SettingDataLogTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const ParaSelectDefinition &definition);

protected:
    // The space, logging and clear panels, in this order.
    void buildPanels(QFrame *mainFrame, QVBoxLayout *frameLayout, QWidget *treeWidget,
                     const ParaSelectDefinition &definition, ItemInfoMap &infoMap) override;

private:
    // Space used and remaining, the sectors (second group: used space, sectors).
    static QWidget *buildSpacePanel(QWidget *mainFrame, const ParaSelectDefinition &definition, ItemInfoMap &infoMap);
    // Logging interval, start mode and the start and stop times (third group).
    static QWidget *buildLoggingPanel(QWidget *mainFrame, const ParaSelectDefinition &definition, ItemInfoMap &infoMap);
    // The radio buttons of the start mode and the time editors beside them.
    static void addStartModes(QWidget *loggingWidget, QGridLayout *loggingGrid, const ParaSelectDefinition &definition,
                              ItemInfoMap &infoMap);
    // The command that clears the log (fourth group).
    QWidget *buildClearPanel(QWidget *mainFrame, const ParaSelectDefinition &definition, ItemInfoMap &infoMap);
};
