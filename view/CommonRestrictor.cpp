/*
 * Keeps a set of watched register values beside the state derived from it, and answers option and
 * limit lookups for the setting pages. setValues stores the set and hands it to the virtual
 * updateRestrictions, where a derived class can refresh the mode, ratios, slots and free space.
 * The table getters then look up by the current wiring index or CT type, and a key without an
 * entry gives an empty list or zero.
 */
#include "view/CommonRestrictor.h"

namespace {

// The mode a restrictor without evaluation keeps: no independent wiring, and
// readings shown as the meter sends them (such a meter has no primary ratios,
// which are all 0, so scaling by them would show zeros).
MeterMode unscaledMode()
{
    MeterMode m;
    m.independentUnsupported = 1;
    m.independentOff = 1;
    m.wiringIndex = 0;
    m.realTimeReading = 1;
    m.energyReading = 1;
    m.ctType = 0;
    return m;
}

} // namespace

// The slots exist from the start, so the indexes 0 to 5 are valid before the first setValues.
CommonRestrictor::CommonRestrictor() : QObject(nullptr), mode(unscaledMode()), modules(moduleSlotCount) {}

CommonRestrictor::~CommonRestrictor() = default;

int CommonRestrictor::appendDependentWrites(QVector<ModbusValuePair> & /*writes*/) { return 0; }

void CommonRestrictor::updateRestrictions(const RestrictionValues & /*values*/) {}

void CommonRestrictor::initRestrictionTables() {}

RestrictionValues CommonRestrictor::values() const { return valueSet; }

void CommonRestrictor::setValues(const RestrictionValues &values)
{
    valueSet = values;
    updateRestrictions(valueSet);
}

MeterMode CommonRestrictor::meterMode() const { return mode; }

QStringList CommonRestrictor::channelNames() const { return channelNameTable.value(mode.wiringIndex); }

QStringList CommonRestrictor::voltageChannelOptions() const { return inputChannelTable.value(mode.wiringIndex); }

QStringList CommonRestrictor::currentOptions() const { return currentOptionTable.value(mode.ctType); }

QStringList CommonRestrictor::moduleRangeOptions(const QString &slotName) const
{
    const int index = moduleSlotIndex(slotName);
    if (index < 0 || index >= modules.size())
        return {};
    // The key is the code of the fitted module, so two slots with the same module offer the same
    // ranges.
    return moduleRangeTable.value(modules.at(index).code);
}

int CommonRestrictor::voltageLimit() const { return voltageLimitTable.value(mode.wiringIndex, 0); }

float CommonRestrictor::ctFactor() const { return ctFactorTable.value(mode.ctType, 0.0f); }

PrimaryRatios CommonRestrictor::primaryRatios() const { return ratios; }

QVector<ModuleSlot> CommonRestrictor::moduleSlots() const { return modules; }

int CommonRestrictor::remainingLogSpace() const { return remainingSpace; }

int CommonRestrictor::remainingSectors(const QMap<int, QVariant> &watched, const QVector<int> &sectorIds)
{
    // Texts ending in 0A, 14 and 1E take 10, 20 and 30 and leave 40. Nothing clamps the result, so
    // it turns negative once the logs claim more than 100.
    int space = 100;
    for (int id : sectorIds) {
        const QVariant value = watched.value(id);
        const QString text = value.isNull() ? QString() : value.toString();
        bool ok = false;
        const int sectors = text.right(2).toInt(&ok, 16);
        space -= ok ? sectors : 0;
    }
    return space;
}

void CommonRestrictor::setKnownRegisters(const QSet<int> &registerIds)
{
    // The flag tells an empty map from no map: after an empty set is given, no register counts as
    // known.
    m_registersKnown = true;
    m_knownRegisters = registerIds;
}

bool CommonRestrictor::isRegisterKnown(int registerId) const
{
    return !m_registersKnown || m_knownRegisters.contains(registerId);
}

int CommonRestrictor::moduleSlotIndex(const QString &slotName)
{
    static const QStringList names = {QStringLiteral("IO11"), QStringLiteral("IO21"), QStringLiteral("IO31"),
                                      QStringLiteral("IO12"), QStringLiteral("IO22"), QStringLiteral("IO32")};
    return names.indexOf(slotName);
}
