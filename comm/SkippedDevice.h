#pragma once

#include <QString>

// A device of a connect request that was not connected: an earlier device of the same
// request has its device key, and the worker keeps one meter per key.
struct SkippedDevice
{
    QString name;     // the device's name
    QString keptName; // the device that was connected under the key
    QString address;  // what both share, as the user reads it, e.g. "the IP address 10.0.0.5"
};
