#pragma once

#include "templates/CommonTemplate.h"

// The dual-source page: the dual-source energies and the log status in two framed
// columns (command buttons built in place), the Read, Stop and Save buttons, and a
// table carrying the registers and text tables the meter window reads records with.
class ReadingDualTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit ReadingDualTemplate(QObject *parent = nullptr);
    ~ReadingDualTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const TableDefinition &definition);
};
