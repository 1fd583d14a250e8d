#pragma once

#include "meter/RegisterDefinition.h"
#include "pages/PageModel.h"

#include <QPair>

#include <initializer_list>

// Helpers for writing a family's built-in pages as literal lists: each item
// and catalogue entry gets its own copy of the properties of its register id
// (an empty object when the map has none).
class PageItemFactory
{
public:
    explicit PageItemFactory(const ItemPropertyMap &properties);

    PageItem item(int id, int kind) const;
    // An item that shows the properties of another register.
    PageItem itemWithPropertiesOf(int id, int kind, int propertiesId) const;
    // Items of one kind, in the order given.
    QVector<PageItem> items(int kind, std::initializer_list<int> ids) const;
    // Items of one kind for a run of consecutive register ids, first to last.
    QVector<PageItem> run(int kind, int first, int last) const;
    // Catalogue entries for a run of consecutive register ids whose registers
    // follow one another from a start address, each `width` registers wide.
    QVector<ParaCatalogueEntry> catalogueRun(int first, int last, int startAddress, int width) const;
    // Catalogue entries for the listed registers, in the order given, each with
    // the start address and width (register count) the map gives it. A
    // register the map lacks gets address and width 0, which the model check
    // of the family's tests reports.
    QVector<ParaCatalogueEntry> catalogue(const RegisterMap &map, const QVector<int> &ids) const;

    // The item properties the factory hands out, for builders of their own.
    const ItemPropertyMap &properties() const { return m_properties; }

    // A group of item lists of possibly different kinds, joined in order.
    static ItemGroup group(const QString &name, std::initializer_list<QVector<PageItem>> parts);
    // Read blocks of holding registers (function code 3): {start address, count}.
    static QVector<PageReadInfo> holdingBlocks(std::initializer_list<QPair<int, int>> blocks);
    // The same margin at every level.
    static LayoutMargins equalMargins(int pixels);

private:
    const ItemPropertyMap &m_properties;
};
