#pragma once

#include "templates/CommonTemplate.h"

// The data-log setting page: the parameter selection of the log, its space and
// sectors, logging interval, start and stop mode with their times, and the command
// that clears the log. Each control carries the register it stands for as "enum".
class SettingDataLogTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit SettingDataLogTemplate(QObject *parent = nullptr);
    ~SettingDataLogTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const ParaSelectDefinition &definition);
};
