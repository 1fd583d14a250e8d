#pragma once

#include "pages/ItemKind.h"

#include <QDateTime>
#include <QString>

// The text a date-time setting register holds, by item kind. The editor shows
// it, a read value is parsed with it and an edit is written back with it; all
// three must use the same format, or the value written after an edit no longer
// reads back as the one the user chose.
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

// A register text read in its kind's format. The texts carry no year, and Qt would
// read them in 1900, which has no February 29: they are read in 2000, a leap year
// and the year an editor starts in, so "02-29" shows as written. The invalid
// date-time for a text that does not parse.
inline QDateTime parse(int kind, const QString &text)
{
    const QString format = formatOf(kind);
    if (format.isEmpty())
        return QDateTime();
    return QDateTime::fromString(QStringLiteral("2000 ") + text, QStringLiteral("yyyy ") + format);
}

} // namespace DateTimeTexts
