#pragma once

#include "templates/CommonTemplate.h"

// The parameter-selection page: the user picks, from a catalogue grouped by class,
// an ordered list of parameters that fits into a fixed number of registers.
class SettingParaTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit SettingParaTemplate(QObject *parent = nullptr);
    ~SettingParaTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const ParaSelectDefinition &definition);
};
