#include "models/vantrelx/VantrelXV3SettingPagesParts.h"

#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"

namespace {

using K = VantrelXV3ModbusDefs;
using namespace ItemKind;

// The TOU programme and the alarm limits are long runs of registers of one
// shape each. Their pages are written as the rules that number them; the
// enumeration lists every run in exactly that order, which the assertions pin.

constexpr int touYearSegments = 12;
constexpr int touSchedules = 14;
constexpr int touScheduleSegments = 14;
constexpr int touHolidays = 30;
constexpr int touWeekDays = 7; // SUN, MON, TUE, WED, THU, FRI, SAT

// TOU_YEAR_n_DATE, TOU_YEAR_n_SCHEDULE
constexpr int touYearDate(int n) { return K::TOU_YEAR_1_DATE + 2 * (n - 1); }
// TOU_SCHEDULE_s_k_TIME, TOU_SCHEDULE_s_k_TARIFF
constexpr int touScheduleTime(int s, int k) { return K::TOU_SCHEDULE_1_1_TIME + 2 * (touScheduleSegments * (s - 1) + (k - 1)); }
// TOU_HOLIDAY_h_DATE, TOU_HOLIDAY_h_SCHEDULE
constexpr int touHolidayDate(int h) { return K::TOU_HOLIDAY_1_DATE + 2 * (h - 1); }
// TOU_YEAR_n_WEEKEND_SETTING, then TOU_YEAR_n_ddd_SCHEDULE for SUN to SAT
constexpr int touYearWeekendSetting(int n) { return K::TOU_YEAR_1_WEEKEND_SETTING + (1 + touWeekDays) * (n - 1); }

static_assert(touYearDate(12) + 1 == K::TOU_YEAR_12_SCHEDULE, "year segments: date, schedule");
static_assert(touScheduleTime(1, 14) + 1 == K::TOU_SCHEDULE_1_14_TARIFF, "schedule segments: time, tariff");
static_assert(touScheduleTime(2, 1) == K::TOU_SCHEDULE_2_1_TIME, "schedules one after the other");
static_assert(touScheduleTime(14, 14) + 1 == K::TOU_SCHEDULE_14_14_TARIFF, "fourteen schedules");
static_assert(touHolidayDate(30) + 1 == K::TOU_HOLIDAY_30_SCHEDULE, "holidays: date, schedule");
static_assert(touYearWeekendSetting(1) + 1 == K::TOU_YEAR_1_SUN_SCHEDULE, "weekend setting, then Sunday");
static_assert(touYearWeekendSetting(1) + touWeekDays == K::TOU_YEAR_1_SAT_SCHEDULE, "Sunday to Saturday");
static_assert(touYearWeekendSetting(2) == K::TOU_YEAR_2_WEEKEND_SETTING, "weekend rows one after the other");
static_assert(touYearWeekendSetting(12) + touWeekDays == K::TOU_YEAR_12_SAT_SCHEDULE, "twelve weekend rows");

constexpr int alarmLimits = 16;

// Each bit field of the limits is a run of sixteen keys (eight for the AND
// links of the limit pairs); the values of a limit are five keys in a row.
constexpr int alarmEnableBit(int n) { return K::ALARM_1_ENABLE_BIT + (n - 1); }
constexpr int alarmAndBit(int pair) { return K::ALARM_1_AND_BIT + (pair - 1); }
constexpr int alarmDoBit(int n, int output) { return K::ALARM_1_DO1_BIT + alarmLimits * (output - 1) + (n - 1); }
constexpr int alarmValues(int n) { return K::ALARM_1_PARA + 5 * (n - 1); } // PARA, COMPARE, SET, DELAY, RO

static_assert(alarmEnableBit(16) == K::ALARM_16_ENABLE_BIT, "enable bits");
static_assert(alarmAndBit(8) == K::ALARM_8_AND_BIT, "AND bits of the eight pairs");
static_assert(alarmDoBit(1, 2) == K::ALARM_1_DO2_BIT, "DO bits, output by output");
static_assert(alarmDoBit(16, 4) == K::ALARM_16_DO4_BIT, "DO bits of limit 16");
static_assert(alarmValues(2) == K::ALARM_2_PARA, "five values a limit");
static_assert(alarmValues(16) + 4 == K::ALARM_16_RO, "values of limit 16");

} // namespace

PageRecord vantrelXTouPage(const PageItemFactory &f)
{
    const QString setting = QStringLiteral("Setting");
    const QString yearSegment = QStringLiteral("TOU Year Segment");
    const QString holidays = QStringLiteral("TOU Special Holidays");
    const QString weekends = QStringLiteral("Weekends (Alternative)");
    const QString null = QStringLiteral("NULL");
    auto scheduleSection = [](int s) { return QStringLiteral("TOU Schedule #%1").arg(s); };

    PageRecord page;
    page.name = QStringLiteral("TOU");
    page.info = {PageKind::Setting, f.holdingBlocks({
        {0x7800, 15},
        {0x7820, 36},
        {0x7844, 84},
        {0x7898, 84},
        {0x78EC, 84},
        {0x7940, 84},
        {0x7994, 84},
        {0x79E8, 84},
        {0x7A3C, 84},
        {0x7A90, 90},
        {0x7F00, 97},
    })};
    page.margins = f.equalMargins(5);

    page.layout.append({setting, {
        {"Enable;1*1", "Reset;1*1", "Billing;1*2"},
        {"General;2*4"},
    }});
    page.layout.append({yearSegment, {{"NULL;2*12"}}});
    for (int s = 1; s <= touSchedules; ++s)
        page.layout.append({scheduleSection(s), {{"NULL;2*14"}}});
    page.layout.append({holidays, {{"NULL;6*10"}}});
    page.layout.append({weekends, {
        {"Enable;1*1"},
        {"NULL;12*8"},
    }});

    page.sections.append({setting, {
        f.group("Enable", {f.items(CheckBox, {K::TOU_ENABLE})}),
        f.group("Reset", {f.items(Button, {K::TOU_DEFAULT_RESET})}),
        f.group("General", {f.items(SpinBox, {
            K::TOU_YEAR_SEGMENT,
            K::TOU_SCHEDULE_NUMBER,
            K::TOU_SCHEDULE_SEGMENT,
            K::TOU_TARIFF,
            K::TOU_WEEKEND_SETTING,
            K::TOU_WEEKEND_SCHEDULE,
            K::TOU_HOLIDAY_SETTING,
        }), f.items(Label, {K::TOU_WRONG_INFO})}),
        f.group("Billing", {f.items(Radio, {K::TOU_BILLING_MODE}), f.items(DateTimeDayTime, {K::TOU_BILLING_TIME})}),
    }});

    ItemGroup years{null, {}};
    for (int n = 1; n <= touYearSegments; ++n) {
        years.items.append(f.item(touYearDate(n), DateMonthDay));
        years.items.append(f.item(touYearDate(n) + 1, SpinBox));
    }
    page.sections.append({yearSegment, {years}});

    for (int s = 1; s <= touSchedules; ++s) {
        ItemGroup schedule{null, {}};
        for (int k = 1; k <= touScheduleSegments; ++k) {
            schedule.items.append(f.item(touScheduleTime(s, k), TimeHourMinute));
            schedule.items.append(f.item(touScheduleTime(s, k) + 1, SpinBox));
        }
        page.sections.append({scheduleSection(s), {schedule}});
    }

    ItemGroup holidayDays{null, {}};
    for (int h = 1; h <= touHolidays; ++h) {
        holidayDays.items.append(f.item(touHolidayDate(h), DateMonthDay));
        holidayDays.items.append(f.item(touHolidayDate(h) + 1, SpinBox));
    }
    page.sections.append({holidays, {holidayDays}});

    ItemGroup weekendRows{null, {}};
    for (int n = 1; n <= touYearSegments; ++n) {
        for (int d = 0; d <= touWeekDays; ++d) // the setting, then Sunday to Saturday
            weekendRows.items.append(f.item(touYearWeekendSetting(n) + d, SpinBox));
    }
    page.sections.append({weekends, {
        f.group("Enable", {f.items(CheckBox, {K::TOU_SPECIAL_WEEKEND_ENABLE})}),
        weekendRows,
    }});
    return page;
}

PageRecord vantrelXAlarmPage(const PageItemFactory &f)
{
    PageRecord page;
    page.name = QStringLiteral("Alarm");
    page.info = {PageKind::SettingTable, f.holdingBlocks({{0x1046, 88}})};
    page.table.headers = QStringList{
        "Limit ID",
        "Enable",
        "Alarm Channel",
        "Setting",
        "Set Point",
        "Delay (ms)",
        "AND",
        "To DO211",
        "To DO212",
        "To DO221",
        "To DO222",
        "To RO***",
    };
    page.table.rows.append(f.group("Setting", {f.items(CheckBox, {K::ALARM_MAIN, K::ALARM_BACKLIGHT})}));
    for (int n = 1; n <= alarmLimits; ++n) {
        const int pair = (n + 1) / 2;
        // An even limit shares its pair's AND bit, shown once across both rows;
        // its own cell holds a placeholder so the later columns stay in place.
        const int andKind = n % 2 == 1 ? BitCheckBox : NoWidget;
        page.table.rows.append({QStringLiteral("#%1").arg(n), {
            f.item(alarmEnableBit(n), BitCheckBox),
            f.item(alarmValues(n), ComboBox),     // ALARM_n_PARA
            f.item(alarmValues(n) + 1, ComboBox), // ALARM_n_COMPARE
            f.item(alarmValues(n) + 2, LineEdit), // ALARM_n_SET
            f.item(alarmValues(n) + 3, LineEdit), // ALARM_n_DELAY
            f.item(alarmAndBit(pair), andKind),
            f.item(alarmDoBit(n, 1), BitCheckBox),
            f.item(alarmDoBit(n, 2), BitCheckBox),
            f.item(alarmDoBit(n, 3), BitCheckBox),
            f.item(alarmDoBit(n, 4), BitCheckBox),
            f.item(alarmValues(n) + 4, ComboBox), // ALARM_n_RO
        }});
    }
    for (int pair = 0; pair < alarmLimits / 2; ++pair)
        page.spans.append({2 * pair, 6, 2, 1});
    return page;
}
