#pragma once

#include "pages/PageModel.h"
#include "templates/ItemInfo.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QVector>

class CommonOrganizer;
class QDateTimeEdit;
class QFrame;
class QKeyEvent;
class QJsonObject;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Base of the page templates, one per PageKind. A template builds one page of
// the organizer's model into the meter window's page area and tears it down
// again; it keeps no page state. The item-widget builders make one widget per
// register item: a container named by the register id holding a caption "name",
// the editor or display "value" and, for some kinds, a unit label; the Parse
// JSON keys of the item kind travel on "value" as dynamic properties. The protected
// helpers below are the skeleton the templates share; SectionPageTemplate and
// SelectionPageTemplate add what the grouped pages and the selection pages share.
class CommonTemplate : public QObject
{
    Q_OBJECT

public:
    explicit CommonTemplate(QObject *parent = nullptr);
    ~CommonTemplate() override;

    // Builds the named page into pageArea and returns one entry per placed item.
    virtual ItemInfoMap generatePage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer);
    // Nothing calls it; kept for the template contract.
    virtual void refreshPage(QWidget *pageArea, const QString &pageName, CommonOrganizer *organizer);
    // Removes what generatePage built. Widgets are taken out of the widget tree
    // at once (findChild no longer finds them) and deleted later, because the
    // caller may be inside a click of one of the page's buttons.
    virtual void clearPage(QWidget *pageArea);

    // Swallows wheel events on unfocused combo boxes, spin boxes and date-time
    // edits, so that scrolling a page never changes a setting by accident.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Item-widget builders. Each fills the container and names it by the item's
    // register id; the returned size only feeds the debug output.
    QSize createLabelItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createCheckBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createBitCheckBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createRadioItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createBitRadioItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createComboBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createLineEditItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createIpEditItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createSpinBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createButtonItem(QWidget *container, const QJsonObject &properties, const PageItem &item);
    QSize createDateTimeItem(QWidget *container, const QJsonObject &properties, const PageItem &item,
                             const int &itemKind);

    // Box, raised, line width 2: the look of every frame a template makes.
    static void styleFrame(QFrame *frame);
    static void typeOverSelectedFields(QDateTimeEdit *edit, const QKeyEvent &key);

    // Style sheets shared by the templates.
    static const char *const captionStyle;
    static const char *const valueStyle;
    static const char *const actionButtonStyle;

protected:
    // The skeleton every page shares. A build starts with startPage, places its items
    // with createItemWidget and enters each in the page's map with recordItem; the
    // teardown removes the built parts by object name with discard and its helpers.

    // Drops whatever layout the page area still holds (the previous page's, should a
    // teardown have been skipped) and installs the page's "mainLayout".
    static QVBoxLayout *startPage(QWidget *pageArea, const QMargins &margins, Qt::Alignment alignment);
    // The "Update" button that heads every setting page; the meter window finds it by name.
    static QPushButton *addUpdateButton(QWidget *pageArea, QVBoxLayout *mainLayout);
    // Enters a placed register in the page's map with its kind; the values stay
    // invalid until the value presenter fills the page.
    static void recordItem(ItemInfoMap &map, const PageItem &item);
    static void recordItem(ItemInfoMap &map, int registerId, int itemKind);

    // Builds the item's widget with the builder its kind names, when the page makes
    // widgets for that kind (one of pageKinds); any other kind leaves the container
    // empty and unnamed, size 0 x 0. Pages differ only in the kinds they accept.
    QSize createItemWidget(QWidget *container, const PageItem &item, const QVector<int> &pageKinds);

    // What a column of status items does with an item it builds no widget for: the
    // data-log page keeps its empty container in the column, the other log pages hide it.
    enum class EmptyItem { InColumn, Hidden };
    // The status column of a log page: every item but those of kind 28 gets a container
    // in the column, built by createItemWidget, and its debug line; every item enters the
    // page's map.
    void fillStatusColumn(QWidget *frame, QVBoxLayout *column, const QVector<PageItem> &items,
                          const QVector<int> &pageKinds, EmptyItem emptyItem, ItemInfoMap &infoMap);

    // Takes a built object out of the widget tree now and deletes it later.
    // Layouts are deleted at once (they take no input), so that a new page can
    // install its own layout immediately.
    static void discard(QObject *object);
    // The parts most pages are made of: "mainLayout", then every "mainFrame" frame
    // and every "mainLabel" label.
    static void discardMainParts(QWidget *pageArea);
    // Every push button of that name (command buttons are all "clearButton").
    static void discardButtons(QWidget *pageArea, const QString &name);
    // Removes whatever layout the page area still holds, before a build.
    static void removeLayout(QWidget *pageArea);
    // The debug line written for each placed item.
    static void writeItemDebugLine(const PageItem &item, const QSize &size);
};
