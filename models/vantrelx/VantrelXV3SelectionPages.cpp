#include "models/vantrelx/VantrelXV3SelectionPages.h"

#include "meter/RegisterMapLoader.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3ParameterClasses.h"
#include "models/vantrelx/VantrelXV3RegisterMap.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = VantrelXV3ModbusDefs;

RegisterMap effectiveRegisterMap(const QString &firmwareVersion)
{
    RegisterMap map;
    QMap<int, QVariant> values;
    RegisterMapLoader::load(vantrelXV3RegisterMap(), vantrelXV3RegisterPatches(), firmwareVersion, map, values);
    return map;
}

// The registers of one data log's settings block and timing block.
struct DataLogKeys
{
    int reg, sec, interval, setFirst, setLast, mode, startTime, endTime, clear, writeAll1, writeAll2;
};

const DataLogKeys dataLogKeys[] = {
    {K::LOG1_REG, K::LOG1_SEC, K::LOG1_INTERVAL, K::LOG1_SET_1, K::LOG1_SET_114, K::LOG1_MODE, K::LOG1_START_TIME, K::LOG1_END_TIME, K::LOG1_CLEAR, K::LOG1_WRITE_ALL_1, K::LOG1_WRITE_ALL_2},
    {K::LOG2_REG, K::LOG2_SEC, K::LOG2_INTERVAL, K::LOG2_SET_1, K::LOG2_SET_114, K::LOG2_MODE, K::LOG2_START_TIME, K::LOG2_END_TIME, K::LOG2_CLEAR, K::LOG2_WRITE_ALL_1, K::LOG2_WRITE_ALL_2},
    {K::LOG3_REG, K::LOG3_SEC, K::LOG3_INTERVAL, K::LOG3_SET_1, K::LOG3_SET_114, K::LOG3_MODE, K::LOG3_START_TIME, K::LOG3_END_TIME, K::LOG3_CLEAR, K::LOG3_WRITE_ALL_1, K::LOG3_WRITE_ALL_2},
    {K::LOG4_REG, K::LOG4_SEC, K::LOG4_INTERVAL, K::LOG4_SET_1, K::LOG4_SET_38, K::LOG4_MODE, K::LOG4_START_TIME, K::LOG4_END_TIME, K::LOG4_CLEAR, K::LOG4_WRITE_ALL_1, K::LOG4_WRITE_ALL_2},
};

// The size word, the 32 slots and the whole block, which is what one update writes.
PageRecord customReadPage(const PageItemFactory &f, const QVector<ParaCatalogueClass> &catalogue)
{
    using namespace ItemKind;
    PageRecord page;
    page.name = QStringLiteral("Custom Read");
    page.info = {PageKind::SettingPara, f.holdingBlocks({{0x6B00, 33}})};
    page.selection = {32, catalogue, {
        f.group("Read Sequence", {f.items(NoWidget, {K::CUSTOM_SET_BYTE}), f.run(NoWidget, K::CUSTOM_SET_1, K::CUSTOM_SET_32), f.items(NoWidget, {K::CUSTOM_WRITE_ALL})}),
    }};
    return page;
}

// Every data log page has the same shape with its own keys; the page's widgets
// take the groups by position, so their order is fixed.
PageRecord dataLogPage(const PageItemFactory &f, int log, const QVector<ParaCatalogueClass> &catalogue)
{
    using namespace ItemKind;
    static const int settingsBlock[] = {0x1100, 0x11C0, 0x1280, 0x1500};
    static const int timingBlock[] = {0x11B2, 0x1272, 0x1332, 0x15B2};
    const DataLogKeys &k = dataLogKeys[log - 1];
    PageRecord page;
    page.name = QStringLiteral("Data Log %1").arg(log);
    page.info = {PageKind::SettingDataLog, f.holdingBlocks({{settingsBlock[log - 1], 119}, {timingBlock[log - 1], 8}})};
    page.selection = {k.setLast - k.setFirst + 1, catalogue, {
        f.group("Read Sequence", {f.run(NoWidget, k.setFirst, k.setLast), f.items(NoWidget, {k.writeAll1, k.writeAll2})}),
        f.group("Basic Setting", {f.items(NoWidget, {k.reg, k.sec})}),
        f.group("Record Setting", {f.items(NoWidget, {k.interval, k.mode, k.startTime, k.endTime})}),
        f.group(QStringLiteral("Clear Data Log %1").arg(log), {f.items(Button, {k.clear})}),
    }};
    return page;
}

// The built-in pages, their catalogues built on the catalogue's register map.
QVector<PageRecord> builtInPages(const PageItemFactory &f, const ParameterCatalogue &catalogue)
{
    return {
        customReadPage(f, catalogue.customRead()),
        dataLogPage(f, 1, catalogue.dataLog()),
        dataLogPage(f, 2, catalogue.dataLog()),
        dataLogPage(f, 3, catalogue.dataLog()),
        dataLogPage(f, 4, catalogue.dataLog4()),
    };
}

} // namespace

QVector<PageRecord> vantrelXSelectionPages(const PageItemFactory &f, const QString &firmwareVersion)
{
    const RegisterMap map = effectiveRegisterMap(firmwareVersion);
    return builtInPages(f, ParameterCatalogue(ParameterCatalogue::VantrelX, f.properties(), map));
}

QVector<PageRecord> vantrelXSelectionPagesWith(const PageItemFactory &f, const ParameterCatalogue &catalogue)
{
    return builtInPages(f, catalogue);
}

QVector<PageRecord> vantrelXSelectionPages615(const PageItemFactory &f)
{
    const RegisterMap map = effectiveRegisterMap(QStringLiteral("6.15"));
    const ParameterCatalogue catalogue(ParameterCatalogue::VantrelX, f.properties(), map);
    QVector<PageRecord> pages = builtInPages(f, catalogue);
    catalogue.use615Catalogues(pages);
    return pages;
}
