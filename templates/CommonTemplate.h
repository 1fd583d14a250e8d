#pragma once

#include "pages/PageModel.h"
#include "templates/ItemInfo.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

#include <QObject>
#include <QSize>

class CommonOrganizer;
class QFrame;
class QJsonObject;
class QLayout;
class QWidget;

// Base of the page templates, one per PageKind. A template builds one page of
// the organizer's model into the meter window's page area and tears it down
// again; it keeps no page state. The item-widget builders make one widget per
// register item: a container named by the register id holding a caption "name",
// the editor or display "value" and, for some kinds, a unit label; the Parse
// JSON keys of the item kind travel on "value" as dynamic properties.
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

    // Style sheets shared by the templates.
    static const char *const captionStyle;
    static const char *const valueStyle;
    static const char *const actionButtonStyle;

protected:
    // Takes a built object out of the widget tree now and deletes it later.
    // Layouts are deleted at once (they take no input), so that a new page can
    // install its own layout immediately.
    static void discard(QObject *object);
    // Removes whatever layout the page area still holds, before a build.
    static void removeLayout(QWidget *pageArea);
    // The debug line written for each placed item.
    static void writeItemDebugLine(const PageItem &item, const QSize &size);
};
