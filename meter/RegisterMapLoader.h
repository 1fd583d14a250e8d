#pragma once

#include "meter/RegisterDefinition.h"

#include <QMap>
#include <QString>
#include <QVariant>

// Builds a meter's register map and value cache from a family's base map and the patch
// lists its firmware version has reached. Versions are compared as plain text.
class RegisterMapLoader
{
public:
    // Copies every base entry into map, replacing entries of the same id; map is not emptied.
    static void loadBase(const RegisterMap &base, RegisterMap &map);
    // Stores an empty value and the definition for every base entry, then applies, in
    // ascending version text, each patch list whose version is not greater than
    // firmwareVersion: add and replace store an empty value and the definition, any other
    // operation removes the id from both maps.
    static void load(const RegisterMap &base, const RegisterPatchMap &patches, const QString &firmwareVersion,
                     RegisterMap &map, QMap<int, QVariant> &values);
    // The registered family's built-in tables; null for any other number.
    static const RegisterMap *baseMap(int model);
    static const RegisterPatchMap *patchMap(int model);
};
