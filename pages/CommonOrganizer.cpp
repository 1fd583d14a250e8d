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

CommonOrganizer::CommonOrganizer(QObject *parent)
    : QObject(parent)
{
    registerPageModelMetaTypes();
}

CommonOrganizer::~CommonOrganizer() = default;

QVector<NavigationEntry> CommonOrganizer::getMenuList(const ModelInfo &modelInfo) const
{
    return withoutHidden(navigationList, getHiddenPageList(modelInfo),
                         [](const NavigationEntry &entry) { return entry.title; });
}

QVector<NavigationEntry> CommonOrganizer::getMenuListUnfiltered() const
{
    return navigationList;
}

QVector<QString> CommonOrganizer::getInitialPageList(const ModelInfo &modelInfo) const
{
    return withoutHidden(initialPageList, getHiddenPageList(modelInfo),
                         [](const QString &page) { return page; });
}

QVector<QString> CommonOrganizer::getInitialPageListUnfiltered() const
{
    return initialPageList;
}

QVector<QString> CommonOrganizer::getHiddenPageList(const ModelInfo &modelInfo) const
{
    const FamilyDescriptor *family = FamilyRegistry::find(modelInfo.family);
    if (!family || !family->hiddenPages)
        return {};
    return family->hiddenPages(modelInfo);
}

PageInfo CommonOrganizer::getPageInfo(const QString &page) const
{
    return pageInfoMap.value(page);
}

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

LayoutMargins CommonOrganizer::getSettingMargins(const QString &page) const
{
    return settingMarginsMap.value(page);
}

QVector<SectionGroups> CommonOrganizer::getSettingItems(const QString &page) const
{
    return settingItemMap.value(page);
}

QVector<CellSpan> CommonOrganizer::getSettingTableSpans(const QString &page) const
{
    return settingTableSpanMap.value(page);
}

TableDefinition CommonOrganizer::getSettingTable(const QString &page) const
{
    return settingTableMap.value(page);
}

ParaSelectDefinition CommonOrganizer::getParaSelect(const QString &page) const
{
    return paraSelectMap.value(page);
}

ParaSelectDefinition CommonOrganizer::getDataLogSelect(const QString &page) const
{
    return dataLogSelectMap.value(page);
}

QVector<ItemGroup> CommonOrganizer::getDataLogRead(const QString &page) const
{
    return dataLogReadMap.value(page);
}

TableDefinition CommonOrganizer::getEventRead(const QString &page) const
{
    return eventReadMap.value(page);
}

TableDefinition CommonOrganizer::getDualRead(const QString &page) const
{
    return dualReadMap.value(page);
}

QVector<GroupLayout> CommonOrganizer::getReadingGroupLayout(const QString &page) const
{
    return readingGroupLayoutMap.value(page);
}

LayoutMargins CommonOrganizer::getReadingMargins(const QString &page) const
{
    return readingMarginsMap.value(page);
}

QVector<SectionGroups> CommonOrganizer::getReadingItems(const QString &page) const
{
    return readingItemMap.value(page);
}

QVector<ReadingTableDefinition> CommonOrganizer::getReadingTable(const QString &page) const
{
    return readingTableMap.value(page);
}

QVector<BarChartDefinition> CommonOrganizer::getBarCharts(const QString &page) const
{
    return barChartMap.value(page);
}

PolarChartDefinition CommonOrganizer::getPolarChart(const QString &page) const
{
    return polarChartMap.value(page);
}

PolarItemSet CommonOrganizer::getPolarItems(const QString &page) const
{
    return polarItemMap.value(page);
}

PolarLabelSet CommonOrganizer::getPolarLabels(const QString &page) const
{
    return polarLabelMap.value(page);
}

ItemPropertyMap CommonOrganizer::loadParseJson(int model, const QString &firmwareVersion) const
{
    return ParseJsonLoader::load(model, firmwareVersion);
}

void CommonOrganizer::mergePatch(const CommonOrganizer &patcher, const QVector<QString> &pages)
{
    const QVector<NavigationEntry> menu = patcher.getMenuListUnfiltered();
    if (!menu.isEmpty())
        navigationList = menu;
    const QVector<QString> initial = patcher.getInitialPageListUnfiltered();
    if (!initial.isEmpty())
        initialPageList = initial;

    // A record is taken only when it carries something: an empty or zero
    // value in the patcher means "this patch leaves that part alone".
    for (const QString &page : pages) {
        const PageInfo info = patcher.getPageInfo(page);
        if (!info.readBlocks.isEmpty())
            pageInfoMap.insert(page, info);
        const QVector<GroupLayout> settingLayout = patcher.getSettingGroupLayout(page);
        if (!settingLayout.isEmpty())
            settingGroupLayoutMap.insert(page, settingLayout);
        const LayoutMargins settingMargins = patcher.getSettingMargins(page);
        if (settingMargins.pageHorizontal != 0)
            settingMarginsMap.insert(page, settingMargins);
        const QVector<SectionGroups> settingItems = patcher.getSettingItems(page);
        if (!settingItems.isEmpty())
            settingItemMap.insert(page, settingItems);
        const QVector<CellSpan> spans = patcher.getSettingTableSpans(page);
        if (!spans.isEmpty())
            settingTableSpanMap.insert(page, spans);
        const ParaSelectDefinition paraSelect = patcher.getParaSelect(page);
        if (!paraSelect.catalogue.isEmpty())
            paraSelectMap.insert(page, paraSelect);
        const ParaSelectDefinition dataLogSelect = patcher.getDataLogSelect(page);
        if (!dataLogSelect.catalogue.isEmpty())
            dataLogSelectMap.insert(page, dataLogSelect);
        const QVector<ItemGroup> dataLogRead = patcher.getDataLogRead(page);
        if (!dataLogRead.isEmpty())
            dataLogReadMap.insert(page, dataLogRead);
        const TableDefinition eventRead = patcher.getEventRead(page);
        if (!eventRead.rows.isEmpty())
            eventReadMap.insert(page, eventRead);
        const TableDefinition dualRead = patcher.getDualRead(page);
        if (!dualRead.rows.isEmpty())
            dualReadMap.insert(page, dualRead);
        const QVector<GroupLayout> readingLayout = patcher.getReadingGroupLayout(page);
        if (!readingLayout.isEmpty())
            readingGroupLayoutMap.insert(page, readingLayout);
        const LayoutMargins readingMargins = patcher.getReadingMargins(page);
        if (readingMargins.pageHorizontal != 0)
            readingMarginsMap.insert(page, readingMargins);
        const QVector<SectionGroups> readingItems = patcher.getReadingItems(page);
        if (!readingItems.isEmpty())
            readingItemMap.insert(page, readingItems);
        const QVector<ReadingTableDefinition> readingTable = patcher.getReadingTable(page);
        if (!readingTable.isEmpty())
            readingTableMap.insert(page, readingTable);
        const QVector<BarChartDefinition> barCharts = patcher.getBarCharts(page);
        if (!barCharts.isEmpty())
            barChartMap.insert(page, barCharts);
        const PolarChartDefinition polarChart = patcher.getPolarChart(page);
        if (!polarChart.tabs.isEmpty())
            polarChartMap.insert(page, polarChart);
        const PolarItemSet polarItems = patcher.getPolarItems(page);
        if (!polarItems.items.isEmpty())
            polarItemMap.insert(page, polarItems);
        // Settings tables and phasor label rows are never patched.
    }
}

void CommonOrganizer::clearPatchContainers()
{
    navigationList.clear();
    pageInfoMap.clear();
    initialPageList.clear();
    settingGroupLayoutMap.clear();
    settingMarginsMap.clear();
    settingItemMap.clear();
    settingTableSpanMap.clear();
    settingTableMap.clear();
    paraSelectMap.clear();
    dataLogSelectMap.clear();
    dataLogReadMap.clear();
    eventReadMap.clear();
    dualReadMap.clear();
    readingGroupLayoutMap.clear();
    readingMarginsMap.clear();
    readingItemMap.clear();
    readingTableMap.clear();
    barChartMap.clear();
    polarChartMap.clear();
    polarItemMap.clear();
}

namespace {

bool hasMargins(const LayoutMargins &m)
{
    return m != LayoutMargins{};
}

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
