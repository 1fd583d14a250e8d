#pragma once

#include "meter/ModbusValuePair.h"
#include "view/MeterMode.h"
#include "view/ModuleSlot.h"
#include "view/PrimaryRatios.h"
#include "view/RestrictionValues.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

// What a meter tab needs to know about the meter's configuration to present and
// restrict its pages: the watched register values, the derived MeterMode, the
// primary ratios, the fitted I/O module slots, the free data-log sectors and the
// option and limit tables the setting pages offer by wiring and CT type.
//
// The base class has empty tables and rules; the family restrictors fill the
// tables in initRestrictionTables and override the two rules. Created without a
// QObject parent and deleted by its ViewUpdater.
class CommonRestrictor : public QObject
{
    Q_OBJECT

public:
    // The number of I/O module slots, in the order IO11, IO21, IO31, IO12, IO22, IO32.
    static constexpr int moduleSlotCount = 6;

    CommonRestrictor();
    ~CommonRestrictor() override;

    // Appends the writes that the pending writes imply; returns the number of
    // rules that fired. The base version appends nothing.
    virtual int appendDependentWrites(QVector<ModbusValuePair> &writes);
    // Recomputes the derived state from the values; the base version does nothing.
    virtual void updateRestrictions(const RestrictionValues &values);

    // Fills the tables of the class; every class defines its own (not virtual:
    // the updater calls it on the concrete class right after construction).
    void initRestrictionTables();

    RestrictionValues values() const;
    // Stores the values, then re-derives the state through updateRestrictions.
    void setValues(const RestrictionValues &values);

    MeterMode meterMode() const;
    QStringList channelNames() const;
    QStringList voltageChannelOptions() const;
    QStringList currentOptions() const;
    QStringList moduleRangeOptions(const QString &slotName) const;
    int voltageLimit() const;
    float ctFactor() const;
    PrimaryRatios primaryRatios() const;
    QVector<ModuleSlot> moduleSlots() const;
    int remainingLogSpace() const;

    // The register ids the connected meter's register map holds (after its
    // firmware patches). Once given, implied writes are limited to them, so a
    // meter whose firmware lacks a register is never sent a write it must refuse.
    // Until then every implied write is appended.
    void setKnownRegisters(const QSet<int> &registerIds);
    // True when the register may be written: no map given yet, or the map holds it.
    bool isRegisterKnown(int registerId) const;

    // Slot index of a slot name ("IO11" -> 0 ... "IO32" -> 5); -1 for any other name.
    static int moduleSlotIndex(const QString &slotName);

protected:
    // The sectors data logs 1 to 3 leave free of the 100 they share: each log takes the
    // last two hexadecimal digits of its sector register (a value not read takes none).
    static int remainingSectors(const QMap<int, QVariant> &watched, const QVector<int> &sectorIds);

    RestrictionValues valueSet;
    QMap<int, QStringList> channelNameTable;
    QMap<int, QStringList> inputChannelTable;
    QMap<int, QStringList> currentOptionTable;
    QMap<QString, QStringList> moduleRangeTable;
    QMap<int, int> voltageLimitTable;
    QMap<int, float> ctFactorTable;
    PrimaryRatios ratios;
    MeterMode mode;
    QVector<ModuleSlot> modules;
    int remainingSpace = 0;

private:
    bool m_registersKnown = false;
    QSet<int> m_knownRegisters;
};
