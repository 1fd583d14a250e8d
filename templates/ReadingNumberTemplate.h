#pragma once

#include "templates/SectionPageTemplate.h"

class QVBoxLayout;

// Page kind 7, the numeric readings page: one titled box per section and, on
// the section's grid, one titled box per item group, placed by the page's
// layout strings. Builds the device-clock item itself.
class ReadingNumberTemplate : public SectionPageTemplate
{
    Q_OBJECT

public:
    explicit ReadingNumberTemplate(QObject *parent = nullptr);

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const QVector<SectionGroups> &sections,
                          const QVector<GroupLayout> &layouts, const LayoutMargins &margins);

    // The device clock: current or custom time and the "Set Device Clock" button.
    QSize createClockItem(QWidget *container, const QJsonObject &properties, const PageItem &item);

protected:
    QSize buildItem(QWidget *container, const PageItem &item) override;

private:
    // One section: a titled box with the titled group boxes, added to the page.
    void buildSection(QWidget *pageArea, QVBoxLayout *mainLayout, const SectionGroups &section,
                      const QVector<GroupLayout> &layouts, const LayoutMargins &margins, ItemInfoMap &infoMap);
};
