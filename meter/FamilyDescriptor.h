#pragma once

#include "meter/MeterModel.h"
#include "meter/ModelInfo.h"
#include "meter/RegisterDefinition.h"

#include <QList>
#include <QMetaEnum>
#include <QString>
#include <QVector>

#include <functional>

class CommonOrganizer;
class CommonRestrictor;

// Everything the program knows of one meter family, in one record. The code outside
// models/ asks the family's descriptor instead of testing the family number, so a family
// is added by writing its folder under models/ and registering its descriptor.
//
// The descriptor is filled in layers, each by the library that owns the part: the family's
// map library sets the keys, maps and texts (Qt Core only, so the simulated meter and the
// communication tests need no GUI), its page and view libraries set the factories. A part
// nobody set stays empty, and the code asking for it falls back to the family-less default.
struct FamilyDescriptor
{
    MeterModel family = -1;
    // "VantrelX-V3": the family's name in the start window and the device description.
    QString displayName;
    // The register key enumeration (QMetaEnum of the family's ModbusDefs): name <-> id.
    QMetaEnum keys;
    // The built-in register map and its firmware-version patches. Each is built on its first
    // use, when a meter is connected or a page is made, not while the program starts.
    const RegisterMap &(*baseMap)() = nullptr;
    const RegisterPatchMap &(*patches)() = nullptr;
    // The lowest firmware version the family accepts, compared as text, and what the
    // refusal says after that version ("!" or " or use Quorvane!").
    QString minimumFirmware;
    QString upgradeAdvice;
    // The folder under "Parse" with the family's Parse JSON, which is "<folder>_Parse.json".
    QString parseFolder;
    // The family's row of the model table (start window, automatic connect): no row when
    // modelCode is empty. The icon (a Qt resource path) also marks the meter's tab.
    QString modelCode;
    QString modelName;
    QString iconPath;
    // A firmware version the family's current meters report: what the simulated meter
    // answers unless told otherwise.
    QString sampleFirmware;

    // The menu pages a model of the family does not have.
    std::function<QVector<QString>(const ModelInfo &)> hiddenPages;
    // The page model for the firmware version, organized; the caller owns it.
    std::function<CommonOrganizer *(const QString &firmwareVersion)> createOrganizer;
    // The family's edit rules with their tables initialised; the caller owns it.
    std::function<CommonRestrictor *()> createRestrictor;
};

// The descriptors of the families built into the program. The program fills it once at
// start-up, before any thread or window asks; afterwards it is only read, so lookups are
// safe from any thread.
class FamilyRegistry
{
public:
    // The descriptor of the family, made (with only its number) on first use. For the
    // registration functions only.
    static FamilyDescriptor &entry(MeterModel family);
    // The descriptor of a registered family; null for any other number.
    static const FamilyDescriptor *find(MeterModel family);
    // The registered family numbers, ascending.
    static QList<MeterModel> families();
};
