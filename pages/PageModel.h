#pragma once

// The page model of a connected meter: plain value records built from Qt's
// implicitly shared types. The family page builders create them from built-in
// lists, firmware-version page patches create replacements, the page templates
// read them to build widgets and the meter window reads navigation entries,
// page kinds, read blocks and register ids.
//
// Every register id below is a value of the connected family's register
// enumeration; an id means something only together with its family.

#include "pages/PageReadInfo.h"

#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

// Item properties of the family's Parse JSON, keyed by register id. A plain
// value() lookup of an id the map lacks yields an empty object.
using ItemPropertyMap = QMap<int, QJsonObject>;

// Which template builds a page (its PageKind, 0 to 10) and the blocks read, in
// this order, whenever the page is read. A page opens from its tree only when it
// has read blocks.
struct PageInfo
{
    int pageKind = 0;
    QVector<PageReadInfo> readBlocks;

    bool operator==(const PageInfo &o) const { return pageKind == o.pageKind && readBlocks == o.readBlocks; }
    bool operator!=(const PageInfo &o) const { return !(*this == o); }
};

// One top-level item of a page tree. An entry without pages is itself a page
// named by its title; one with pages is a heading whose children are the pages.
struct NavigationEntry
{
    QString category; // "Setting" or "Reading"; any other text shows in neither tree
    QString title;
    QVector<QString> pages;

    bool operator==(const NavigationEntry &o) const
    {
        return category == o.category && title == o.title && pages == o.pages;
    }
    bool operator!=(const NavigationEntry &o) const { return !(*this == o); }
};

// What widget an item becomes (its ItemKind) and its Parse JSON properties.
struct ItemDefinition
{
    int itemKind = 0;
    QJsonObject properties;

    bool operator==(const ItemDefinition &o) const { return itemKind == o.itemKind && properties == o.properties; }
    bool operator!=(const ItemDefinition &o) const { return !(*this == o); }
};

// The unit of every item list: the register shown or edited (also the object
// name of the item's container widget) and its definition.
struct PageItem
{
    int registerId = 0;
    ItemDefinition definition;

    bool operator==(const PageItem &o) const { return registerId == o.registerId && definition == o.definition; }
    bool operator!=(const PageItem &o) const { return !(*this == o); }
};

// A named item list: a group of a page section, a table row or a named block
// of a log page. On setting and reading-number pages the name is matched
// against the titles of the layout strings.
struct ItemGroup
{
    QString name;
    QVector<PageItem> items;

    bool operator==(const ItemGroup &o) const { return name == o.name && items == o.items; }
    bool operator!=(const ItemGroup &o) const { return !(*this == o); }
};

// One section of a setting page or a reading-number page.
struct SectionGroups
{
    QString section;
    QVector<ItemGroup> groups;

    bool operator==(const SectionGroups &o) const { return section == o.section && groups == o.groups; }
    bool operator!=(const SectionGroups &o) const { return !(*this == o); }
};

// The grid of group frames of one section: rows top to bottom, each row the
// layout strings of the frames placed side by side, left to right. A layout
// string is a title, ";", a row count, "*" and a column count, for example
// "Network Setting;2*3".
struct GroupLayout
{
    QString section;
    QVector<QVector<QString>> rows;

    bool operator==(const GroupLayout &o) const { return section == o.section && rows == o.rows; }
    bool operator!=(const GroupLayout &o) const { return !(*this == o); }
};

// A layout string taken apart. The title is the text before the first ";";
// rows and columns are the decimal numbers before and after the first "*" of
// the text that follows it (0 where a number is missing or not a number).
// "NULL" is an ordinary title.
struct LayoutCell
{
    QString title;
    int rows = 0;
    int columns = 0;

    static LayoutCell parse(const QString &layoutString);
};

// Contents margins in pixels of the three levels of a setting page or a
// reading-number page; each pair gives top and bottom, then left and right.
struct LayoutMargins
{
    int pageVertical = 0;
    int pageHorizontal = 0;
    int sectionVertical = 0;
    int sectionHorizontal = 0;
    int groupVertical = 0;
    int groupHorizontal = 0;

    bool operator==(const LayoutMargins &o) const
    {
        return pageVertical == o.pageVertical && pageHorizontal == o.pageHorizontal
            && sectionVertical == o.sectionVertical && sectionHorizontal == o.sectionHorizontal
            && groupVertical == o.groupVertical && groupHorizontal == o.groupHorizontal;
    }
    bool operator!=(const LayoutMargins &o) const { return !(*this == o); }
};

// One merged cell region of a settings table, applied in list order as
// QTableView::setSpan(row, column, rowSpan, columnSpan).
struct CellSpan
{
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;

    bool operator==(const CellSpan &o) const
    {
        return row == o.row && column == o.column && rowSpan == o.rowSpan && columnSpan == o.columnSpan;
    }
    bool operator!=(const CellSpan &o) const { return !(*this == o); }
};

// The table of a settings-table, event-log or dual-source-log page.
struct TableDefinition
{
    QStringList headers;
    QVector<ItemGroup> rows;

    bool operator==(const TableDefinition &o) const { return headers == o.headers && rows == o.rows; }
    bool operator!=(const TableDefinition &o) const { return !(*this == o); }
};

// One table of a reading-table page; a page holds them top to bottom.
struct ReadingTableDefinition
{
    QString title;
    QStringList headers;
    QVector<ItemGroup> rows;
    // The register that counts the records the table's rows hold, one a row from the
    // first (a log the meter keeps in a fixed room); 0 when every row always holds one.
    int recordCountId = 0;

    bool operator==(const ReadingTableDefinition &o) const
    {
        return title == o.title && headers == o.headers && rows == o.rows && recordCountId == o.recordCountId;
    }
    bool operator!=(const ReadingTableDefinition &o) const { return !(*this == o); }
};

// One bar chart of a bar-chart page: bar j shows the value of bars[j] and is
// labelled by categories[j].
struct BarChartDefinition
{
    QString title;
    QStringList categories;
    QVector<PageItem> bars;

    bool operator==(const BarChartDefinition &o) const
    {
        return title == o.title && categories == o.categories && bars == o.bars;
    }
    bool operator!=(const BarChartDefinition &o) const { return !(*this == o); }
};

// How the values of a phasor page become phasors.
enum PolarChartType : int { SequenceComponents = 0, PhaseAngles = 1 };

struct PolarSeries
{
    QString name;       // legend text
    QColor colour;      // legend symbol and arrow
    int seriesCode = 1; // 2 on the three voltage phasors of "Phase Angles"; kept, read by nobody
    bool visible = true;

    bool operator==(const PolarSeries &o) const
    {
        return name == o.name && colour == o.colour && seriesCode == o.seriesCode && visible == o.visible;
    }
    bool operator!=(const PolarSeries &o) const { return !(*this == o); }
};

// One tab of a phasor page, holding one diagram.
struct PolarChartTab
{
    QString title;
    QVector<PolarSeries> series; // legend order

    bool operator==(const PolarChartTab &o) const { return title == o.title && series == o.series; }
    bool operator!=(const PolarChartTab &o) const { return !(*this == o); }
};

struct PolarChartDefinition
{
    PolarChartType chartType = SequenceComponents;
    QVector<PolarChartTab> tabs;

    bool operator==(const PolarChartDefinition &o) const { return chartType == o.chartType && tabs == o.tabs; }
    bool operator!=(const PolarChartDefinition &o) const { return !(*this == o); }
};

// The registers of a phasor page, in the order the page reads and shows them.
struct PolarItemSet
{
    int itemCount = 0; // as built; read by nobody
    QVector<PageItem> items;

    bool operator==(const PolarItemSet &o) const { return itemCount == o.itemCount && items == o.items; }
    bool operator!=(const PolarItemSet &o) const { return !(*this == o); }
};

// One caption with the register shown beside it, above a phasor diagram.
struct PolarLabelRow
{
    QString caption;
    int registerId = 0;

    bool operator==(const PolarLabelRow &o) const { return caption == o.caption && registerId == o.registerId; }
    bool operator!=(const PolarLabelRow &o) const { return !(*this == o); }
};

struct PolarLabelSet
{
    int tag = 0; // read by nobody
    QVector<PolarLabelRow> rows;

    bool operator==(const PolarLabelSet &o) const { return tag == o.tag && rows == o.rows; }
    bool operator!=(const PolarLabelSet &o) const { return !(*this == o); }
};

// One selectable parameter of a selection page.
struct ParaCatalogueEntry
{
    int registerId = 0;
    int startAddress = 0; // the register's address in the family register map
    int width = 0;        // registers it occupies: 1 integer, 2 float
    QJsonObject properties;

    bool operator==(const ParaCatalogueEntry &o) const
    {
        return registerId == o.registerId && startAddress == o.startAddress && width == o.width
            && properties == o.properties;
    }
    bool operator!=(const ParaCatalogueEntry &o) const { return !(*this == o); }
};

struct ParaCatalogueClass
{
    QString className; // for example "Real-Time Metering (float)"
    QVector<ParaCatalogueEntry> entries;

    bool operator==(const ParaCatalogueClass &o) const { return className == o.className && entries == o.entries; }
    bool operator!=(const ParaCatalogueClass &o) const { return !(*this == o); }
};

// A parameter-selection page or a data-log selection page: the capacity in
// registers, the catalogue of selectable parameters by class, and the item
// groups of the registers that hold the selection on the meter.
struct ParaSelectDefinition
{
    int maxSpace = 0;
    QVector<ParaCatalogueClass> catalogue;
    QVector<ItemGroup> items;

    bool operator==(const ParaSelectDefinition &o) const
    {
        return maxSpace == o.maxSpace && catalogue == o.catalogue && items == o.items;
    }
    bool operator!=(const ParaSelectDefinition &o) const { return !(*this == o); }
};

// Other names under which callers know the phasor records.
using PolarTab = PolarChartTab;
using PolarItemDefinition = PolarItemSet;
using PolarLabelDefinition = PolarLabelSet;

// The catalogue as the selection pages carry it in their "paraSelectVec" and
// "dataLogSelectVec" properties.
using SettingParaSelectVec = QVector<ParaCatalogueClass>;

Q_DECLARE_METATYPE(PolarChartType)
Q_DECLARE_METATYPE(SettingParaSelectVec)

// Registers the two page-model types that travel in dynamic properties under
// the names "PolarChartType" and "SettingParaSelectVec". Safe to call often.
void registerPageModelMetaTypes();
