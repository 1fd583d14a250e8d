#pragma once

#include "templates/CommonTemplate.h"

// The data-log read page: the log's status values, the read controls (how many
// records, from which record, Read, Stop, Save) and the table the meter window fills
// while records arrive.
class ReadingDataLogTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit ReadingDataLogTemplate(QObject *parent = nullptr);
    ~ReadingDataLogTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const QVector<ItemGroup> &groups);
};
