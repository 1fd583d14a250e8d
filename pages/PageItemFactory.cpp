#include "pages/PageItemFactory.h"

PageItemFactory::PageItemFactory(const ItemPropertyMap &properties) : m_properties(properties) {}

PageItem PageItemFactory::item(int id, int kind) const { return {id, {kind, m_properties.value(id)}}; }

PageItem PageItemFactory::itemWithPropertiesOf(int id, int kind, int propertiesId) const
{
    return {id, {kind, m_properties.value(propertiesId)}};
}

QVector<PageItem> PageItemFactory::items(int kind, std::initializer_list<int> ids) const
{
    QVector<PageItem> result;
    result.reserve(int(ids.size()));
    for (int id : ids)
        result.append(item(id, kind));
    return result;
}

QVector<PageItem> PageItemFactory::run(int kind, int first, int last) const
{
    QVector<PageItem> result;
    for (int id = first; id <= last; ++id)
        result.append(item(id, kind));
    return result;
}

QVector<ParaCatalogueEntry> PageItemFactory::catalogueRun(int first, int last, int startAddress, int width) const
{
    QVector<ParaCatalogueEntry> result;
    for (int id = first; id <= last; ++id)
        result.append({id, startAddress + (id - first) * width, width, m_properties.value(id)});
    return result;
}

QVector<ParaCatalogueEntry> PageItemFactory::catalogue(const RegisterMap &map, const QVector<int> &ids) const
{
    QVector<ParaCatalogueEntry> result;
    result.reserve(ids.size());
    for (int id : ids) {
        const RegisterDefinition reg = map.value(id);
        result.append({id, reg.address, reg.count, m_properties.value(id)});
    }
    return result;
}

ItemGroup PageItemFactory::group(const QString &name, std::initializer_list<QVector<PageItem>> parts)
{
    ItemGroup result{name, {}};
    for (const QVector<PageItem> &part : parts)
        result.items += part;
    return result;
}

QVector<PageReadInfo> PageItemFactory::holdingBlocks(std::initializer_list<QPair<int, int>> blocks)
{
    QVector<PageReadInfo> result;
    result.reserve(int(blocks.size()));
    for (const QPair<int, int> &block : blocks)
        result.append({block.first, block.second, 3});
    return result;
}

LayoutMargins PageItemFactory::equalMargins(int pixels) { return {pixels, pixels, pixels, pixels, pixels, pixels}; }
