#pragma once

#include <QByteArray>

// The local time zone named once for the whole run. With TZ unset, the C library checks
// the system's zone file again at every local-time conversion (a file status call each
// time, and a page of date-time editors makes thousands of conversions). TZ naming that
// same file, ":/etc/localtime", keeps every local time exactly as before and lets the
// C library keep the zone it has read. A TZ the user set is left as it is.
class LocalTimeZone
{
public:
    // The system's zone file as the C library reads it when TZ is unset.
    static const char *const systemZoneFile;

    // Before QApplication (and before any thread starts): sets TZ to ":" + the system zone
    // file when TZ is unset and the file exists. True when it set TZ.
    static bool pinSystemZone();
    // The TZ value pinSystemZone() would set for that TZ (null: unset) and whether the
    // zone file exists; empty when it would leave TZ alone.
    static QByteArray pinnedValue(const QByteArray &currentTz, bool zoneFileExists);
};
