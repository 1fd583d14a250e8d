#pragma once

#include <QString>

// Why a firmware Connect cannot start: its headline for the update window's status line
// and the whole reason for its note. Empty when the Connect can start.
struct ConnectRefusal
{
    QString headline; // "Firmware File Cannot Be Read!"
    QString reason;   // "Firmware file cannot be read: it is empty."

    bool isEmpty() const { return headline.isEmpty(); }
};

// Reads the firmware keys and the file as a port's connect will, before anything of the
// Connect happens (no meter's line is handed over for a Connect that cannot start). The
// keys from configPath, the working folder's "User/firmware.ini" when empty.
ConnectRefusal firmwareConnectRefusal(const QString &filePath, const QString &configPath = QString());
