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

// Reading pages are re-read at the meter's scan rate; setting pages are read once, when
// they are built, so that what the user types into them stays.
inline bool isReading(int kind) { return kind >= ReadingDataLog && kind <= ReadingTable; }
} // namespace PageKind
