/*
 * Checks the pages of a page model against a register map and returns the broken rules as lines of
 * text. For each page name, checkPageModel takes the page's record, flattens its items with
 * pageModelItems, compares their ids with getPageEnumVec and hands the record to a PageChecker
 * made for that page alone. The checker sorts the page's distinct ids once; its rule methods share
 * them, the map and the violation list they append to. Page kind and exemptions decide which rules
 * run, and a rule that fails does not keep the next from running. effectiveRegisterMap and
 * firmwareStates give a caller the maps and versions to repeat the check with.
 */
#include "support/PageModelCheck.h"

#include "meter/RegisterMapLoader.h"
#include "pages/PageKind.h"

#include <QVariant>

#include <algorithm>

namespace {

// The switch has no default, so a compiler that warns of unhandled enumerators points here when a
// rule is added.
QString ruleName(PageModelRule rule)
{
    switch (rule) {
    case PageModelRule::ItemDefined:
        return QStringLiteral("item defined in the register map");
    case PageModelRule::ItemInsideReadBlock:
        return QStringLiteral("item inside a read block");
    case PageModelRule::CatalogueMatchesMap:
        return QStringLiteral("catalogue entry equals the register map");
    case PageModelRule::SelectionRunContiguous:
        return QStringLiteral("selection run contiguous");
    case PageModelRule::LogPointerWindow:
        return QStringLiteral("log pointer and window are the highest ids");
    case PageModelRule::LogStatusNumber:
        return QStringLiteral("log status group names the log number");
    }
    return QString();
}

// Keeps group order and the item order within each group; checkPageModel compares the resulting
// ids as a sequence, so regrouping or sorting here would report sound pages.
void appendItems(QVector<PageItem> &items, const QVector<ItemGroup> &groups)
{
    for (const ItemGroup &group : groups)
        items += group.items;
}

// The pointer leads into the caller's vector and holds only while that vector lives unchanged. Of
// two groups with the same name the first is returned.
const ItemGroup *findGroup(const QVector<ItemGroup> &groups, const QString &name)
{
    for (const ItemGroup &group : groups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

// The address is padded to four hex digits: address 26 with 2 registers and read code 3 gives
// "address 0x001a, 2 registers, read fc 3".
QString describe(const RegisterDefinition &reg)
{
    return QStringLiteral("address 0x%1, %2 registers, read fc %3")
        .arg(reg.address, 4, 16, QChar('0'))
        .arg(reg.count)
        .arg(reg.readFunctionCode);
}

// Collects the violations of one page.
class PageChecker
{
public:
    // Page, map, rules and violations are kept as references, so they must outlive the checker.
    PageChecker(const PageRecord &page, const RegisterMap &map, const PageModelCheckRules &rules,
                QStringList &violations)
        : m_page(page), m_map(map), m_rules(rules), m_violations(violations), m_items(pageModelItems(page))
    {
        for (const PageItem &item : m_items)
            m_sortedIds.append(item.registerId);
        std::sort(m_sortedIds.begin(), m_sortedIds.end());
        // std::unique drops only neighbouring equals, hence the sort before it: 7, 3, 9, 7 becomes
        // 3, 7, 9. A repeated id left in would take two of the places that the highest-id rules
        // look at.
        m_sortedIds.erase(std::unique(m_sortedIds.begin(), m_sortedIds.end()), m_sortedIds.end());
    }

    void run()
    {
        if (applies(PageModelRule::ItemDefined))
            checkDefinitions();
        if (applies(PageModelRule::ItemInsideReadBlock))
            checkReadBlocks();
        const int kind = m_page.info.pageKind;
        if (kind == PageKind::SettingPara || kind == PageKind::SettingDataLog) {
            if (applies(PageModelRule::CatalogueMatchesMap))
                checkCatalogue();
            // The second page kind ends its selection group with two write-all registers, the
            // first with one.
            if (applies(PageModelRule::SelectionRunContiguous))
                checkSelectionRun(kind == PageKind::SettingPara ? 1 : 2);
        }
        if (kind == PageKind::ReadingDataLog || kind == PageKind::ReadingEvent) {
            // Event pages keep their groups in the table rows, data-log pages in logGroups. The
            // local copy keeps alive the groups that findGroup points into.
            const QVector<ItemGroup> groups = kind == PageKind::ReadingDataLog ? m_page.logGroups : m_page.table.rows;
            if (applies(PageModelRule::LogPointerWindow))
                checkPointerAndWindow(groups);
            if (kind == PageKind::ReadingDataLog && applies(PageModelRule::LogStatusNumber))
                checkStatusNumber(groups);
        }
    }

private:
    // A rule without an entry in exemptPages yields an empty set and so applies to all pages.
    bool applies(PageModelRule rule) const { return !m_rules.exemptPages.value(rule).contains(m_page.name); }

    // Also called with -1 where a page has too few ids, so a keyName function has to accept an id
    // that belongs to no register.
    QString key(int id) const
    {
        const QString name = m_rules.keyName ? m_rules.keyName(id) : QString();
        return name.isEmpty() ? QStringLiteral("id %1").arg(id) : QStringLiteral("%1 (id %2)").arg(name).arg(id);
    }

    void fail(PageModelRule rule, const QString &what)
    {
        // The three-argument arg fills its places in one pass, so a "%1" inside the message text
        // stays as it is.
        m_violations << QStringLiteral("%1: %2: %3").arg(m_page.name, ruleName(rule), what);
    }

    void checkDefinitions()
    {
        for (const PageItem &item : m_items) {
            if (!m_rules.unmappedKinds.contains(item.definition.itemKind) && !m_map.contains(item.registerId))
                fail(PageModelRule::ItemDefined, key(item.registerId) + QStringLiteral(" has no register definition"));
        }
    }

    void checkReadBlocks()
    {
        for (const PageItem &item : m_items) {
            // An item without a definition has no address to compare; it is left to the
            // ItemDefined rule.
            if (m_rules.unreadKinds.contains(item.definition.itemKind)
                || m_rules.unreadKindsOnPage.value(m_page.name).contains(item.definition.itemKind)
                || m_rules.unreadIds.contains(item.registerId) || !m_map.contains(item.registerId))
                continue;
            const RegisterDefinition reg = m_map.value(item.registerId);
            // One block has to hold the whole register with the same function code; two adjoining
            // blocks that hold half each do not count. For a block at 100 of 10 registers, a
            // 2-register item at 108 ends at 110 and fits, while one at 109 ends at 111 and fails.
            // A page without read blocks fails for each item that gets this far.
            const bool inside = std::any_of(
                m_page.info.readBlocks.cbegin(), m_page.info.readBlocks.cend(), [&reg](const PageReadInfo &block) {
                    return block.functionCode == reg.readFunctionCode && reg.address >= block.startAddress
                        && reg.address + reg.count <= block.startAddress + block.count;
                });
            if (!inside)
                fail(PageModelRule::ItemInsideReadBlock,
                     QStringLiteral("%1 (%2, kind %3) lies outside every read block")
                         .arg(key(item.registerId), describe(reg))
                         .arg(item.definition.itemKind));
        }
    }

    void checkCatalogue()
    {
        for (const ParaCatalogueClass &catalogueClass : m_page.selection.catalogue) {
            for (const ParaCatalogueEntry &entry : catalogueClass.entries) {
                const QString where =
                    QStringLiteral("class \"%1\": %2").arg(catalogueClass.className, key(entry.registerId));
                if (!m_map.contains(entry.registerId)) {
                    fail(PageModelRule::CatalogueMatchesMap, where + QStringLiteral(" has no register definition"));
                    continue;
                }
                // A copy, so that the address a family gives on purpose replaces the map's for
                // this comparison only.
                RegisterDefinition reg = m_map.value(entry.registerId);
                reg.address = m_rules.catalogueAddresses.value(entry.registerId, reg.address);
                // The width limit in the else branch is reached only when entry and map agree, so
                // a 3-register entry fails even if the map says 3 as well.
                if (entry.startAddress != reg.address || entry.width != reg.count)
                    fail(PageModelRule::CatalogueMatchesMap,
                         where
                             + QStringLiteral(" lists address 0x%1, width %2; expected address 0x%3, width %4")
                                   .arg(entry.startAddress, 4, 16, QChar('0'))
                                   .arg(entry.width)
                                   .arg(reg.address, 4, 16, QChar('0'))
                                   .arg(reg.count));
                else if (entry.width != 1 && entry.width != 2)
                    fail(PageModelRule::CatalogueMatchesMap,
                         where
                             + QStringLiteral(" is %1 registers wide; a selection word list takes 1 or 2")
                                   .arg(entry.width));
            }
        }
    }

    // The selection handlers write the selection as one block through the
    // write-all register(s), found as the page's highest ids.
    void checkSelectionRun(int writeAllCount)
    {
        const PageModelRule rule = PageModelRule::SelectionRunContiguous;
        const ItemGroup *group = findGroup(m_page.selection.items, m_rules.selectionGroup);
        if (!group) {
            fail(rule, QStringLiteral("no group \"%1\"").arg(m_rules.selectionGroup));
            return;
        }
        const QVector<PageItem> &items = group->items;
        const int maxSpace = m_page.selection.maxSpace;
        // Besides reporting short groups, this keeps the later first() and last() calls off empty
        // lists. With maxSpace 20 and one write-all register the group needs at least 21 items.
        if (maxSpace <= 0 || items.size() < maxSpace + writeAllCount) {
            fail(rule,
                 QStringLiteral("group \"%1\" holds %2 items, fewer than maxSpace %3 and %4 write-all registers")
                     .arg(group->name)
                     .arg(items.size())
                     .arg(maxSpace)
                     .arg(writeAllCount));
            return;
        }
        // Both slices are counted from the group's end, so items ahead of the run are allowed.
        // With 25 items, maxSpace 20 and two write-all registers, the run is items 3 to 22 and the
        // write-all registers are items 23 and 24.
        const QVector<PageItem> writeAll = items.mid(items.size() - writeAllCount);
        const QVector<PageItem> run = items.mid(items.size() - writeAllCount - maxSpace, maxSpace);

        // The write-all registers are the page's highest ids, in group order.
        const QVector<int> highest = m_sortedIds.mid(m_sortedIds.size() - writeAllCount);
        // Order counts too: with 41 and 42 as the highest ids, a group ending in 42, 41 fails at
        // both places.
        for (int i = 0; i < writeAllCount; ++i) {
            if (highest.value(i, -1) != writeAll.at(i).registerId)
                fail(rule,
                     QStringLiteral("write-all register %1 is not among the page's %2 highest ids in group order "
                                    "(%3 is there)")
                         .arg(key(writeAll.at(i).registerId))
                         .arg(writeAllCount)
                         .arg(key(highest.value(i, -1))));
        }

        // One missing definition turns off the address checks for the whole run, since a default
        // definition would give false gaps. The check for consecutive ids still runs.
        bool mapped = true;
        for (const PageItem &item : run + writeAll)
            mapped = mapped && m_map.contains(item.registerId);
        for (int i = 1; i < run.size(); ++i) {
            const int previous = run.at(i - 1).registerId, current = run.at(i).registerId;
            if (current != previous + 1)
                fail(rule,
                     QStringLiteral("%1 does not follow %2 in the key enumeration").arg(key(current), key(previous)));
            else if (mapped) {
                // The next register must start where the previous one ends: after address 200 with
                // 2 registers comes 202. A break in the ids is reported instead of this one, so a
                // pair gives at most one line.
                const RegisterDefinition before = m_map.value(previous), reg = m_map.value(current);
                if (reg.address != before.address + before.count)
                    fail(rule,
                         QStringLiteral("%1 at 0x%2 does not follow %3 (%4) on the meter")
                             .arg(key(current))
                             .arg(reg.address, 4, 16, QChar('0'))
                             .arg(key(previous), describe(before)));
            }
        }
        if (!mapped)
            return; // the definition rule names the missing ones
        // Only the first write-all register is tested for cover. Comparing the run's two ends is
        // enough because the loop above reports gaps between them. A cover at 200 of 40 registers
        // just holds a run whose last 2-register item starts at 238.
        const RegisterDefinition cover = m_map.value(writeAll.first().registerId);
        const RegisterDefinition first = m_map.value(run.first().registerId), last = m_map.value(run.last().registerId);
        if (first.address < cover.address || last.address + last.count > cover.address + cover.count)
            fail(rule,
                 QStringLiteral("write-all register %1 (%2) does not cover %3 to %4")
                     .arg(key(writeAll.first().registerId), describe(cover), key(run.first().registerId),
                          key(run.last().registerId)));
    }

    // The meter window writes the record request to the second-highest id and
    // reads the records from the highest.
    void checkPointerAndWindow(const QVector<ItemGroup> &groups)
    {
        const PageModelRule rule = PageModelRule::LogPointerWindow;
        const ItemGroup *pointerGroup = findGroup(groups, m_rules.logPointerGroup);
        const ItemGroup *windowGroup = findGroup(groups, m_rules.logWindowGroup);
        if (!pointerGroup || pointerGroup->items.isEmpty() || !windowGroup || windowGroup->items.isEmpty()) {
            fail(rule,
                 QStringLiteral("no non-empty groups \"%1\" and \"%2\"")
                     .arg(m_rules.logPointerGroup, m_rules.logWindowGroup));
            return;
        }
        // Only the last item of each group counts; the items before it may have any lower id.
        const int pointer = pointerGroup->items.last().registerId;
        const int window = windowGroup->items.last().registerId;
        // The size test comes first because at() must not be given a negative index. As the ids
        // are distinct, a pointer and window sharing one id fail here.
        if (m_sortedIds.size() < 2 || m_sortedIds.at(m_sortedIds.size() - 2) != pointer
            || m_sortedIds.last() != window) {
            fail(rule,
                 QStringLiteral("the two highest ids are %1 and %2, not the pointer %3 and the window %4")
                     .arg(key(m_sortedIds.value(m_sortedIds.size() - 2, -1)),
                          key(m_sortedIds.value(m_sortedIds.size() - 1, -1)), key(pointer), key(window)));
        }
        // Undefined ids are skipped here and below, as a default definition would say nothing
        // about the register.
        if (m_map.contains(pointer) && m_map.value(pointer).writeFunctionCode != 16)
            fail(rule, QStringLiteral("pointer %1 is not written with function code 16").arg(key(pointer)));
        if (m_map.contains(window) && m_map.value(window).readFunctionCode == 0)
            fail(rule, QStringLiteral("window %1 is not readable").arg(key(window)));
    }

    void checkStatusNumber(const QVector<ItemGroup> &groups)
    {
        const QString name = groups.isEmpty() ? QString() : groups.first().name;
        // "Data Log " is 9 characters long, so position 9 holds the number. A short name or a
        // non-digit gives 0 and fails the range test. "Data Log 12 Status" yields 1, but then
        // differs from the rebuilt "Data Log 1 Status".
        const int log = name.mid(9, 1).toInt();
        if (log < 1 || log > 4 || name != QStringLiteral("Data Log %1 Status").arg(log))
            fail(PageModelRule::LogStatusNumber,
                 QStringLiteral("first group \"%1\" is not \"Data Log N Status\" with N from 1 to 4").arg(name));
    }

    const PageRecord &m_page;
    const RegisterMap &m_map;
    const PageModelCheckRules &m_rules;
    QStringList &m_violations;
    // In page order with repeats kept, so an item placed twice is reported twice.
    const QVector<PageItem> m_items;
    // Ascending and without repeats; the highest-id rules read it from the end.
    QVector<int> m_sortedIds;
};

} // namespace

// Each page kind keeps its items in a different part of the record, and only that part is read. A
// new kind needs a case here, or its items go unchecked.
QVector<PageItem> pageModelItems(const PageRecord &page)
{
    QVector<PageItem> items;
    switch (page.info.pageKind) {
    case PageKind::Setting:
    case PageKind::ReadingNumber:
        for (const SectionGroups &section : page.sections)
            appendItems(items, section.groups);
        break;
    case PageKind::SettingTable:
    case PageKind::ReadingEvent:
    case PageKind::ReadingDual:
        appendItems(items, page.table.rows);
        break;
    case PageKind::SettingPara:
    case PageKind::SettingDataLog:
        appendItems(items, page.selection.items);
        break;
    case PageKind::ReadingDataLog:
        appendItems(items, page.logGroups);
        break;
    case PageKind::ReadingBarChart:
        for (const BarChartDefinition &chart : page.barCharts)
            items += chart.bars;
        break;
    case PageKind::ReadingPolarChart:
        items += page.polarItems.items;
        break;
    case PageKind::ReadingTable:
        for (const ReadingTableDefinition &table : page.readingTables)
            appendItems(items, table.rows);
        break;
    // An unlisted kind gives no items, which checkPageModel accepts only if getPageEnumVec is
    // empty for the page too.
    default:
        break;
    }
    return items;
}

QStringList checkPageModel(const CommonOrganizer &model, const RegisterMap &effectiveMap,
                           const PageModelCheckRules &rules)
{
    QStringList violations;
    for (const QString &name : model.pageNames()) {
        const PageRecord page = model.pageRecord(name);
        // The items gathered here must be those a read requests.
        QVector<int> ids;
        for (const PageItem &item : pageModelItems(page))
            ids.append(item.registerId);
        // Compares order and repeats as well as the ids themselves. No exemption applies to this
        // test, and the page's rules are still checked after a mismatch.
        if (ids != model.getPageEnumVec(name))
            violations << QStringLiteral("%1: page record: its items differ from getPageEnumVec").arg(name);
        PageChecker(page, effectiveMap, rules, violations).run();
    }
    return violations;
}

RegisterMap effectiveRegisterMap(const RegisterMap &base, const RegisterPatchMap &patches,
                                 const QString &firmwareVersion)
{
    RegisterMap map;
    QMap<int, QVariant> values;
    // The loader fills a value map as well; only the register map is wanted here.
    RegisterMapLoader::load(base, patches, firmwareVersion, map, values);
    return map;
}

// A version that patches both registers and pages appears once. The order is that of text, not of
// version numbers: "1.10" comes before "1.9", so the list must not be read as a sequence of
// releases.
QStringList firmwareStates(const RegisterPatchMap &registerPatches, const QStringList &pagePatchVersions)
{
    QStringList versions = registerPatches.keys() + pagePatchVersions;
    versions.prepend(QString());
    versions.removeDuplicates();
    std::sort(versions.begin(), versions.end());
    return versions;
}
