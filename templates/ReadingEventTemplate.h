#pragma once

#include "templates/CommonTemplate.h"

// The event-log read page: the log's status and its clear command, the read
// controls and a table whose columns, read sequence and event texts come from the
// page's table definition.
class ReadingEventTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit ReadingEventTemplate(QObject *parent = nullptr);
    ~ReadingEventTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const TableDefinition &definition);
};
