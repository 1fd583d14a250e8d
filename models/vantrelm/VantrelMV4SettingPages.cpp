#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4PageEdits.h"
#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = VantrelMV4ModbusDefs;
using namespace ItemKind;

const QString mainSection = QStringLiteral("Main");

// The VantrelX "General" page with the input-channel phase assignment and the
// register block that holds it.
PageRecord generalPage(const PageRecord &vantrelX, const PageItemFactory &f)
{
    PageRecord page = vantrelX;
    page.info.readBlocks.insert(1, {0x10F4, 4, 3});
    insertLayoutRowBefore(page.layout, mainSection, QStringLiteral("Real-Time;2*1"), {"I Phase Selection;2*2"});
    insertGroupBefore(page.sections, mainSection, QStringLiteral("Non-Standard Seal Options"),
                      f.group("I Phase Selection", {f.run(ComboBox, K::IA_PHASE, K::IN_PHASE)}));
    return page;
}

// Independent wiring: each current input measures a circuit of its own, on a
// voltage channel the user assigns, and two summations add chosen inputs.
// IN_CALIB_FLAG has no widget; it is read with the page because the meter
// window needs it beside the enable state.
PageRecord independentWiringPage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Independent Wiring");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x142F, 1}, {0x1009, 1}, {0x1022, 2}, {0x1430, 9}, {0x1439, 1}})};
    page.layout = {{mainSection, {
        {"Enable;1*1"},
        {"CT;3*2"},
        {"Voltage Channel ID;2*2"},
        {"Summation Channel 1 Config;2*2"},
        {"Summation Channel 2 Config;2*2"},
    }}};
    page.margins = f.equalMargins(5);
    page.sections = {{mainSection, {
        f.group("Enable", {f.items(Radio, {K::INDEPENDENT_ENABLE}), f.items(NoWidget, {K::IN_CALIB_FLAG})}),
        f.group("CT", {f.run(LineEdit, K::CT_A1, K::CT_N1), f.items(ComboBox, {K::CT2, K::CT42})}),
        f.group("Voltage Channel ID", {f.run(ComboBox, K::V_ID_IA, K::V_ID_IN)}),
        f.group("Summation Channel 1 Config", {f.run(BitCheckBox, K::SUMMATION1_CHA, K::SUMMATION1_CHN)}),
        f.group("Summation Channel 2 Config", {f.run(BitCheckBox, K::SUMMATION2_CHA, K::SUMMATION2_CHN)}),
    }}};
    return page;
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
    const QVector<PageRecord> vantrelX = vantrelXSettingPages(f);
    return {
        generalPage(pageNamed(vantrelX, "General"), f),
        independentWiringPage(f),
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
