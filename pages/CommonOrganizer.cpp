#include "pages/CommonOrganizer.h"

#include "meter/FamilyDescriptor.h"
#include "pages/PageKind.h"
#include "pages/ParseJsonLoader.h"

namespace {

// Leaves out, for each hidden name, the first element equal to it (each name
// is used up by the element it removes).
template <class T, class Title>
QVector<T> withoutHidden(const QVector<T> &list, QVector<QString> hidden, Title titleOf)
{
    QVector<T> result;
    result.reserve(list.size());
    for (const T &element : list) {
        const int at = hidden.indexOf(titleOf(element));
        if (at >= 0)
            hidden.remove(at);
        else
            result.append(element);
    }
    return result;
}

void appendIds(QVector<int> &ids, const QVector<PageItem> &items)
{
    for (const PageItem &item : items)
        ids.append(item.registerId);
}

void appendIds(QVector<int> &ids, const QVector<ItemGroup> &groups)
{
    for (const ItemGroup &group : groups)
        appendIds(ids, group.items);
}

void appendIds(QVector<int> &ids, const QVector<SectionGroups> &sections)
{
    for (const SectionGroups &section : sections)
        appendIds(ids, section.groups);
}

} // namespace

CommonOrganizer::CommonOrganizer(QObject *parent) : QObject(parent) { registerPageModelMetaTypes(); }

CommonOrganizer::~CommonOrganizer() = default;

QVector<NavigationEntry> CommonOrganizer::getMenuList(const ModelInfo &modelInfo) const
{
    return withoutHidden(navigationList, getHiddenPageList(modelInfo),
                         [](const NavigationEntry &entry) { return entry.title; });
}

QVector<NavigationEntry> CommonOrganizer::getMenuListUnfiltered() const { return navigationList; }

QVector<QString> CommonOrganizer::getInitialPageList(const ModelInfo &modelInfo) const
{
    return withoutHidden(initialPageList, getHiddenPageList(modelInfo), [](const QString &page) { return page; });
}

QVector<QString> CommonOrganizer::getInitialPageListUnfiltered() const { return initialPageList; }

QVector<QString> CommonOrganizer::getHiddenPageList(const ModelInfo &modelInfo) const
{
    const FamilyDescriptor *family = FamilyRegistry::find(modelInfo.family);
    if (!family || !family->hiddenPages)
        return {};
    return family->hiddenPages(modelInfo);
}

QStringList CommonOrganizer::pageNames() const { return pageInfoMap.keys(); }

PageInfo CommonOrganizer::getPageInfo(const QString &page) const { return pageInfoMap.value(page); }

QVector<int> CommonOrganizer::getPageEnumVec(const QString &page) const
{
    QVector<int> ids;
    switch (getPageInfo(page).pageKind) {
    case 0:
        appendIds(ids, settingItemMap.value(page));
        break;
    case 1:
        appendIds(ids, settingTableMap.value(page).rows);
        break;
    case 2:
        appendIds(ids, paraSelectMap.value(page).items);
        break;
    case 3:
        appendIds(ids, dataLogSelectMap.value(page).items);
        break;
    case 4:
        appendIds(ids, dataLogReadMap.value(page));
        break;
    case 5:
        appendIds(ids, eventReadMap.value(page).rows);
        break;
    case 6:
        appendIds(ids, dualReadMap.value(page).rows);
        break;
    case 7:
        appendIds(ids, readingItemMap.value(page));
        break;
    case 8:
        for (const BarChartDefinition &chart : barChartMap.value(page))
            appendIds(ids, chart.bars);
        break;
    case 9:
        appendIds(ids, polarItemMap.value(page).items);
        break;
    case 10:
        for (const ReadingTableDefinition &table : readingTableMap.value(page))
            appendIds(ids, table.rows);
        break;
    default:
        break;
    }
    return ids;
}

QVector<GroupLayout> CommonOrganizer::getSettingGroupLayout(const QString &page) const
{
    return settingGroupLayoutMap.value(page);
}

LayoutMargins CommonOrganizer::getSettingMargins(const QString &page) const { return settingMarginsMap.value(page); }

QVector<SectionGroups> CommonOrganizer::getSettingItems(const QString &page) const
{
    return settingItemMap.value(page);
}

QVector<CellSpan> CommonOrganizer::getSettingTableSpans(const QString &page) const
{
    return settingTableSpanMap.value(page);
}

TableDefinition CommonOrganizer::getSettingTable(const QString &page) const { return settingTableMap.value(page); }

ParaSelectDefinition CommonOrganizer::getParaSelect(const QString &page) const { return paraSelectMap.value(page); }

ParaSelectDefinition CommonOrganizer::getDataLogSelect(const QString &page) const
{
    return dataLogSelectMap.value(page);
}

QVector<ItemGroup> CommonOrganizer::getDataLogRead(const QString &page) const { return dataLogReadMap.value(page); }

TableDefinition CommonOrganizer::getEventRead(const QString &page) const { return eventReadMap.value(page); }

TableDefinition CommonOrganizer::getDualRead(const QString &page) const { return dualReadMap.value(page); }

QVector<GroupLayout> CommonOrganizer::getReadingGroupLayout(const QString &page) const
{
    return readingGroupLayoutMap.value(page);
}

LayoutMargins CommonOrganizer::getReadingMargins(const QString &page) const { return readingMarginsMap.value(page); }

QVector<SectionGroups> CommonOrganizer::getReadingItems(const QString &page) const
{
    return readingItemMap.value(page);
}

QVector<ReadingTableDefinition> CommonOrganizer::getReadingTable(const QString &page) const
{
    return readingTableMap.value(page);
}

QVector<BarChartDefinition> CommonOrganizer::getBarCharts(const QString &page) const { return barChartMap.value(page); }

PolarChartDefinition CommonOrganizer::getPolarChart(const QString &page) const { return polarChartMap.value(page); }

PolarItemSet CommonOrganizer::getPolarItems(const QString &page) const { return polarItemMap.value(page); }

PolarLabelSet CommonOrganizer::getPolarLabels(const QString &page) const { return polarLabelMap.value(page); }

ItemPropertyMap CommonOrganizer::loadParseJson(int model, const QString &firmwareVersion) const
{
    return ParseJsonLoader::load(model, firmwareVersion);
}

namespace {

// The tests an entry of the patcher must pass to be merged: an empty or zero
// value in the patcher means "this patch leaves that part alone".
const auto nonEmpty = [](const auto &value) { return !value.isEmpty(); };
const auto hasReadBlocks = [](const PageInfo &info) { return !info.readBlocks.isEmpty(); };
const auto hasPageMargin = [](const LayoutMargins &margins) { return margins.pageHorizontal != 0; };
const auto hasCatalogue = [](const ParaSelectDefinition &select) { return !select.catalogue.isEmpty(); };
const auto hasRows = [](const TableDefinition &table) { return !table.rows.isEmpty(); };
const auto hasTabs = [](const PolarChartDefinition &chart) { return !chart.tabs.isEmpty(); };
const auto hasItems = [](const PolarItemSet &set) { return !set.items.isEmpty(); };
// Settings tables are cleared with the rest but never patched.
const auto never = [](const auto &) { return false; };

// Copies, container by container, what one applied patch left in the patcher.
// A list (the menu, the initial pages) is taken whole; a page container takes
// the patcher's entry of each named page.
struct MergeFromPatcher
{
    CommonOrganizer &target;
    const CommonOrganizer &patcher;
    const QVector<QString> &pages;

    template <class T, class Test>
    void operator()(QVector<T> CommonOrganizer::*list, Test carriesSomething) const
    {
        if (carriesSomething(patcher.*list))
            target.*list = patcher.*list;
    }

    template <class T, class Test>
    void operator()(QMap<QString, T> CommonOrganizer::*map, Test carriesSomething) const
    {
        for (const QString &page : pages) {
            const T entry = (patcher.*map).value(page);
            if (carriesSomething(entry))
                (target.*map).insert(page, entry);
        }
    }
};

} // namespace

template <class Visitor>
void CommonOrganizer::forEachPatchContainer(Visitor &&visit)
{
    visit(&CommonOrganizer::navigationList, nonEmpty);
    visit(&CommonOrganizer::pageInfoMap, hasReadBlocks);
    visit(&CommonOrganizer::initialPageList, nonEmpty);
    visit(&CommonOrganizer::settingGroupLayoutMap, nonEmpty);
    visit(&CommonOrganizer::settingMarginsMap, hasPageMargin);
    visit(&CommonOrganizer::settingItemMap, nonEmpty);
    visit(&CommonOrganizer::settingTableSpanMap, nonEmpty);
    visit(&CommonOrganizer::settingTableMap, never);
    visit(&CommonOrganizer::paraSelectMap, hasCatalogue);
    visit(&CommonOrganizer::dataLogSelectMap, hasCatalogue);
    visit(&CommonOrganizer::dataLogReadMap, nonEmpty);
    visit(&CommonOrganizer::eventReadMap, hasRows);
    visit(&CommonOrganizer::dualReadMap, hasRows);
    visit(&CommonOrganizer::readingGroupLayoutMap, nonEmpty);
    visit(&CommonOrganizer::readingMarginsMap, hasPageMargin);
    visit(&CommonOrganizer::readingItemMap, nonEmpty);
    visit(&CommonOrganizer::readingTableMap, nonEmpty);
    visit(&CommonOrganizer::barChartMap, nonEmpty);
    visit(&CommonOrganizer::polarChartMap, hasTabs);
    visit(&CommonOrganizer::polarItemMap, hasItems);
    // The phasor label rows are neither patched nor cleared.
}

void CommonOrganizer::mergePatch(const CommonOrganizer &patcher, const QVector<QString> &pages)
{
    forEachPatchContainer(MergeFromPatcher{*this, patcher, pages});
}

void CommonOrganizer::clearPatchContainers()
{
    forEachPatchContainer([this](auto container, const auto &) { (this->*container).clear(); });
}

namespace {

bool hasMargins(const LayoutMargins &m) { return m != LayoutMargins{}; }

} // namespace

void CommonOrganizer::add(const PageRecord &page)
{
    const QString &name = page.name;
    pageInfoMap.insert(name, page.info);
    switch (page.info.pageKind) {
    case PageKind::Setting:
        settingGroupLayoutMap.insert(name, page.layout);
        if (hasMargins(page.margins))
            settingMarginsMap.insert(name, page.margins);
        settingItemMap.insert(name, page.sections);
        break;
    case PageKind::SettingTable:
        settingTableSpanMap.insert(name, page.spans);
        settingTableMap.insert(name, page.table);
        break;
    case PageKind::SettingPara:
        paraSelectMap.insert(name, page.selection);
        break;
    case PageKind::SettingDataLog:
        dataLogSelectMap.insert(name, page.selection);
        break;
    case PageKind::ReadingDataLog:
        dataLogReadMap.insert(name, page.logGroups);
        break;
    case PageKind::ReadingEvent:
        eventReadMap.insert(name, page.table);
        break;
    case PageKind::ReadingDual:
        dualReadMap.insert(name, page.table);
        break;
    case PageKind::ReadingNumber:
        readingGroupLayoutMap.insert(name, page.layout);
        if (hasMargins(page.margins))
            readingMarginsMap.insert(name, page.margins);
        readingItemMap.insert(name, page.sections);
        break;
    case PageKind::ReadingBarChart:
        barChartMap.insert(name, page.barCharts);
        break;
    case PageKind::ReadingPolarChart:
        polarChartMap.insert(name, page.polarChart);
        polarItemMap.insert(name, page.polarItems);
        if (!page.polarLabels.rows.isEmpty())
            polarLabelMap.insert(name, page.polarLabels);
        break;
    case PageKind::ReadingTable:
        readingTableMap.insert(name, page.readingTables);
        break;
    default:
        break;
    }
}

PageRecord CommonOrganizer::pageRecord(const QString &page) const
{
    PageRecord record;
    record.name = page;
    record.info = getPageInfo(page);
    switch (record.info.pageKind) {
    case PageKind::Setting:
        record.layout = getSettingGroupLayout(page);
        record.margins = getSettingMargins(page);
        record.sections = getSettingItems(page);
        break;
    case PageKind::SettingTable:
        record.spans = getSettingTableSpans(page);
        record.table = getSettingTable(page);
        break;
    case PageKind::SettingPara:
        record.selection = getParaSelect(page);
        break;
    case PageKind::SettingDataLog:
        record.selection = getDataLogSelect(page);
        break;
    case PageKind::ReadingDataLog:
        record.logGroups = getDataLogRead(page);
        break;
    case PageKind::ReadingEvent:
        record.table = getEventRead(page);
        break;
    case PageKind::ReadingDual:
        record.table = getDualRead(page);
        break;
    case PageKind::ReadingNumber:
        record.layout = getReadingGroupLayout(page);
        record.margins = getReadingMargins(page);
        record.sections = getReadingItems(page);
        break;
    case PageKind::ReadingBarChart:
        record.barCharts = getBarCharts(page);
        break;
    case PageKind::ReadingPolarChart:
        record.polarChart = getPolarChart(page);
        record.polarItems = getPolarItems(page);
        record.polarLabels = getPolarLabels(page);
        break;
    case PageKind::ReadingTable:
        record.readingTables = getReadingTable(page);
        break;
    default:
        break;
    }
    return record;
}
