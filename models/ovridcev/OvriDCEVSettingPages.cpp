#include "models/ovridcev/OvriDCEVPages.h"

#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = OvriDCEVModbusDefs;

const QString mainSection = QStringLiteral("Main");

PageRecord general(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("General");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x1000, 38}})};
    page.layout = {{mainSection, {
        {"Security;1*1", "DHCP Enable;1*1"},
        {"Network Setting;2*3"},
        {"Modbus Enable;1*2", "Modbus Slave Address;1*1"},
        {"Modbus RTU Setting;1*2", "Modbus TCP Setting;1*1"},
        {"PT/CT Ratios;2*2", "Energy Pulse;2*1"},
        {"Demand;2*2"},
        {"Reading;1*2", "Display;1*1"},
    }}};
    page.margins = f.equalMargins(5);
    page.sections = {{mainSection, {
        f.group("Security", {f.items(ItemKind::LineEdit, {K::PASSWORD})}),
        f.group("DHCP Enable", {f.items(ItemKind::CheckBox, {K::DHCP_FLAG})}),
        f.group("Network Setting", {f.items(ItemKind::IpEdit, {K::NET_IP, K::SUBNET_IP, K::GATE_IP, K::DNS1_IP, K::DNS2_IP})}),
        f.group("Modbus Enable", {f.items(ItemKind::CheckBox, {K::RTU_ENABLE, K::TCP_ENABLE})}),
        f.group("Modbus Slave Address", {f.items(ItemKind::SpinBox, {K::MODBUS_ADDRESS})}),
        f.group("Modbus RTU Setting", {f.items(ItemKind::ComboBox, {K::RTU_BAUD, K::RTU_PARITY})}),
        f.group("Modbus TCP Setting", {f.items(ItemKind::LineEdit, {K::TCP_PORT})}),
        f.group("PT/CT Ratios", {f.items(ItemKind::LineEdit, {K::PT1, K::PT2, K::CT1, K::CT2})}),
        f.group("Energy Pulse", {f.items(ItemKind::ComboBox, {K::PULSE_PARA}), f.items(ItemKind::LineEdit, {K::PULSE_COUNT})}),
        f.group("Demand", {f.items(ItemKind::ComboBox, {K::DEMAND_TYPE}), f.items(ItemKind::SpinBox, {K::DEMAND_WINDOW, K::DEMAND_INTERVAL})}),
        f.group("Reading", {f.items(ItemKind::ComboBox, {K::ENERGY_READING}), f.items(ItemKind::Radio, {K::REALTIME_READING})}),
        f.group("Display", {f.items(ItemKind::SpinBox, {K::BACKLIGHT_TIME})}),
    }}};
    return page;
}

PageRecord deviceInformation(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Device Information");
    page.info = {PageKind::Setting, f.holdingBlocks({{0xF000, 5}, {0xF040, 16}, {0xF050, 6}, {0xF060, 16}})};
    page.layout = {{mainSection, {
        {"Basic Information;3*3"},
    }}};
    page.margins = f.equalMargins(10);
    page.sections = {{mainSection, {
        f.group("Basic Information", {f.items(ItemKind::Label, {
            K::SERIAL_NUMBER,
            K::HARDWARE_VERSION,
            K::FIRMWARE_VERSION,
            K::RELEASE_DATE,
            K::FUNCTION_TYPE,
            K::VOLT_IN_TYPE,
            K::CURRENT_IN_TYPE,
            K::POWER_SUPPLY_TYPE,
            K::MAC_ADDRESS,
        })}),
    }}};
    return page;
}

} // namespace

QVector<PageRecord> ovriDCEVSettingPages(const PageItemFactory &f)
{
    return {general(f), deviceInformation(f)};
}
