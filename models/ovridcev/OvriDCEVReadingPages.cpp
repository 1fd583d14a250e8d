#include "models/ovridcev/OvriDCEVPages.h"

#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = OvriDCEVModbusDefs;

const QString mainSection = QStringLiteral("Main");

PageRecord realTimeMetering(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Real-Time Metering");
    page.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x3000, 32}})};
    page.layout = {{mainSection, {{"Basic;4*3"}, {"Demand;2*3"}, {"Button;1*1"}}}};
    page.margins = f.equalMargins(10);
    page.sections = {{mainSection, {
        f.group("Basic", {f.items(ItemKind::Label, {
            K::U_200MS,
            K::I1_200MS,
            K::I2_200MS,
            K::I_SUM_200MS,
            K::P1_200MS,
            K::P2_200MS,
            K::P_SUM_200MS,
            K::RF_U_200MS,
            K::RF_I1_200MS,
            K::RF_I2_200MS,
        })}),
        f.group("Demand", {f.items(ItemKind::Label, {K::DMD_I1_200MS, K::DMD_I2_200MS, K::DMD_I_SUM_200MS, K::DMD_P1_200MS, K::DMD_P2_200MS, K::DMD_P_SUM_200MS})}),
        f.group("Button", {f.items(ItemKind::Button, {K::DEMAND_CLEAR})}),
    }}};
    return page;
}

PageRecord realTimeEnergy(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Real-Time Energy");
    page.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x4000, 48}})};
    page.layout = {{mainSection, {{"Energy;3*4"}, {"Charge;3*4"}, {"Button;1*1"}}}};
    page.margins = f.equalMargins(10);
    page.sections = {{mainSection, {
        f.group("Energy", {f.items(ItemKind::Label, {
            K::E1_IMP_1S,
            K::E1_EXP_1S,
            K::E1_NET_1S,
            K::E1_TOTAL_1S,
            K::E2_IMP_1S,
            K::E2_EXP_1S,
            K::E2_NET_1S,
            K::E2_TOTAL_1S,
            K::E_SUM_IMP_1S,
            K::E_SUM_EXP_1S,
            K::E_SUM_NET_1S,
            K::E_SUM_TOTAL_1S,
        })}),
        f.group("Charge", {f.items(ItemKind::Label, {
            K::C1_IMP_1S,
            K::C1_EXP_1S,
            K::C1_NET_1S,
            K::C1_TOTAL_1S,
            K::C2_IMP_1S,
            K::C2_EXP_1S,
            K::C2_NET_1S,
            K::C2_TOTAL_1S,
            K::C_SUM_IMP_1S,
            K::C_SUM_EXP_1S,
            K::C_SUM_NET_1S,
            K::C_SUM_TOTAL_1S,
        })}),
        f.group("Button", {f.items(ItemKind::Button, {K::ENERGY_CLEAR})}),
    }}};
    return page;
}

PageRecord maxMin(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Max/Min");
    page.info = {PageKind::ReadingTable, f.holdingBlocks({{0x4136, 64}, {0x4176, 64}, {0x41E5, 80}})};
    page.readingTables = {{"Main", {"Channel", "Maximum", "Time Stamp", "Minimum", "Time Stamp"}, {
        f.group("Volts", {f.items(ItemKind::TableCell, {K::U_MAX_VALUE, K::U_MAX_TIME, K::U_MIN_VALUE, K::U_MIN_TIME})}),
        f.group("I 1", {f.items(ItemKind::TableCell, {K::I1_MAX_VALUE, K::I1_MAX_TIME, K::I1_MIN_VALUE, K::I1_MIN_TIME})}),
        f.group("I 2", {f.items(ItemKind::TableCell, {K::I2_MAX_VALUE, K::I2_MAX_TIME, K::I2_MIN_VALUE, K::I2_MIN_TIME})}),
        f.group("I Sum", {f.items(ItemKind::TableCell, {K::I_SUM_MAX_VALUE, K::I_SUM_MAX_TIME, K::I_SUM_MIN_VALUE, K::I_SUM_MIN_TIME})}),
        f.group("P 1", {f.items(ItemKind::TableCell, {K::P1_MAX_VALUE, K::P1_MAX_TIME, K::P1_MIN_VALUE, K::P1_MIN_TIME})}),
        f.group("P 2", {f.items(ItemKind::TableCell, {K::P2_MAX_VALUE, K::P2_MAX_TIME, K::P2_MIN_VALUE, K::P2_MIN_TIME})}),
        f.group("P Sum", {f.items(ItemKind::TableCell, {K::P_SUM_MAX_VALUE, K::P_SUM_MAX_TIME, K::P_SUM_MIN_VALUE, K::P_SUM_MIN_TIME})}),
        f.group("Ripple Factor U", {f.items(ItemKind::TableCell, {K::RF_U_MAX_VALUE, K::RF_U_MAX_TIME, K::RF_U_MIN_VALUE, K::RF_U_MIN_TIME})}),
        f.group("Ripple Factor I 1", {f.items(ItemKind::TableCell, {K::RF_I1_MAX_VALUE, K::RF_I1_MAX_TIME, K::RF_I1_MIN_VALUE, K::RF_I1_MIN_TIME})}),
        f.group("Ripple Factor I 2", {f.items(ItemKind::TableCell, {K::RF_I2_MAX_VALUE, K::RF_I2_MAX_TIME, K::RF_I2_MIN_VALUE, K::RF_I2_MIN_TIME})}),
        f.group("I 1 (Demand)", {f.items(ItemKind::TableCell, {K::DMD_I1_MAX_VALUE, K::DMD_I1_MAX_TIME})}),
        f.group("I 2 (Demand)", {f.items(ItemKind::TableCell, {K::DMD_I2_MAX_VALUE, K::DMD_I2_MAX_TIME})}),
        f.group("I Sum (Demand)", {f.items(ItemKind::TableCell, {K::DMD_I_SUM_MAX_VALUE, K::DMD_I_SUM_MAX_TIME})}),
        f.group("P 1 (Demand)", {f.items(ItemKind::TableCell, {K::DMD_P1_MAX_VALUE, K::DMD_P1_MAX_TIME})}),
        f.group("P 2 (Demand)", {f.items(ItemKind::TableCell, {K::DMD_P2_MAX_VALUE, K::DMD_P2_MAX_TIME})}),
        f.group("P Sum (Demand)", {f.items(ItemKind::TableCell, {K::DMD_P_SUM_MAX_VALUE, K::DMD_P_SUM_MAX_TIME})}),
        f.group("Button", {f.items(ItemKind::Button, {K::MAXMIN_CLEAR})}),
    }}};
    return page;
}

PageRecord systemStatus(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("System Status");
    page.info = {PageKind::ReadingNumber, f.holdingBlocks({{0x103F, 7}, {0x101F, 7}})};
    page.layout = {{mainSection, {{"Device Clock;3*2"}, {"Device Run-Time;1*1"}}}};
    page.margins = f.equalMargins(10);
    page.sections = {{mainSection, {
        // The clock editor shows the meter's time, so it takes the
        // properties of the register shown beside it.
        f.group("Device Clock", {f.items(ItemKind::Label, {K::METER_TIME}), {f.itemWithPropertiesOf(K::METER_WRITE_TIME, ItemKind::Clock, K::METER_TIME)}}),
        f.group("Device Run-Time", {f.items(ItemKind::Label, {K::DEVICE_RUNTIME})}),
    }}};
    return page;
}

// The status and read registers of one data log. Logs 1 to 3 share one read
// interface; log 4 has its own.
struct DataLogReadKeys
{
    int maxRecord, usedRecord, recordSize, readStatus, firstTime, lastTime;
    int readLog, readNumber, readOffset, readAll, readWindow;
};

const DataLogReadKeys dataLogReadKeys[4] = {
    {K::LOG1_MAX_RECORD, K::LOG1_USED_RECORD, K::LOG1_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG1_FIRST_TIME, K::LOG1_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW},
    {K::LOG2_MAX_RECORD, K::LOG2_USED_RECORD, K::LOG2_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG2_FIRST_TIME, K::LOG2_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW},
    {K::LOG3_MAX_RECORD, K::LOG3_USED_RECORD, K::LOG3_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG3_FIRST_TIME, K::LOG3_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW},
    {K::LOG4_MAX_RECORD, K::LOG4_USED_RECORD, K::LOG4_RECORD_SIZE, K::LOG4_READ_STATUS, K::LOG4_FIRST_TIME, K::LOG4_LAST_TIME,
     K::LOG4_READ_LOG, K::LOG4_READ_NUMBER, K::LOG4_READ_OFFSET, K::LOG4_READ_ALL, K::LOG4_READ_WINDOW},
};

// The status block of logs 1 to 3 and the shared read interface; log 4 has
// both blocks of its own.
const QVector<PageReadInfo> dataLogReadBlocks[4] = {
    PageItemFactory::holdingBlocks({{0x6100, 12}, {0x6000, 4}, {0x6004, 123}}),
    PageItemFactory::holdingBlocks({{0x6200, 12}, {0x6000, 4}, {0x6004, 123}}),
    PageItemFactory::holdingBlocks({{0x6300, 12}, {0x6000, 4}, {0x6004, 123}}),
    PageItemFactory::holdingBlocks({{0x6500, 12}, {0x6400, 4}, {0x6404, 123}}),
};

// Every data-log reading page has the same shape, with its own keys. The
// meter window finds the log number at character 9 of the status group's
// name, and writes its record request to the page's two highest ids: the
// last read setting (the pointer) and the read area (the window).
PageRecord dataLogReading(int log, const PageItemFactory &f)
{
    const DataLogReadKeys &k = dataLogReadKeys[log - 1];
    PageRecord page;
    page.name = QStringLiteral("Data Log %1 Reading").arg(log);
    page.info = {PageKind::ReadingDataLog, dataLogReadBlocks[log - 1]};
    page.logGroups = {
        f.group(QStringLiteral("Data Log %1 Status").arg(log), {f.items(ItemKind::Label, {k.maxRecord, k.usedRecord, k.recordSize, k.readStatus, k.firstTime, k.lastTime})}),
        f.group("Read Setting", {f.items(ItemKind::NoWidget, {k.readLog, k.readNumber, k.readOffset, k.readAll})}),
        f.group("Read Area", {f.items(ItemKind::NoWidget, {k.readWindow})}),
    };
    return page;
}

} // namespace

QVector<PageRecord> ovriDCEVReadingPages(const PageItemFactory &f)
{
    return {
        realTimeMetering(f),
        realTimeEnergy(f),
        maxMin(f),
        systemStatus(f),
        dataLogReading(1, f),
        dataLogReading(2, f),
        dataLogReading(3, f),
        dataLogReading(4, f),
    };
}
