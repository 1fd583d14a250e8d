#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3PatchPages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "pages/PagePatch.h"

namespace {

using K = VantrelMV4ModbusDefs;
using namespace ItemKind;

const QString mainSection = QStringLiteral("Main");

// The VantrelX "General" page with the input-channel phase assignment and the
// register block that holds it, as VantrelX meters have it from "6.08" on.
PageRecord generalPage(const PageRecord &vantrelX, const PageItemFactory &f)
{
    PageRecord page = PagePatch::insertReadBlockBefore(vantrelX, {0x1680, 6, 3}, {0x10F4, 4, 3});
    page = PagePatch::insertLayoutRow(page, mainSection, 4, {"I Phase Selection;2*2"});
    return PagePatch::insertGroupAfter(page, mainSection, QStringLiteral("SOE"),
                                       f.group("I Phase Selection", {f.run(ComboBox, K::IA_PHASE, K::IN_PHASE)}));
}

// Voltage sag and swell event detection. Stored in register order; shown with
// the swell above the sag.
PageRecord eventSettingPage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Event Setting");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x8000, 16}})};
    page.layout = {{mainSection, {
        {"Threshold Value;1*2"},
        {"Voltage Swell;1*2"},
        {"Voltage Sag;2*2"},
    }}};
    page.margins = f.equalMargins(5);
    page.sections = {{mainSection, {
        f.group("Threshold Value", {f.items(LineEdit, {K::RATED_VOLTAGE})}),
        f.group("Voltage Sag", {f.items(CheckBox, {K::V_SAG_TRIGGER}), f.items(LineEdit, {K::V_SAG_LEVEL_THRESHOLD, K::V_SAG_HCYCLE_THRESHOLD})}),
        f.group("Voltage Swell", {f.items(CheckBox, {K::V_SWELL_TRIGGER}), f.items(LineEdit, {K::V_SWELL_THRESHOLD})}),
    }}};
    return page;
}

} // namespace

QVector<PageRecord> vantrelMSettingPages(const PageItemFactory &f)
{
    using PagePatch::pageNamed;
    const QVector<PageRecord> vantrelX = vantrelXSettingPages(f);
    // Independent wiring as VantrelX meters have it from "6.13" on.
    const QVector<PageRecord> independentWiring = vantrelXIndependentWiringPages(f);
    return {
        generalPage(pageNamed(vantrelX, "General"), f),
        pageNamed(independentWiring, "Independent Wiring"),
        pageNamed(vantrelX, "I/O Module 1"),
        pageNamed(vantrelX, "I/O Module 2"),
        pageNamed(vantrelX, "Alarm"),
        pageNamed(vantrelX, "Net Module"),
        eventSettingPage(f),
        pageNamed(vantrelX, "Daylight Saving Time"),
        pageNamed(vantrelX, "TOU"),
        pageNamed(vantrelX, "Device Information"),
    };
}
