#pragma once

#include "templates/CommonTemplate.h"

// Page kind 0, the generic settings page: an "Update" button, then per section
// a caption and a boxed frame whose item groups lie on a grid placed by the
// page's layout strings.
class SettingTemplate : public CommonTemplate
{
    Q_OBJECT

public:
    explicit SettingTemplate(QObject *parent = nullptr);

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const QVector<SectionGroups> &sections,
                          const QVector<GroupLayout> &layouts, const LayoutMargins &margins);

    // Moves an item cursor to the next cell of a grid of the given columns.
    static void nextCell(int columns, int &itemRow, int &itemCol);

private:
    QSize buildItem(QWidget *container, const PageItem &item);
};
