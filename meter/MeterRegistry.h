#pragma once

#include "meter/SortString.h"

#include <QMap>

class Meter;

// The one map of connected meters by device key, iterated in device-key order.
// It does not own the meters. Used in the GUI thread only.
class MeterRegistry
{
public:
    static MeterRegistry *instance();
    // Deletes the registry; instance() returns null afterwards.
    static void destroyInstance();

    // Changes nothing; returns 0.
    int initialize();
    // Adds the entry, or replaces the meter of an equal key.
    void insert(const SortString &key, Meter *const &meter);
    // The registered meter; an unknown key gets a null entry and yields null.
    Meter *&meter(const SortString &key);
    // Removes every entry; the meters are not deleted.
    void clear();
    // Removes the entry of key; returns the number removed (0 or 1).
    int remove(const SortString &key);
    // The registered keys in device-key order.
    QList<SortString> keys() const;

private:
    MeterRegistry();
    QMap<SortString, Meter *> m_meters;
};
