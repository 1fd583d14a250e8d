#include "models/ovridcev/OvriDCEVOrganizer.h"

#include "meter/MeterModel.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVPatcher.h"
#include "pages/PageItemFactory.h"

namespace {

using K = OvriDCEVModbusDefs;

// Item kinds used by this family's pages.
enum : int {
    Label = 0,
    Button = 2,
    CheckBox = 4,
    RadioGroup = 6,
    ComboBox = 8,
    RangedLineEdit = 10,
    IpEdit = 11,
    SpinBox = 12,
    DeviceClock = 13,
    TableCell = 18,
    Selection = 28,
};

// The keys of one data log's selection and setting registers. Logs 1 to 3
// share one read area; log 4 has its own.
struct DataLogKeys
{
    int setFirst, setLast, writeAll1, writeAll2;
    int reg, sec, interval, mode, startTime, endTime, clear;
    int maxRecord, usedRecord, recordSize, readStatus, firstTime, lastTime;
    int readLog, readNumber, readOffset, readAll, readWindow;
};

const DataLogKeys dataLogKeys[4] = {
    {K::LOG1_SET_1, K::LOG1_SET_114, K::LOG1_WRITE_ALL_1, K::LOG1_WRITE_ALL_2,
     K::LOG1_REG, K::LOG1_SEC, K::LOG1_INTERVAL, K::LOG1_MODE, K::LOG1_START_TIME, K::LOG1_END_TIME, K::LOG1_CLEAR,
     K::LOG1_MAX_RECORD, K::LOG1_USED_RECORD, K::LOG1_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG1_FIRST_TIME, K::LOG1_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW},
    {K::LOG2_SET_1, K::LOG2_SET_114, K::LOG2_WRITE_ALL_1, K::LOG2_WRITE_ALL_2,
     K::LOG2_REG, K::LOG2_SEC, K::LOG2_INTERVAL, K::LOG2_MODE, K::LOG2_START_TIME, K::LOG2_END_TIME, K::LOG2_CLEAR,
     K::LOG2_MAX_RECORD, K::LOG2_USED_RECORD, K::LOG2_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG2_FIRST_TIME, K::LOG2_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW},
    {K::LOG3_SET_1, K::LOG3_SET_114, K::LOG3_WRITE_ALL_1, K::LOG3_WRITE_ALL_2,
     K::LOG3_REG, K::LOG3_SEC, K::LOG3_INTERVAL, K::LOG3_MODE, K::LOG3_START_TIME, K::LOG3_END_TIME, K::LOG3_CLEAR,
     K::LOG3_MAX_RECORD, K::LOG3_USED_RECORD, K::LOG3_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG3_FIRST_TIME, K::LOG3_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW},
    {K::LOG4_SET_1, K::LOG4_SET_38, K::LOG4_WRITE_ALL_1, K::LOG4_WRITE_ALL_2,
     K::LOG4_REG, K::LOG4_SEC, K::LOG4_INTERVAL, K::LOG4_MODE, K::LOG4_START_TIME, K::LOG4_END_TIME, K::LOG4_CLEAR,
     K::LOG4_MAX_RECORD, K::LOG4_USED_RECORD, K::LOG4_RECORD_SIZE, K::LOG4_READ_STATUS, K::LOG4_FIRST_TIME, K::LOG4_LAST_TIME,
     K::LOG4_READ_LOG, K::LOG4_READ_NUMBER, K::LOG4_READ_OFFSET, K::LOG4_READ_ALL, K::LOG4_READ_WINDOW},
};

} // namespace

OvriDCEVOrganizer::OvriDCEVOrganizer(QObject *parent)
    : CommonOrganizer(parent)
{
}

OvriDCEVOrganizer::~OvriDCEVOrganizer() = default;

int OvriDCEVOrganizer::organize(const QString &firmwareVersion)
{
    return organizeWith<OvriDCEVPatcher>(MeterFamily::OvriDCEV, firmwareVersion,
                                         [this](const ItemPropertyMap &properties) { buildPages(properties); });
}

void OvriDCEVOrganizer::buildPages(const ItemPropertyMap &itemProperties)
{
    const PageItemFactory f(itemProperties);
    const QString setting = QStringLiteral("Setting");
    const QString reading = QStringLiteral("Reading");
    const QString main = QStringLiteral("Main");

    navigationList = {
        {setting, "General", {}},
        {setting, "Custom Read", {}},
        {setting, "Data Log", {"Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}},
        {setting, "Device Information", {}},
        {reading, "Real-Time Reading", {"Real-Time Metering", "Real-Time Energy"}},
        {reading, "Max/Min", {}},
        {reading, "Data Log", {"Data Log 1 Reading", "Data Log 2 Reading", "Data Log 3 Reading", "Data Log 4 Reading"}},
        {reading, "System Status", {}},
    };

    pageInfoMap = {
        {"General", {0, f.holdingBlocks({{0x1000, 38}})}},
        {"Custom Read", {2, f.holdingBlocks({{0x6B00, 41}})}},
        {"Data Log 1", {3, f.holdingBlocks({{0x1100, 119}, {0x11B2, 8}})}},
        {"Data Log 2", {3, f.holdingBlocks({{0x11C0, 119}, {0x1272, 8}})}},
        {"Data Log 3", {3, f.holdingBlocks({{0x1280, 119}, {0x1332, 8}})}},
        {"Data Log 4", {3, f.holdingBlocks({{0x1500, 119}, {0x15B2, 8}})}},
        {"Device Information", {0, f.holdingBlocks({{0xF000, 5}, {0xF040, 16}, {0xF050, 6}, {0xF060, 16}})}},
        {"Real-Time Metering", {7, f.holdingBlocks({{0x3000, 32}})}},
        {"Real-Time Energy", {7, f.holdingBlocks({{0x4000, 48}})}},
        {"Max/Min", {10, f.holdingBlocks({{0x4136, 64}, {0x4176, 64}, {0x41E5, 80}})}},
        {"Data Log 1 Reading", {4, f.holdingBlocks({{0x6100, 12}, {0x6000, 4}, {0x6004, 123}})}},
        {"Data Log 2 Reading", {4, f.holdingBlocks({{0x6200, 12}, {0x6000, 4}, {0x6004, 123}})}},
        {"Data Log 3 Reading", {4, f.holdingBlocks({{0x6300, 12}, {0x6000, 4}, {0x6004, 123}})}},
        {"Data Log 4 Reading", {4, f.holdingBlocks({{0x6500, 12}, {0x6400, 4}, {0x6404, 123}})}},
        {"System Status", {7, f.holdingBlocks({{0x103F, 7}, {0x101F, 7}})}},
    };

    initialPageList = {"Device Information", "General", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"};

    settingGroupLayoutMap = {
        {"General", {{main, {
            {"Security;1*1", "DHCP Enable;1*1"},
            {"Network Setting;2*3"},
            {"Modbus Enable;1*2", "Modbus Slave Address;1*1"},
            {"Modbus RTU Setting;1*2", "Modbus TCP Setting;1*1"},
            {"PT/CT Ratios;2*2", "Energy Pulse;2*1"},
            {"Demand;2*2"},
            {"Reading;1*2", "Display;1*1"},
        }}}},
        {"Device Information", {{main, {
            {"Basic Information;3*3"},
        }}}},
    };

    settingMarginsMap = {
        {"General", f.equalMargins(5)},
        {"Device Information", f.equalMargins(10)},
    };

    settingItemMap = {
        {"General", {{main, {
            f.group("Security", {f.items(RangedLineEdit, {K::PASSWORD})}),
            f.group("DHCP Enable", {f.items(CheckBox, {K::DHCP_FLAG})}),
            f.group("Network Setting", {f.items(IpEdit, {K::NET_IP, K::SUBNET_IP, K::GATE_IP, K::DNS1_IP, K::DNS2_IP})}),
            f.group("Modbus Enable", {f.items(CheckBox, {K::RTU_ENABLE, K::TCP_ENABLE})}),
            f.group("Modbus Slave Address", {f.items(SpinBox, {K::MODBUS_ADDRESS})}),
            f.group("Modbus RTU Setting", {f.items(ComboBox, {K::RTU_BAUD, K::RTU_PARITY})}),
            f.group("Modbus TCP Setting", {f.items(RangedLineEdit, {K::TCP_PORT})}),
            f.group("PT/CT Ratios", {f.items(RangedLineEdit, {K::PT1, K::PT2, K::CT1, K::CT2})}),
            f.group("Energy Pulse", {f.items(ComboBox, {K::PULSE_PARA}), f.items(RangedLineEdit, {K::PULSE_COUNT})}),
            f.group("Demand", {f.items(ComboBox, {K::DEMAND_TYPE}), f.items(SpinBox, {K::DEMAND_WINDOW, K::DEMAND_INTERVAL})}),
            f.group("Reading", {f.items(ComboBox, {K::ENERGY_READING}), f.items(RadioGroup, {K::REALTIME_READING})}),
            f.group("Display", {f.items(SpinBox, {K::BACKLIGHT_TIME})}),
        }}}},
        {"Device Information", {{main, {
            f.group("Basic Information", {f.items(Label, {K::SERIAL_NUMBER, K::HARDWARE_VERSION, K::FIRMWARE_VERSION, K::RELEASE_DATE, K::FUNCTION_TYPE, K::VOLT_IN_TYPE, K::CURRENT_IN_TYPE, K::POWER_SUPPLY_TYPE, K::MAC_ADDRESS})}),
        }}}},
    };

    // The selectable parameters. Each class is a run of consecutive keys whose
    // registers follow one another on the meter; every page gets its own copy.
    auto fullCatalogue = [&f]() {
        return QVector<ParaCatalogueClass>{
            {"Real-Time Metering (float)", f.catalogueRun(K::U_200MS, K::DMD_P_SUM_200MS, 0x3000, 2)},
            {"Real-Time Metering (int)", f.catalogueRun(K::U_INT_200MS, K::DMD_P_SUM_INT_200MS, 0x3200, 1)},
            {"Energy", f.catalogueRun(K::E1_IMP_1S, K::C_SUM_TOTAL_1S, 0x4000, 2)},
        };
    };
    const QVector<ParaCatalogueClass> dataLog4Catalogue{
        {"Real-Time Metering (float)", f.catalogueRun(K::U_200MS, K::RF_I2_200MS, 0x3000, 2)},
    };

    paraSelectMap = {
        {"Custom Read", {40, fullCatalogue(), {
            f.group("Read Sequence", {f.items(Selection, {K::CUSTOM_SET_BYTE}), f.run(Selection, K::CUSTOM_SET_1, K::CUSTOM_SET_40), f.items(Selection, {K::CUSTOM_WRITE_ALL})}),
        }}},
    };

    // Every data log page has the same shape, with its own keys.
    auto dataLogSelect = [&f](int log, int maxSpace, const QVector<ParaCatalogueClass> &catalogue) {
        const DataLogKeys &k = dataLogKeys[log - 1];
        return ParaSelectDefinition{maxSpace, catalogue, {
            f.group("Read Sequence", {f.run(Selection, k.setFirst, k.setLast), f.items(Selection, {k.writeAll1, k.writeAll2})}),
            f.group("Basic Setting", {f.items(Selection, {k.reg, k.sec})}),
            f.group("Record Setting", {f.items(Selection, {k.interval, k.mode, k.startTime, k.endTime})}),
            f.group(QStringLiteral("Clear Data Log %1").arg(log), {f.items(Button, {k.clear})}),
        }};
    };

    dataLogSelectMap = {
        {"Data Log 1", dataLogSelect(1, 114, fullCatalogue())},
        {"Data Log 2", dataLogSelect(2, 114, fullCatalogue())},
        {"Data Log 3", dataLogSelect(3, 114, fullCatalogue())},
        {"Data Log 4", dataLogSelect(4, 38, dataLog4Catalogue)},
    };

    auto dataLogRead = [&f](int log) {
        const DataLogKeys &k = dataLogKeys[log - 1];
        return QVector<ItemGroup>{
            f.group(QStringLiteral("Data Log %1 Status").arg(log), {f.items(Label, {k.maxRecord, k.usedRecord, k.recordSize, k.readStatus, k.firstTime, k.lastTime})}),
            f.group("Read Setting", {f.items(Selection, {k.readLog, k.readNumber, k.readOffset, k.readAll})}),
            f.group("Read Area", {f.items(Selection, {k.readWindow})}),
        };
    };

    dataLogReadMap = {
        {"Data Log 1 Reading", dataLogRead(1)},
        {"Data Log 2 Reading", dataLogRead(2)},
        {"Data Log 3 Reading", dataLogRead(3)},
        {"Data Log 4 Reading", dataLogRead(4)},
    };

    readingGroupLayoutMap = {
        {"Real-Time Metering", {{main, {{"Basic;4*3"}, {"Demand;2*3"}, {"Button;1*1"}}}}},
        {"Real-Time Energy", {{main, {{"Energy;3*4"}, {"Charge;3*4"}, {"Button;1*1"}}}}},
        {"System Status", {{main, {{"Device Clock;3*2"}, {"Device Run-Time;1*1"}}}}},
    };

    readingMarginsMap = {
        {"Real-Time Metering", f.equalMargins(10)},
        {"Real-Time Energy", f.equalMargins(10)},
        {"System Status", f.equalMargins(10)},
    };

    readingItemMap = {
        {"Real-Time Metering", {{main, {
            f.group("Basic", {f.items(Label, {K::U_200MS, K::I1_200MS, K::I2_200MS, K::I_SUM_200MS, K::P1_200MS, K::P2_200MS, K::P_SUM_200MS, K::RF_U_200MS, K::RF_I1_200MS, K::RF_I2_200MS})}),
            f.group("Demand", {f.items(Label, {K::DMD_I1_200MS, K::DMD_I2_200MS, K::DMD_I_SUM_200MS, K::DMD_P1_200MS, K::DMD_P2_200MS, K::DMD_P_SUM_200MS})}),
            f.group("Button", {f.items(Button, {K::DEMAND_CLEAR})}),
        }}}},
        {"Real-Time Energy", {{main, {
            f.group("Energy", {f.items(Label, {K::E1_IMP_1S, K::E1_EXP_1S, K::E1_NET_1S, K::E1_TOTAL_1S, K::E2_IMP_1S, K::E2_EXP_1S, K::E2_NET_1S, K::E2_TOTAL_1S, K::E_SUM_IMP_1S, K::E_SUM_EXP_1S, K::E_SUM_NET_1S, K::E_SUM_TOTAL_1S})}),
            f.group("Charge", {f.items(Label, {K::C1_IMP_1S, K::C1_EXP_1S, K::C1_NET_1S, K::C1_TOTAL_1S, K::C2_IMP_1S, K::C2_EXP_1S, K::C2_NET_1S, K::C2_TOTAL_1S, K::C_SUM_IMP_1S, K::C_SUM_EXP_1S, K::C_SUM_NET_1S, K::C_SUM_TOTAL_1S})}),
            f.group("Button", {f.items(Button, {K::ENERGY_CLEAR})}),
        }}}},
        {"System Status", {{main, {
            // The clock editor shows the meter's time, so it takes the
            // properties of the register shown beside it.
            f.group("Device Clock", {f.items(Label, {K::METER_TIME}), {f.itemWithPropertiesOf(K::METER_WRITE_TIME, DeviceClock, K::METER_TIME)}}),
            f.group("Device Run-Time", {f.items(Label, {K::DEVICE_RUNTIME})}),
        }}}},
    };

    readingTableMap = {
        {"Max/Min", {{"Main", {"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}, {
            f.group("Volts", {f.items(TableCell, {K::U_MAX_VALUE, K::U_MAX_TIME, K::U_MIN_VALUE, K::U_MIN_TIME})}),
            f.group("I 1", {f.items(TableCell, {K::I1_MAX_VALUE, K::I1_MAX_TIME, K::I1_MIN_VALUE, K::I1_MIN_TIME})}),
            f.group("I 2", {f.items(TableCell, {K::I2_MAX_VALUE, K::I2_MAX_TIME, K::I2_MIN_VALUE, K::I2_MIN_TIME})}),
            f.group("I Sum", {f.items(TableCell, {K::I_SUM_MAX_VALUE, K::I_SUM_MAX_TIME, K::I_SUM_MIN_VALUE, K::I_SUM_MIN_TIME})}),
            f.group("P 1", {f.items(TableCell, {K::P1_MAX_VALUE, K::P1_MAX_TIME, K::P1_MIN_VALUE, K::P1_MIN_TIME})}),
            f.group("P 2", {f.items(TableCell, {K::P2_MAX_VALUE, K::P2_MAX_TIME, K::P2_MIN_VALUE, K::P2_MIN_TIME})}),
            f.group("P Sum", {f.items(TableCell, {K::P_SUM_MAX_VALUE, K::P_SUM_MAX_TIME, K::P_SUM_MIN_VALUE, K::P_SUM_MIN_TIME})}),
            f.group("Ripple Factor U", {f.items(TableCell, {K::RF_U_MAX_VALUE, K::RF_U_MAX_TIME, K::RF_U_MIN_VALUE, K::RF_U_MIN_TIME})}),
            f.group("Ripple Factor I 1", {f.items(TableCell, {K::RF_I1_MAX_VALUE, K::RF_I1_MAX_TIME, K::RF_I1_MIN_VALUE, K::RF_I1_MIN_TIME})}),
            f.group("Ripple Factor I 2", {f.items(TableCell, {K::RF_I2_MAX_VALUE, K::RF_I2_MAX_TIME, K::RF_I2_MIN_VALUE, K::RF_I2_MIN_TIME})}),
            f.group("I 1 (Demand)", {f.items(TableCell, {K::DMD_I1_MAX_VALUE, K::DMD_I1_MAX_TIME})}),
            f.group("I 2 (Demand)", {f.items(TableCell, {K::DMD_I2_MAX_VALUE, K::DMD_I2_MAX_TIME})}),
            f.group("I Sum (Demand)", {f.items(TableCell, {K::DMD_I_SUM_MAX_VALUE, K::DMD_I_SUM_MAX_TIME})}),
            f.group("P 1 (Demand)", {f.items(TableCell, {K::DMD_P1_MAX_VALUE, K::DMD_P1_MAX_TIME})}),
            f.group("P 2 (Demand)", {f.items(TableCell, {K::DMD_P2_MAX_VALUE, K::DMD_P2_MAX_TIME})}),
            f.group("P Sum (Demand)", {f.items(TableCell, {K::DMD_P_SUM_MAX_VALUE, K::DMD_P_SUM_MAX_TIME})}),
            f.group("Button", {f.items(Button, {K::MAXMIN_CLEAR})}),
        }}}},
    };
}
