#pragma once

#include "templates/SectionPageTemplate.h"

class QVBoxLayout;

// Page kind 0, the generic settings page: an "Update" button, then per section
// a caption and a boxed frame whose item groups lie on a grid placed by the
// page's layout strings.
class SettingTemplate : public SectionPageTemplate
{
    Q_OBJECT

public:
    explicit SettingTemplate(QObject *parent = nullptr);

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const QVector<SectionGroups> &sections,
                          const QVector<GroupLayout> &layouts, const LayoutMargins &margins);

protected:
    QSize buildItem(QWidget *container, const PageItem &item) override;

private:
    // One section: its caption and its frame with the groups, added to the page.
    void buildSection(QWidget *pageArea, QVBoxLayout *mainLayout, const SectionGroups &section,
                      const QVector<GroupLayout> &layouts, const LayoutMargins &margins, bool titlesShown,
                      ItemInfoMap &infoMap);
};
