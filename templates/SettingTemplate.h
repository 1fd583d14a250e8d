#pragma once

#include "templates/SectionPageTemplate.h"

#include <memory>

class DeferredSections;
class QFrame;
class QVBoxLayout;

// Page kind 0, the generic settings page: an "Update" button, then per section
// a caption and a boxed frame whose item groups lie on a grid placed by the
// page's layout strings.
class SettingTemplate : public SectionPageTemplate
{
    Q_OBJECT

public:
    explicit SettingTemplate(QObject *parent = nullptr);
    ~SettingTemplate() override;

    ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer) override;
    void clearPage(QWidget *pageArea) override;

    ItemInfoMap buildPage(QWidget *pageArea, const QVector<SectionGroups> &sections,
                          const QVector<GroupLayout> &layouts, const LayoutMargins &margins);

    // Whether generatePage builds a large page's sections out of sight only when the user
    // can first reach them (DeferredSections): a meter window's pages, shown in a
    // scroll area. Off by default: the whole page is built at once.
    void setOutOfSightDeferred(bool deferred) { deferOutOfSight = deferred; }
    // A page of at least this many items, none with an edit rule, is built so.
    static constexpr int deferredPageItems = 200;
    static bool suitsDeferral(const QVector<SectionGroups> &sections);

signals:
    // A section out of sight was built after generatePage returned: its frame and the
    // register ids of its items, to be filled and tracked as the rest of the page was.
    void sectionBuilt(QWidget *sectionFrame, const QVector<int> &registerIds);

protected:
    QSize buildItem(QWidget *container, const PageItem &item) override;

private:
    // One section: its caption and its frame with the groups, added to the page, or put
    // in at that index of the page's layout.
    QFrame *buildSection(QWidget *pageArea, QVBoxLayout *mainLayout, const SectionGroups &section,
                         const QVector<GroupLayout> &layouts, const LayoutMargins &margins, bool titlesShown,
                         ItemInfoMap &infoMap, int at = -1);
    // The page with every section as an empty stand-in of its size, the sections in
    // sight built in their place; the map holds every item of the page.
    ItemInfoMap buildPageInSight(QWidget *pageArea, const QVector<SectionGroups> &sections,
                                 const QVector<GroupLayout> &layouts, const LayoutMargins &margins);
    // Builds the section in place of its stand-in and returns its frame.
    QWidget *replaceStandIn(QWidget *pageArea, QWidget *standIn, const SectionGroups &section,
                            const QVector<GroupLayout> &layouts, const LayoutMargins &margins, bool titlesShown);

    bool deferOutOfSight = false;
    bool pageStanding = false; // generatePage has returned the page being built in turns
    std::unique_ptr<DeferredSections> deferred;
};
