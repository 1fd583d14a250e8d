#include "pages/PagePatch.h"

#include "pages/PageKind.h"
#include "pages/PagesLogging.h"

#include <algorithm>

namespace {

void warnMissing(const QString &page, const QString &what)
{
    qCWarning(lcPages).noquote() << "Page patch of" << page << "found no" << what << "- the page is left as it is";
}

// The sections of the setting or reading-number page the record is.
QVector<SectionGroups> *sectionsOf(PageRecord &page)
{
    return page.info.pageKind == PageKind::Setting || page.info.pageKind == PageKind::ReadingNumber ? &page.sections
                                                                                                    : nullptr;
}

// Calls edit on every item list of the record, whatever its kind.
template <class Edit>
void forEachItemList(PageRecord &page, Edit edit)
{
    const auto groups = [&edit](QVector<ItemGroup> &list) {
        for (ItemGroup &group : list)
            edit(group.items);
    };
    for (SectionGroups &section : page.sections)
        groups(section.groups);
    groups(page.table.rows);
    groups(page.selection.items);
    groups(page.logGroups);
    for (ReadingTableDefinition &table : page.readingTables)
        groups(table.rows);
    for (BarChartDefinition &chart : page.barCharts)
        edit(chart.bars);
    edit(page.polarItems.items);
}

// Inserts items into the first item list that holds the register id, at its
// first item of that id moved by `offset` (0 before it, 1 after it).
bool insertItemsAt(PageRecord &page, int registerId, int offset, const QVector<PageItem> &items)
{
    bool done = false;
    forEachItemList(page, [&](QVector<PageItem> &list) {
        if (done)
            return;
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).registerId == registerId) {
                for (int k = 0; k < items.size(); ++k)
                    list.insert(i + offset + k, items.at(k));
                done = true;
                return;
            }
        }
    });
    return done;
}

GroupLayout *layoutOf(PageRecord &page, const QString &section)
{
    for (GroupLayout &layout : page.layout) {
        if (layout.section == section)
            return &layout;
    }
    return nullptr;
}

} // namespace

namespace PagePatch {

PageRecord pageNamed(const QVector<PageRecord> &pages, const QString &name)
{
    for (const PageRecord &page : pages) {
        if (page.name == name)
            return page;
    }
    warnMissing(name, QStringLiteral("page of that name in the page list"));
    return {};
}

PageRecord insertGroupAfter(PageRecord page, const QString &section, const QString &after, const ItemGroup &group)
{
    if (QVector<SectionGroups> *sections = sectionsOf(page)) {
        for (SectionGroups &s : *sections) {
            if (s.section != section)
                continue;
            for (int i = 0; i < s.groups.size(); ++i) {
                if (s.groups.at(i).name == after) {
                    s.groups.insert(i + 1, group);
                    return page;
                }
            }
        }
    }
    warnMissing(page.name, QStringLiteral("group \"%1\" in section \"%2\"").arg(after, section));
    return page;
}

PageRecord replaceGroup(PageRecord page, const QString &section, const ItemGroup &group)
{
    if (QVector<SectionGroups> *sections = sectionsOf(page)) {
        for (SectionGroups &s : *sections) {
            if (s.section != section)
                continue;
            for (ItemGroup &existing : s.groups) {
                if (existing.name == group.name) {
                    existing = group;
                    return page;
                }
            }
        }
    }
    warnMissing(page.name, QStringLiteral("group \"%1\" in section \"%2\"").arg(group.name, section));
    return page;
}

PageRecord insertItemsBefore(PageRecord page, int beforeRegisterId, const QVector<PageItem> &items)
{
    if (!insertItemsAt(page, beforeRegisterId, 0, items))
        warnMissing(page.name, QStringLiteral("item of register id %1").arg(beforeRegisterId));
    return page;
}

PageRecord insertItemsAfter(PageRecord page, int afterRegisterId, const QVector<PageItem> &items)
{
    if (!insertItemsAt(page, afterRegisterId, 1, items))
        warnMissing(page.name, QStringLiteral("item of register id %1").arg(afterRegisterId));
    return page;
}

PageRecord insertReadBlockBefore(PageRecord page, const PageReadInfo &before, const PageReadInfo &block)
{
    QVector<PageReadInfo> &blocks = page.info.readBlocks;
    const int at = blocks.indexOf(before);
    if (at < 0) {
        warnMissing(page.name,
                    QStringLiteral("read block 0x%1/%2 (function code %3)")
                        .arg(before.startAddress, 4, 16, QChar('0'))
                        .arg(before.count)
                        .arg(before.functionCode));
        return page;
    }
    blocks.insert(at, block);
    return page;
}

PageRecord replaceItem(PageRecord page, int registerId, const PageItem &item)
{
    bool found = false;
    forEachItemList(page, [&](QVector<PageItem> &items) {
        for (PageItem &existing : items) {
            if (existing.registerId == registerId) {
                existing = item;
                found = true;
            }
        }
    });
    if (!found)
        warnMissing(page.name, QStringLiteral("item of register id %1").arg(registerId));
    return page;
}

PageRecord removeItem(PageRecord page, int registerId)
{
    bool found = false;
    forEachItemList(page, [&](QVector<PageItem> &items) {
        const auto end = std::remove_if(items.begin(), items.end(),
                                        [registerId](const PageItem &item) { return item.registerId == registerId; });
        found = found || end != items.end();
        items.erase(end, items.end());
    });
    if (!found)
        warnMissing(page.name, QStringLiteral("item of register id %1").arg(registerId));
    return page;
}

PageRecord insertLayoutRow(PageRecord page, const QString &section, int row, const QVector<QString> &layoutStrings)
{
    GroupLayout *layout = layoutOf(page, section);
    if (!layout || row < 0 || row > layout->rows.size()) {
        warnMissing(page.name, QStringLiteral("layout row %1 in section \"%2\"").arg(row).arg(section));
        return page;
    }
    layout->rows.insert(row, layoutStrings);
    return page;
}

PageRecord replaceLayoutRow(PageRecord page, const QString &section, int row, const QVector<QString> &layoutStrings)
{
    GroupLayout *layout = layoutOf(page, section);
    if (!layout || row < 0 || row >= layout->rows.size()) {
        warnMissing(page.name, QStringLiteral("layout row %1 in section \"%2\"").arg(row).arg(section));
        return page;
    }
    layout->rows[row] = layoutStrings;
    return page;
}

PageRecord insertCatalogueClassAfter(PageRecord page, const QString &after, const ParaCatalogueClass &catalogueClass)
{
    QVector<ParaCatalogueClass> &catalogue = page.selection.catalogue;
    for (int i = 0; i < catalogue.size(); ++i) {
        if (catalogue.at(i).className == after) {
            catalogue.insert(i + 1, catalogueClass);
            return page;
        }
    }
    warnMissing(page.name, QStringLiteral("catalogue class \"%1\"").arg(after));
    return page;
}

PageRecord replaceCatalogueClass(PageRecord page, const ParaCatalogueClass &catalogueClass)
{
    for (ParaCatalogueClass &existing : page.selection.catalogue) {
        if (existing.className == catalogueClass.className) {
            existing = catalogueClass;
            return page;
        }
    }
    warnMissing(page.name, QStringLiteral("catalogue class \"%1\"").arg(catalogueClass.className));
    return page;
}

QVector<NavigationEntry> insertMenuEntryAfter(QVector<NavigationEntry> menu, const QString &category,
                                              const QString &title, const NavigationEntry &entry)
{
    for (int i = 0; i < menu.size(); ++i) {
        if (menu.at(i).category == category && menu.at(i).title == title) {
            menu.insert(i + 1, entry);
            return menu;
        }
    }
    warnMissing(QStringLiteral("the menu"), QStringLiteral("entry \"%1\" / \"%2\"").arg(category, title));
    return menu;
}

QVector<NavigationEntry> appendMenuPage(QVector<NavigationEntry> menu, const QString &category, const QString &title,
                                        const QString &page)
{
    for (NavigationEntry &existing : menu) {
        if (existing.category == category && existing.title == title) {
            existing.pages.append(page);
            return menu;
        }
    }
    warnMissing(QStringLiteral("the menu"), QStringLiteral("entry \"%1\" / \"%2\"").arg(category, title));
    return menu;
}

QVector<QString> insertPageAfter(QVector<QString> pages, const QString &after, const QString &page)
{
    const int at = pages.indexOf(after);
    if (at < 0) {
        warnMissing(QStringLiteral("the page list"), QStringLiteral("page \"%1\"").arg(after));
        return pages;
    }
    pages.insert(at + 1, page);
    return pages;
}

} // namespace PagePatch
