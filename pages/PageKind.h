#pragma once

// Which template builds a page: the int a page's PageInfo holds.
namespace PageKind {
enum : int {
    Setting = 0,           // SettingTemplate
    SettingTable = 1,      // SettingTableTemplate
    SettingPara = 2,       // SettingParaTemplate
    SettingDataLog = 3,    // SettingDataLogTemplate
    ReadingDataLog = 4,    // ReadingDataLogTemplate
    ReadingEvent = 5,      // ReadingEventTemplate
    ReadingDual = 6,       // ReadingDualTemplate
    ReadingNumber = 7,     // ReadingNumberTemplate
    ReadingBarChart = 8,   // ReadingBarChartTemplate
    ReadingPolarChart = 9, // ReadingPolarChartTemplate
    ReadingTable = 10,     // ReadingTableTemplate
    Count = 11
};
} // namespace PageKind
