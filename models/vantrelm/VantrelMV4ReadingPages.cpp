#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3PatchPages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "pages/PagePatch.h"

// The VantrelM reading pages are the VantrelX ones on the same register keys;
// where the VantrelM meter measures more or less, the page is derived from the
// VantrelX record and states only the difference.
namespace {

using K = VantrelMV4ModbusDefs;
using namespace ItemKind;

const QString mainSection = QStringLiteral("Main");

// The VantrelM meter measures the neutral current (calculated and measured),
// the total current and the neutral demand in registers of their own from
// 0x2198, and shows no plain IN_1S on this page.
PageRecord realTimeMetering(const PageRecord &vantrelX, const PageItemFactory &f)
{
    PageRecord p = vantrelX;
    p.info.readBlocks += f.holdingBlocks({{0x2198, 60}});
    p = PagePatch::replaceLayoutRow(p, mainSection, 0, {"Basic;5*3"});
    p = PagePatch::replaceLayoutRow(p, mainSection, 2, {"Advanced;2*4"});
    p = PagePatch::insertItemsAfter(p, K::IAVG_1S, f.run(Label, K::IN_CALC_MV4_1S, K::ITOTAL_MV4_1S));
    p = PagePatch::removeItem(p, K::IN_1S);
    return PagePatch::insertItemsAfter(p, K::IC_DMD_1S, f.items(Label, {K::IN_DMD_MV4_1S}));
}

// The VantrelM meter keeps the net apparent energy and the active and apparent
// four-quadrant energies from 0x2080; it has no phase apparent energies without
// direction and no phase quadrant energies.
PageRecord realTimeEnergy(const PageRecord &vantrelX, const PageItemFactory &f)
{
    PageRecord p = vantrelX;
    p.info.readBlocks += f.holdingBlocks({{0x2080, 48}, {0x1016, 1}});
    p = PagePatch::replaceLayoutRow(p, mainSection, 0, {"Total;5*3"});
    p = PagePatch::replaceLayoutRow(p, mainSection, 1, {"Phase;6*3"});
    p = PagePatch::replaceLayoutRow(p, mainSection, 2, {"Four-Quadrant;3*4"});
    p = PagePatch::insertItemsAfter(p, K::EQ_NET_1S, f.items(Label, {K::ES_NET_MV4_1S}));
    for (int id : {K::ESA_1S, K::ESB_1S, K::ESC_1S})
        p = PagePatch::removeItem(p, id);
    // One kind of energy to a grid row, quadrants 1 to 4.
    return PagePatch::replaceGroup(p, mainSection,
                                   f.group("Four-Quadrant", {
                                       f.run(Label, K::EP_Q1_MV4_1S, K::EP_Q4_MV4_1S),
                                       f.items(Label, {K::EQ_Q1_1S, K::EQ_Q2_1S, K::EQ_Q3_1S, K::EQ_Q4_1S}),
                                       f.run(Label, K::ES_Q1_MV4_1S, K::ES_Q4_MV4_1S),
                                   }));
}

// The VantrelX I/O module reading page with the raw values of the analogue
// output and input in a row above their real values, and equal margins.
PageRecord ioModuleReading(const PageRecord &vantrelX, const PageItemFactory &f, int module)
{
    const bool first = module == 1;
    PageRecord p = vantrelX;
    p.margins = f.equalMargins(10);
    p = PagePatch::replaceLayoutRow(p, first ? QStringLiteral("MDX-IO21") : QStringLiteral("MDX-IO22"), 2, {"AO;2*2"});
    p = PagePatch::replaceLayoutRow(p, first ? QStringLiteral("MDX-IO31") : QStringLiteral("MDX-IO32"), 3, {"AI;2*2"});
    p = PagePatch::insertItemsBefore(p, first ? K::IO21_AO1_REAL : K::IO22_AO1_REAL,
                                     f.items(Label, {first ? K::IO21_AO1_SIM : K::IO22_AO1_SIM,
                                                     first ? K::IO21_AO2_SIM : K::IO22_AO2_SIM}));
    return PagePatch::insertItemsBefore(p, first ? K::IO31_AI1_REAL : K::IO32_AI1_REAL,
                                        f.items(Label, {first ? K::IO31_AI1_SIM : K::IO32_AI1_SIM,
                                                        first ? K::IO31_AI2_SIM : K::IO32_AI2_SIM}));
}

// The VantrelX page with equal margins; the device clock editor carries the
// properties of its own register (it reads none).
PageRecord systemStatus(const PageRecord &vantrelX, const PageItemFactory &f)
{
    PageRecord p = vantrelX;
    p.margins = f.equalMargins(10);
    return PagePatch::replaceItem(p, K::METER_WRITE_TIME, f.item(K::METER_WRITE_TIME, Clock));
}

} // namespace

QVector<PageRecord> vantrelMReadingPages(const PageItemFactory &f)
{
    // Every VantrelX reading page, those whose VantrelM registers differ derived.
    QVector<PageRecord> pages;
    for (const PageRecord &page : vantrelXReadingPages(f)) {
        if (page.name == QLatin1String("Real-Time Metering"))
            pages.append(realTimeMetering(page, f));
        else if (page.name == QLatin1String("Real-Time Energy"))
            pages.append(realTimeEnergy(page, f));
        else if (page.name == QLatin1String("I/O Module 1 Reading"))
            pages.append(ioModuleReading(page, f, 1));
        else if (page.name == QLatin1String("I/O Module 2 Reading"))
            pages.append(ioModuleReading(page, f, 2));
        else if (page.name == QLatin1String("System Status"))
            pages.append(systemStatus(page, f));
        else
            pages.append(page);
    }
    // The independent-wiring tables as VantrelX meters have them from "6.13"
    // on; the setting page of that list is among the setting pages.
    for (const PageRecord &page : vantrelXIndependentWiringPages(f)) {
        if (page.info.pageKind == PageKind::ReadingTable)
            pages.append(page);
    }
    return pages;
}
