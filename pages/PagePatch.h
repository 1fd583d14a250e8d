#pragma once

#include "pages/PageRecord.h"

// The building blocks of a firmware-version page patch: each takes a page
// record (usually CommonOrganizer::pageRecord of the built-in page) and
// returns the changed record, so that a patch states only its differences
// and still hands the merge a whole page, for example
//
//   PageRecord general = organizer.pageRecord("General");
//   general = PagePatch::insertReadBlockBefore(general, {0x1680, 6, 3}, {0x10F4, 4, 3});
//   general = PagePatch::insertLayoutRow(general, "Main", 4, {"I Phase Selection;2*2"});
//   general = PagePatch::insertGroupAfter(general, "Main", "SOE", phaseSelection);
//   add(general);
//
// An anchor (group, block, row, entry) that the record lacks is a fault of the
// patch, not of the meter: the record comes back unchanged and a warning
// names the page and the anchor.
namespace PagePatch {

// The record of the named page in a family's page list, for deriving a page
// from the record of another family or of the built-in model.
PageRecord pageNamed(const QVector<PageRecord> &pages, const QString &name);

// The group placed right after the group named `after` of the section (setting
// and reading-number pages).
PageRecord insertGroupAfter(PageRecord page, const QString &section, const QString &after, const ItemGroup &group);
// The group of the section whose name is `group`'s replaced by it.
PageRecord replaceGroup(PageRecord page, const QString &section, const ItemGroup &group);
// The items placed right before, or right after, the first item of the
// register id, in the same group (whatever the page's kind).
PageRecord insertItemsBefore(PageRecord page, int beforeRegisterId, const QVector<PageItem> &items);
PageRecord insertItemsAfter(PageRecord page, int afterRegisterId, const QVector<PageItem> &items);
// The read block placed right before the first block equal to `before`.
PageRecord insertReadBlockBefore(PageRecord page, const PageReadInfo &before, const PageReadInfo &block);
// Every item of the register id, wherever the page holds it, becomes `item`.
PageRecord replaceItem(PageRecord page, int registerId, const PageItem &item);
// Every item of the register id leaves the page; a group it empties stays.
PageRecord removeItem(PageRecord page, int registerId);
// The layout row inserted at `row` (counting from 0; the row count appends) of
// the section's layout.
PageRecord insertLayoutRow(PageRecord page, const QString &section, int row, const QVector<QString> &layoutStrings);
// Row `row` (counting from 0) of the section's layout replaced.
PageRecord replaceLayoutRow(PageRecord page, const QString &section, int row, const QVector<QString> &layoutStrings);
// The catalogue class placed right after the class named `after` (selection pages).
PageRecord insertCatalogueClassAfter(PageRecord page, const QString &after, const ParaCatalogueClass &catalogueClass);
// The catalogue class of the same name replaced.
PageRecord replaceCatalogueClass(PageRecord page, const ParaCatalogueClass &catalogueClass);

// Menus and initial page lists change with pages: the entry placed right
// after the entry of the category and title (titles repeat between the
// "Setting" and "Reading" trees).
QVector<NavigationEntry> insertMenuEntryAfter(QVector<NavigationEntry> menu, const QString &category,
                                              const QString &title, const NavigationEntry &entry);
// A page appended to the pages of the entry of the category and title.
QVector<NavigationEntry> appendMenuPage(QVector<NavigationEntry> menu, const QString &category, const QString &title,
                                        const QString &page);
// The page name placed right after `after`.
QVector<QString> insertPageAfter(QVector<QString> pages, const QString &after, const QString &page);

} // namespace PagePatch
