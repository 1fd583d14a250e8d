#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3ReadingPagesInternal.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

// The pages that read the meter's logs record by record. The templates and the
// meter window take the groups by position (status, pointer, window, record
// fields, buttons), so the order of groups and items is part of the model.
namespace {

using K = VantrelXV3ModbusDefs;
using namespace ItemKind;

// The record fields follow one another in the register enumeration as they do in
// the record window, record after record, so a run of ids is the read sequence.
static_assert(K::EVENT_10_HCYCLE - K::EVENT_1_TIME + 1 == 10 * 5, "ten event records of five fields");
static_assert(K::EVENT_2_TIME - K::EVENT_1_TIME == 5, "event records of five fields");
static_assert(K::DUAL_5_GEN_3 - K::DUAL_1_TIME + 1 == 5 * 9, "five dual-source records of nine fields");
static_assert(K::DUAL_2_TIME - K::DUAL_1_TIME == 9, "dual-source records of nine fields");
// The meter window takes the two highest keys of a data-log or event page as its
// pointer and window registers.
static_assert(K::LOG123_READ_WINDOW == K::LOG123_READ_ALL + 1 && K::LOG4_READ_WINDOW == K::LOG4_READ_ALL + 1
                  && K::EVENT_READ_WINDOW == K::EVENT_READ_ALL + 1,
              "each pointer key directly precedes its window key");

// One data log's status registers and the pointer and window it is read through;
// logs 1 to 3 share one read area, log 4 has its own.
struct DataLogReadKeys
{
    int maxRecord, usedRecord, recordSize, readStatus, firstTime, lastTime;
    int readLog, readNumber, readOffset, readAll, readWindow;
    int statusBlock, readBlock;
};

const DataLogReadKeys dataLogReadKeys[4] = {
    {K::LOG1_MAX_RECORD, K::LOG1_USED_RECORD, K::LOG1_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG1_FIRST_TIME, K::LOG1_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW, 0x6100, 0x6000},
    {K::LOG2_MAX_RECORD, K::LOG2_USED_RECORD, K::LOG2_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG2_FIRST_TIME, K::LOG2_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW, 0x6200, 0x6000},
    {K::LOG3_MAX_RECORD, K::LOG3_USED_RECORD, K::LOG3_RECORD_SIZE, K::LOG123_READ_STATUS, K::LOG3_FIRST_TIME, K::LOG3_LAST_TIME,
     K::LOG123_READ_LOG, K::LOG123_READ_NUMBER, K::LOG123_READ_OFFSET, K::LOG123_READ_ALL, K::LOG123_READ_WINDOW, 0x6300, 0x6000},
    {K::LOG4_MAX_RECORD, K::LOG4_USED_RECORD, K::LOG4_RECORD_SIZE, K::LOG4_READ_STATUS, K::LOG4_FIRST_TIME, K::LOG4_LAST_TIME,
     K::LOG4_READ_LOG, K::LOG4_READ_NUMBER, K::LOG4_READ_OFFSET, K::LOG4_READ_ALL, K::LOG4_READ_WINDOW, 0x6500, 0x6400},
};

PageRecord dataLogReading(const PageItemFactory &f, int log)
{
    const DataLogReadKeys &k = dataLogReadKeys[log - 1];
    PageRecord p;
    p.name = QStringLiteral("Data Log %1 Reading").arg(log);
    p.info = {PageKind::ReadingDataLog, f.holdingBlocks({{k.statusBlock, 12}, {k.readBlock, 4}, {k.readBlock + 4, 123}})};
    p.logGroups = {
        // The meter window reads the log number from this name (index 9).
        f.group(QStringLiteral("Data Log %1 Status").arg(log), {f.items(Label, {
            k.maxRecord,
            k.usedRecord,
            k.recordSize,
            k.readStatus,
            k.firstTime,
            k.lastTime,
        })}),
        f.group("Read Setting", {f.items(NoWidget, {k.readLog, k.readNumber, k.readOffset, k.readAll})}),
        f.group("Read Area", {f.items(NoWidget, {k.readWindow})}),
    };
    return p;
}

PageRecord eventLog(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Event Log");
    p.info = {PageKind::ReadingEvent, f.holdingBlocks({{0x8CFD, 83}})};
    p.table.headers = QStringList{"No.", "Time Stamp", "Reason", "Rating (V)", "Threshold (%)", "Half-cycle"};
    p.table.rows = {
        f.group("Event Log Status", {f.items(Label, {K::EVENT_LATEST_NUMBER})}),
        f.group("Read Setting", {f.items(NoWidget, {K::EVENT_READ_START_NUMBER, K::EVENT_READ_NUMBER, K::EVENT_READ_ALL})}),
        f.group("Read Area", {f.items(NoWidget, {K::EVENT_READ_WINDOW})}),
        // Time, reason, rating, threshold and half-cycles of records 1 to 10.
        f.group("Read Sequence", {f.run(TableCell, K::EVENT_1_TIME, K::EVENT_10_HCYCLE)}),
        f.group("Button", {f.items(Button, {K::EVENT_CLEAR})}),
    };
    return p;
}

PageRecord dualSource(const PageItemFactory &f)
{
    PageRecord p;
    p.name = QStringLiteral("Dual Source");
    p.info = {PageKind::ReadingDual, f.holdingBlocks({{0x4930, 12}, {0x6D00, 88}})};
    p.table.headers = QStringList{
        "No.",
        "Time Stamp",
        "Switching Mode",
        "Metering Direction",
        "Energy 1 (To Grid)",
        "Energy 1 (To Generator)",
        "Energy 2 (To Grid)",
        "Energy 2 (To Generator)",
        "Energy 3 (To Grid)",
        "Energy 3 (To Generator)",
    };
    p.table.rows = {
        f.group("Dual Source Reading", {f.items(Label, {
            K::GRID_ENERGY1,
            K::GEN_ENERGY1,
            K::GRID_ENERGY2,
            K::GEN_ENERGY2,
            K::GRID_ENERGY3,
            K::GEN_ENERGY3,
        }), f.items(Button, {K::DUAL_ENERGY_CLEAR})}),
        f.group("Log Status", {f.items(Label, {K::DUAL_LOG_NUMBER}), f.items(Button, {K::DUAL_LOG_CLEAR})}),
        f.group("Read Operation", {f.items(NoWidget, {K::DUAL_READ_NUMBER})}),
        f.group("Read Area", {f.items(NoWidget, {K::DUAL_READ_ALL})}),
        // Time, switching mode, direction and six energies of records 1 to 5.
        f.group("Read Sequence", {f.run(TableCell, K::DUAL_1_TIME, K::DUAL_5_GEN_3)}),
    };
    return p;
}

} // namespace

QVector<PageRecord> vantrelXLogReadingPages(const PageItemFactory &f)
{
    return {
        dataLogReading(f, 1),
        dataLogReading(f, 2),
        dataLogReading(f, 3),
        dataLogReading(f, 4),
        eventLog(f),
        dualSource(f),
    };
}
