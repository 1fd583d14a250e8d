#pragma once

#include "pages/PageModel.h"

// One page of a family's page model as one value: its kind and read blocks and
// whatever its kind shows. A family writes each built-in page as a function
// returning one record, and a firmware-version patch as a function from the
// built-in record to the changed one, so a patch states only its differences.
//
// CommonOrganizer::add spreads a record over the containers its kind uses
// (see PageKind); the parts a kind does not use stay empty and are ignored.
struct PageRecord
{
    QString name;
    PageInfo info;

    // PageKind::Setting and PageKind::ReadingNumber.
    QVector<GroupLayout> layout;
    LayoutMargins margins; // all zero: the page has no margins entry
    QVector<SectionGroups> sections;

    // PageKind::SettingTable (spans and table), ReadingEvent and ReadingDual (table).
    QVector<CellSpan> spans;
    TableDefinition table;

    // PageKind::SettingPara and PageKind::SettingDataLog.
    ParaSelectDefinition selection;

    // PageKind::ReadingDataLog.
    QVector<ItemGroup> logGroups;

    // PageKind::ReadingTable.
    QVector<ReadingTableDefinition> readingTables;

    // PageKind::ReadingBarChart.
    QVector<BarChartDefinition> barCharts;

    // PageKind::ReadingPolarChart.
    PolarChartDefinition polarChart;
    PolarItemSet polarItems;
    PolarLabelSet polarLabels;

    bool operator==(const PageRecord &o) const
    {
        return name == o.name && info == o.info && layout == o.layout && margins == o.margins && sections == o.sections
            && spans == o.spans && table == o.table && selection == o.selection && logGroups == o.logGroups
            && readingTables == o.readingTables && barCharts == o.barCharts && polarChart == o.polarChart
            && polarItems == o.polarItems && polarLabels == o.polarLabels;
    }
    bool operator!=(const PageRecord &o) const { return !(*this == o); }
};
