#include "models/vantrelx/VantrelXV3Pages.h"

#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3SettingPagesParts.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = VantrelXV3ModbusDefs;
using namespace ItemKind;

const QString mainSection = QStringLiteral("Main");

} // namespace

PageRecord vantrelXGeneralPage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("General");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x0FFD, 62}, {0x1680, 6}})};
    page.layout = {{mainSection, {
        {"Communication Channel 1;1*4"},
        {"Communication Channel 2;1*4"},
        {"Wiring;2*1", "PT / CT Ratios;2*3"},
        {"I N Value Mode;1*1", "I Direction;1*3"},
        {"Real-Time;2*1", "Demand;2*2"},
        {"Energy;1*2", "VAR / PF;1*2"},
        {"DO Energy Pulse Const;2*1", "Load;2*1", "Security;2*1", "SOE;2*1"},
        {"Display;2*1", "Non-Standard Seal Options;2*3"},
        {"Dual Source;2*3"},
    }}};
    page.margins = f.equalMargins(5);
    // Stored in the order the meter lists the registers, not in the order shown.
    page.sections = {{mainSection, {
        f.group("Security", {f.items(LineEdit, {K::PASSWORD})}),
        f.group("Communication Channel 1", {f.items(ComboBox, {K::CHANNEL1_PROTOCOL}), f.items(LineEdit, {K::CHANNEL1_ADDRESS}), f.items(ComboBox, {K::CHANNEL1_BAUD, K::CHANNEL1_PARITY})}),
        f.group("Communication Channel 2", {f.items(ComboBox, {K::CHANNEL2_PROTOCOL}), f.items(LineEdit, {K::CHANNEL2_ADDRESS}), f.items(ComboBox, {K::CHANNEL2_BAUD, K::CHANNEL2_PARITY})}),
        f.group("Wiring", {f.items(ComboBox, {K::VOLTAGE_WIRING, K::CURRENT_WIRING})}),
        f.group("I N Value Mode", {f.items(Radio, {K::IN_MODE})}),
        f.group("PT / CT Ratios", {f.items(LineEdit, {K::PT1, K::CT1, K::CT41, K::PT2}), f.items(ComboBox, {K::CT2, K::CT42})}),
        f.group("I Direction", {f.items(Radio, {K::IA_DIRECTION, K::IB_DIRECTION, K::IC_DIRECTION})}),
        f.group("Demand", {f.items(ComboBox, {K::DEMAND_TYPE}), f.items(SpinBox, {K::DEMAND_WINDOW, K::DEMAND_INTERVAL})}),
        f.group("DO Energy Pulse Const", {f.items(LineEdit, {K::DO_ENERGY_WATT, K::DO_ENERGY_VAR})}),
        f.group("Load", {f.items(ComboBox, {K::LOAD_ATTRIBUTE}), f.items(LineEdit, {K::LOAD_VALUE})}),
        f.group("Energy", {f.items(Radio, {K::ENERGY_TYPE}), f.items(ComboBox, {K::ENERGY_READING})}),
        f.group("Real-Time", {f.items(Radio, {K::REALTIME_READING})}),
        f.group("VAR / PF", {f.items(Radio, {K::VAR_CONVENTION, K::VAR_METHOD})}),
        f.group("Display", {f.items(LineEdit, {K::BACKLIGHT_TIME})}),
        f.group("SOE", {f.items(ComboBox, {K::SOE_ENABLED})}),
        f.group("Non-Standard Seal Options", {f.items(BitCheckBox, {K::SEAL_COMM1, K::SEAL_COMM2, K::SEAL_RUNTIME, K::SEAL_DI, K::SEAL_CLOCK})}),
        f.group("Dual Source", {f.items(CheckBox, {K::DUAL_ENABLE}), f.items(ComboBox, {K::DUAL_MODE, K::DUAL_DIRECTION, K::DUAL_ENERGY1, K::DUAL_ENERGY2, K::DUAL_ENERGY3})}),
    }}};
    return page;
}

namespace {

// The two I/O module pages differ only in the modules they set up: the second
// page's keys are the first page's keys with the module prefixes IO11, IO21,
// IO31 turned into IO12, IO22, IO32, and the enumeration lists both sets in the
// same order, one set's length apart.
constexpr int secondModuleSet = K::IO12_DI1_TYPE - K::IO11_DI1_TYPE;
static_assert(K::IO12_RO_WIDTH == K::IO11_RO_WIDTH + secondModuleSet, "IO12 keys follow the IO11 order");
static_assert(K::IO22_AO2_OUT_END == K::IO21_AO2_OUT_END + secondModuleSet, "IO22 keys follow the IO21 order");
static_assert(K::IO32_AI_TYPE == K::IO31_AI_TYPE + secondModuleSet, "IO32 keys follow the IO31 order");
static_assert(K::IO12_SWITCH == K::IO11_SWITCH + secondModuleSet, "IO12_SWITCH follows IO11_SWITCH");
static_assert(K::IO32_SWITCH == K::IO31_SWITCH + secondModuleSet, "IO32_SWITCH follows IO31_SWITCH");

PageRecord ioModulePage(const PageItemFactory &f, int pageNumber)
{
    const int o = pageNumber == 1 ? 0 : secondModuleSet;
    const QString module1 = pageNumber == 1 ? QStringLiteral("MDX-IO11") : QStringLiteral("MDX-IO12");
    const QString module2 = pageNumber == 1 ? QStringLiteral("MDX-IO21") : QStringLiteral("MDX-IO22");
    const QString module3 = pageNumber == 1 ? QStringLiteral("MDX-IO31") : QStringLiteral("MDX-IO32");
    const QString moduleSwitch = QStringLiteral("IO Module Switch");

    PageRecord page;
    if (pageNumber == 1) {
        page.name = QStringLiteral("I/O Module 1");
        page.info = {PageKind::Setting, f.holdingBlocks({{0x109E, 18}, {0x10C2, 2}, {0x10D0, 18}, {0xF200, 3}})};
    } else {
        page.name = QStringLiteral("I/O Module 2");
        page.info = {PageKind::Setting, f.holdingBlocks({{0x10B0, 18}, {0x10C4, 2}, {0x10E2, 18}, {0xF200, 3}})};
    }
    page.layout = {
        {module1, {
            {"DI;1*6"},
            {"DI Pulse Const;1*2", "RO;1*4"},
        }},
        {module2, {
            {"DI;1*4", "DI Pulse Const;1*2"},
            {"DO;1*4", "AO Type;1*2"},
            {"AO 1 Setting;2*2", "AO 1 Range;2*4"},
            {"AO 2 Setting;2*2", "AO 2 Range;2*4"},
        }},
        {module3, {
            {"DI;1*4", "DI Pulse Const;1*2"},
            {"RO;1*4", "AI;1*2"},
        }},
        {moduleSwitch, {
            {"Module Type;1*2"},
        }},
    };
    page.margins = f.equalMargins(5);
    page.sections = {
        {module1, {
            f.group("DI", {f.items(BitRadio, {o + K::IO11_DI1_TYPE, o + K::IO11_DI2_TYPE, o + K::IO11_DI3_TYPE, o + K::IO11_DI4_TYPE, o + K::IO11_DI5_TYPE, o + K::IO11_DI6_TYPE})}),
            f.group("DI Pulse Const", {f.items(LineEdit, {o + K::IO11_DI_PULSE_CONST})}),
            f.group("RO", {f.items(ComboBox, {o + K::IO11_RO_TYPE, o + K::IO11_RO_OUTPUT}), f.items(LineEdit, {o + K::IO11_RO_WIDTH})}),
        }},
        {module2, {
            f.group("DI", {f.items(BitRadio, {o + K::IO21_DI1_TYPE, o + K::IO21_DI2_TYPE, o + K::IO21_DI3_TYPE, o + K::IO21_DI4_TYPE})}),
            f.group("DI Pulse Const", {f.items(LineEdit, {o + K::IO21_DI_PULSE_CONST})}),
            f.group("DO", {f.items(ComboBox, {o + K::IO21_DO_TYPE}), f.items(LineEdit, {o + K::IO21_DO_WIDTH}), f.items(ComboBox, {o + K::IO21_DO1_OUTPUT, o + K::IO21_DO2_OUTPUT})}),
            f.group("AO Type", {f.items(ComboBox, {o + K::IO21_AO_TYPE})}),
            f.group("AO 1 Setting", {f.items(ComboBox, {o + K::IO21_AO1_PARA, o + K::IO21_AO1_SLOPE})}),
            f.group("AO 1 Range", {f.items(LineEdit, {
                o + K::IO21_AO1_IN_START,
                o + K::IO21_AO1_IN_SECOND,
                o + K::IO21_AO1_IN_THIRD,
                o + K::IO21_AO1_IN_END,
                o + K::IO21_AO1_OUT_START,
                o + K::IO21_AO1_OUT_SECOND,
                o + K::IO21_AO1_OUT_THIRD,
                o + K::IO21_AO1_OUT_END,
            })}),
            f.group("AO 2 Setting", {f.items(ComboBox, {o + K::IO21_AO2_PARA, o + K::IO21_AO2_SLOPE})}),
            f.group("AO 2 Range", {f.items(LineEdit, {
                o + K::IO21_AO2_IN_START,
                o + K::IO21_AO2_IN_SECOND,
                o + K::IO21_AO2_IN_THIRD,
                o + K::IO21_AO2_IN_END,
                o + K::IO21_AO2_OUT_START,
                o + K::IO21_AO2_OUT_SECOND,
                o + K::IO21_AO2_OUT_THIRD,
                o + K::IO21_AO2_OUT_END,
            })}),
        }},
        {module3, {
            f.group("DI", {f.items(BitRadio, {o + K::IO31_DI1_TYPE, o + K::IO31_DI2_TYPE, o + K::IO31_DI3_TYPE, o + K::IO31_DI4_TYPE})}),
            f.group("DI Pulse Const", {f.items(LineEdit, {o + K::IO31_DI_PULSE_CONST})}),
            f.group("RO", {f.items(ComboBox, {o + K::IO31_RO_TYPE, o + K::IO31_RO_OUTPUT}), f.items(LineEdit, {o + K::IO31_RO_WIDTH})}),
            f.group("AI", {f.items(ComboBox, {o + K::IO31_AI_TYPE})}),
        }},
        {moduleSwitch, {
            f.group("Module Type", {f.items(ComboBox, {o + K::IO11_SWITCH, o + K::IO31_SWITCH})}),
        }},
    };
    return page;
}

PageRecord netModulePage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Net Module");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x101A, 1}, {0x0102, 13}, {0x0200, 32}})};
    page.layout = {{mainSection, {
        {"DHCP Setting;1*1"},
        {"Network Setting;2*3"},
        {"Port Setting;1*2"},
        {"Module Info;1*1"},
        {"Reset;1*1"},
    }}};
    page.margins = f.equalMargins(5);
    page.sections = {{mainSection, {
        f.group("DHCP Setting", {f.items(Radio, {K::DHCP_FLAG})}),
        f.group("Network Setting", {f.items(IpEdit, {K::NET_IP, K::SUBNET_IP, K::GATE_IP, K::DNS1_IP, K::DNS2_IP})}),
        f.group("Port Setting", {f.items(LineEdit, {K::MODBUS_PORT, K::HTTP_PORT})}),
        f.group("Module Info", {f.items(LineEdit, {K::MODULE_DESCRIBE})}),
        f.group("Reset", {f.items(Button, {K::NET_RESTORE_DEFAULT})}),
    }}};
    return page;
}

PageRecord waveformPage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Waveform");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x8000, 16}})};
    page.layout = {{mainSection, {
        {"DI Triggering Waveform Capture;5*3"},
        {"Threshold Value;1*2"},
        {"Voltage Swell;1*2"},
        {"Voltage Sag;2*2"},
        {"Over-Current;1*2"},
        {"Waveform Sample Setting;1*1"},
    }}};
    page.margins = f.equalMargins(5);
    // The sample setting is stored second, as the meter lists it, though shown last.
    page.sections = {{mainSection, {
        f.group("DI Triggering Waveform Capture", {f.items(ComboBox, {
            K::WAVE_DI111_TRIGGER,
            K::WAVE_DI112_TRIGGER,
            K::WAVE_DI113_TRIGGER,
            K::WAVE_DI114_TRIGGER,
            K::WAVE_DI115_TRIGGER,
            K::WAVE_DI116_TRIGGER,
            K::WAVE_DI211_TRIGGER,
            K::WAVE_DI212_TRIGGER,
            K::WAVE_DI213_TRIGGER,
            K::WAVE_DI214_TRIGGER,
            K::WAVE_DI311_TRIGGER,
            K::WAVE_DI312_TRIGGER,
            K::WAVE_DI313_TRIGGER,
            K::WAVE_DI314_TRIGGER,
        })}),
        f.group("Waveform Sample Setting", {f.items(ComboBox, {K::WAVE_SAMPLE_TYPE})}),
        f.group("Threshold Value", {f.items(LineEdit, {K::RATED_VOLTAGE, K::RATED_CURRENT})}),
        f.group("Voltage Sag", {f.items(CheckBox, {K::V_SAG_TRIGGER}), f.items(LineEdit, {K::V_SAG_LEVEL_THRESHOLD, K::V_SAG_HCYCLE_THRESHOLD})}),
        f.group("Voltage Swell", {f.items(CheckBox, {K::V_SWELL_TRIGGER}), f.items(LineEdit, {K::V_SWELL_THRESHOLD})}),
        f.group("Over-Current", {f.items(CheckBox, {K::OVER_CURRENT_TRIGGER}), f.items(LineEdit, {K::OVER_CURRENT_THRESHOLD})}),
    }}};
    return page;
}

PageRecord daylightSavingTimePage(const PageItemFactory &f)
{
    const QString setting = QStringLiteral("Setting");
    const QString format1 = QStringLiteral("Format 1");
    const QString format2 = QStringLiteral("Format 2");

    PageRecord page;
    page.name = QStringLiteral("Daylight Saving Time");
    page.info = {PageKind::Setting, f.holdingBlocks({{0x7700, 24}})};
    page.layout = {
        {setting, {{"General;1*2"}}},
        {format1, {{"Start;1*2"}, {"End;1*2"}}},
        {format2, {{"Start;2*3"}, {"End;2*3"}}},
    };
    page.margins = f.equalMargins(5);
    page.sections = {
        {setting, {
            f.group("General", {f.items(Radio, {K::DST_ENABLE}), f.items(ComboBox, {K::DST_FORMAT})}),
        }},
        {format1, {
            f.group("Start", {f.items(DateTimeMonthDayHourMinute, {K::DST_1_START_TIME}), f.items(LineEdit, {K::DST_1_START_ADJUST})}),
            f.group("End", {f.items(DateTimeMonthDayHourMinute, {K::DST_1_END_TIEM}), f.items(LineEdit, {K::DST_1_END_ADJUST})}),
        }},
        {format2, {
            f.group("Start", {f.items(ComboBox, {K::DST_2_START_MONTH, K::DST_2_START_WEEKDAY, K::DST_2_START_WEEK}), f.items(TimeHourMinute, {K::DST_2_START_TIME}), f.items(LineEdit, {K::DST_2_START_ADJUST})}),
            f.group("End", {f.items(ComboBox, {K::DST_2_END_MONTH, K::DST_2_END_WEEKDAY, K::DST_2_END_WEEK}), f.items(TimeHourMinute, {K::DST_2_END_TIME}), f.items(LineEdit, {K::DST_2_END_ADJUST})}),
        }},
    };
    return page;
}

PageRecord deviceInformationPage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Device Information");
    page.info = {PageKind::Setting, f.holdingBlocks({{0xF000, 9}, {0xF009, 24}, {0xF040, 16}, {0xF050, 16}, {0xF090, 5}, {0xF1F0, 1}})};
    page.layout = {{mainSection, {
        {"Basic Information;3*3"},
        {"IO11 Information;1*3"},
        {"IO21 Information;1*3"},
        {"IO31 Information;1*3"},
        {"IO12 Information;1*3"},
        {"IO22 Information;1*3"},
        {"IO32 Information;1*3"},
    }}};
    page.margins = f.equalMargins(10);
    page.sections = {{mainSection, {
        f.group("Basic Information", {f.items(Label, {K::SERIAL_NUMBER, K::MODEL_NAME, K::CT2_SPEC, K::HARDWARE_VERSION, K::FIRMWARE_VERSION, K::RELEASE_DATE, K::BOOT_VERSION})}),
        f.group("IO11 Information", {f.items(Label, {K::IO11_MODEL, K::IO11_HARDWARE, K::IO11_SOFTWARE})}),
        f.group("IO21 Information", {f.items(Label, {K::IO21_MODEL, K::IO21_HARDWARE, K::IO21_SOFTWARE})}),
        f.group("IO31 Information", {f.items(Label, {K::IO31_MODEL, K::IO31_HARDWARE, K::IO31_SOFTWARE})}),
        f.group("IO12 Information", {f.items(Label, {K::IO12_MODEL, K::IO12_HARDWARE, K::IO12_SOFTWARE})}),
        f.group("IO22 Information", {f.items(Label, {K::IO22_MODEL, K::IO22_HARDWARE, K::IO22_SOFTWARE})}),
        f.group("IO32 Information", {f.items(Label, {K::IO32_MODEL, K::IO32_HARDWARE, K::IO32_SOFTWARE})}),
    }}};
    return page;
}

} // namespace

QVector<PageRecord> vantrelXSettingPages(const PageItemFactory &f)
{
    return {
        vantrelXGeneralPage(f),
        ioModulePage(f, 1),
        ioModulePage(f, 2),
        vantrelXAlarmPage(f),
        netModulePage(f),
        waveformPage(f),
        daylightSavingTimePage(f),
        vantrelXTouPage(f),
        deviceInformationPage(f),
    };
}
