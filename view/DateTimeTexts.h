#pragma once

#include "pages/ItemKind.h"

#include <QString>

// The text a date-time setting register holds, by item kind. A read value is
// parsed with it and an edit is written back with it; reading and writing must
// use the same format, or the value written after an edit no longer reads back
// as the one the user chose.
namespace DateTimeTexts {

struct KindFormat
{
    int kind;
    const char *format;
};

// Every date-time item kind of a setting page, one row a kind.
inline constexpr KindFormat kindFormats[] = {
    {ItemKind::DateTimeMonthDayHourMinute, "MM-dd HH:mm"},
    {ItemKind::DateMonthDay, "MM-dd"},
    {ItemKind::TimeHourMinute, "HH:mm"},
    {ItemKind::DateTimeDayTime, "dd HH:mm:ss"},
};

// The register text format of an item kind; the empty text for a kind that is no date-time.
inline QString formatOf(int kind)
{
    for (const KindFormat &row : kindFormats) {
        if (row.kind == kind)
            return QString::fromLatin1(row.format);
    }
    return QString();
}

} // namespace DateTimeTexts
