#pragma once

#include "meter/MeterModel.h"

#include <QString>

// Converts register key names and ids of a family through the family's register
// enumeration. Reads only constant meta-data, so it is safe from any thread.
class RegisterKeys
{
public:
    // The key name of the id; "" for an id no key has; "Not Exist" for a number no
    // registered family has.
    static QString name(const MeterModel &model, const int &id);
    // The id of the key name (exact, case-sensitive; "Class::KEY" accepted too); -1 for an
    // unknown name; 0 for a number no registered family has.
    static int id(const MeterModel &model, const QString &name);
    // The number of keys of the family's enumeration; 0 for a number no registered family has.
    static int keyCount(const MeterModel &model);
};
