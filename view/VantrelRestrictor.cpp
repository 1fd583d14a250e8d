#include "view/VantrelRestrictor.h"

namespace {

// A missing or null watched value reads as 0 and as the empty text.
QVariant watchedValue(const QMap<int, QVariant> &watched, int id) { return watched.value(id); }

int asInt(const QVariant &value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok)
        return n;
    // A float-valued register still converts by value; anything else reads 0.
    const double d = value.toDouble(&ok);
    return ok ? static_cast<int>(d) : 0;
}

float asFloat(const QVariant &value)
{
    bool ok = false;
    const float f = value.toFloat(&ok);
    return ok ? f : 0.0f;
}

QString asText(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

// The last n characters of a text (the whole text when it is shorter).
QString tail(const QString &text, int n) { return text.length() <= n ? text : text.right(n); }

// Register values 2 and 3 swap places in the wiring tables.
int wiringIndexOf(int voltageWiring)
{
    switch (voltageWiring) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    case 4:
        return 4;
    default:
        return 0;
    }
}

MeterMode meterModeOf(const QMap<int, QVariant> &w, const VantrelRegisterIds &k)
{
    MeterMode m;
    const int ct2Spec = asInt(watchedValue(w, k.ct2Spec));
    m.ctType = ct2Spec == 200 ? 1 : ct2Spec == 333 ? 2 : 0;

    if (asInt(watchedValue(w, k.inCalibFlag)) == 0) {
        m.independentUnsupported = 1;
    } else {
        bool ok = false;
        const int boot = tail(asText(watchedValue(w, k.bootVersion)), 3).toInt(&ok, 10);
        m.independentUnsupported = (ok ? boot : 0) <= 606 ? 1 : 0;
    }

    // A value not read (null) reads 0, which is off.
    m.independentOff = asInt(watchedValue(w, k.independentEnable)) == 0 ? 1 : 0;
    m.wiringIndex = wiringIndexOf(asInt(watchedValue(w, k.voltageWiring)));
    m.realTimeReading = asInt(watchedValue(w, k.realtimeReading)) == 1 ? 1 : 0;

    const int energy = asInt(watchedValue(w, k.energyReading));
    m.energyReading = (energy >= 0 && energy <= 2) ? energy : 0;
    if (m.independentOff == 0)
        m.energyReading = 2;
    return m;
}

// Ratios in single precision; a zero divisor gives the IEEE result, which the
// fillers guard where it would reach a write. With a CT2 specification of 200 or
// 333 the CT1 value is the primary current itself; a specification other than
// these and 5 leaves the ratios 0.
PrimaryRatios primaryRatiosOf(const QMap<int, QVariant> &w, const VantrelRegisterIds &k)
{
    PrimaryRatios r;
    const int ct2Spec = asInt(watchedValue(w, k.ct2Spec));
    const float volt = asFloat(watchedValue(w, k.pt1)) / asFloat(watchedValue(w, k.pt2));
    if (ct2Spec == 5) {
        r.volt = volt;
        r.current = static_cast<float>(asInt(watchedValue(w, k.ct1)))
            / static_cast<float>(asInt(watchedValue(w, k.ct2)));
        r.currentN = static_cast<float>(asInt(watchedValue(w, k.ct41)))
            / static_cast<float>(asInt(watchedValue(w, k.ct42)));
        r.power = r.current * r.volt;
    } else if (ct2Spec == 200 || ct2Spec == 333) {
        r.volt = volt;
        r.current = static_cast<float>(asInt(watchedValue(w, k.ct1)));
        r.currentN = static_cast<float>(asInt(watchedValue(w, k.ct41)));
        r.power = r.current * r.volt;
    }
    return r;
}

// A slot whose model register reads "N/A" holds no module.
QVector<ModuleSlot> moduleSlotsOf(const QMap<int, QVariant> &w, const VantrelRegisterIds &k)
{
    const int slotIds[CommonRestrictor::moduleSlotCount] = {k.io11Model, k.io21Model, k.io31Model,
                                                            k.io12Model, k.io22Model, k.io32Model};
    QVector<ModuleSlot> moduleList(CommonRestrictor::moduleSlotCount);
    for (int i = 0; i < CommonRestrictor::moduleSlotCount; ++i) {
        moduleList[i].code = asText(watchedValue(w, slotIds[i]));
        moduleList[i].present = moduleList[i].code != QLatin1String("N/A");
    }
    return moduleList;
}

} // namespace

VantrelRestrictor::VantrelRestrictor(const VantrelRegisterIds &ids) : m_ids(ids) {}

VantrelRestrictor::~VantrelRestrictor() = default;

QVector<int> VantrelRestrictor::watchedIds() const
{
    const VantrelRegisterIds &k = m_ids;
    return {k.ct2Spec,
            k.bootVersion,
            k.pt1,
            k.pt2,
            k.ct1,
            k.ct2,
            k.ct41,
            k.ct42,
            k.inCalibFlag,
            k.independentEnable,
            k.voltageWiring,
            k.currentWiring,
            k.realtimeReading,
            k.energyReading,
            k.vIdIa,
            k.vIdIb,
            k.vIdIc,
            k.vIdIn,
            k.summation1Cha,
            k.summation2Cha,
            k.io11Model,
            k.io21Model,
            k.io31Model,
            k.io12Model,
            k.io22Model,
            k.io32Model,
            k.log1Sec,
            k.log2Sec,
            k.log3Sec};
}

void VantrelRestrictor::initRestrictionTables()
{
    valueSet.logParameters = QVector<LogParameterList>(4);
    valueSet.watched.clear();
    for (int id : watchedIds())
        valueSet.watched.insert(id, QVariant());

    const QStringList threePhase = {"Uab",  "Ubc",  "Uca",    "Ia",     "Ib",  "Ic",
                                    "Uavg", "Iavg", "Utotal", "Itotal", "Avg", "Total"};
    channelNameTable = {
        {0,
         {"Ua", "Ub", "Uc", "Uab", "Ubc", "Uca", "Ia", "Ib", "Ic", "In", "Uavg", "Iavg", "Utotal", "Itotal", "Avg",
          "Total"}},
        {1, {"Ua", "Ia", "In", "Uavg", "Iavg", "Utotal", "Itotal", "Avg", "Total"}},
        {2, threePhase},
        {3, threePhase},
        {4, {"Ua", "Ub", "Uab", "Ia", "Ib", "In", "Uavg", "Iavg", "Utotal", "Itotal", "Avg", "Total"}},
    };
    inputChannelTable = {
        {0, {"None", "Va", "Vb", "Vc", "Vab", "Vbc", "Vca"}},
        {1, {"None", "Va"}},
        {2, {"None", "Vab", "Vbc", "Vca"}},
        {3, {"None", "Vab", "Vbc", "Vca"}},
        {4, {"None", "Va", "Vb", "Vab"}},
    };
    currentOptionTable = {
        {0, {"5A", "1A"}},
        {1, {"RCT/100mA", "80mA", "200mA"}},
        {2, {"333mv", "RCT/100mA"}},
    };
    const QStringList voltageRanges = {"0 ~ 5V", "1 ~ 5V"};
    const QStringList currentRanges = {"0 ~ 20mA", "4 ~ 20mA"};
    moduleRangeTable = {
        {"B0", voltageRanges}, {"E0", voltageRanges}, {"C0", voltageRanges}, {"F0", voltageRanges},
        {"B1", currentRanges}, {"E1", currentRanges}, {"C1", currentRanges}, {"F1", currentRanges},
    };
    voltageLimitTable = {{0, 400}, {1, 400}, {2, 690}, {3, 690}, {4, 690}};
    ctFactorTable = {{0, 5.0f}, {1, 1.2f}, {2, 1.2f}};
    // Until the meter's values are read, independent wiring counts as off: the wiring
    // warning and the "ON" in the status bar follow only what the meter reported.
    mode = MeterMode{};
    mode.independentOff = 1;
}

void VantrelRestrictor::updateRestrictions(const RestrictionValues &values)
{
    mode = meterModeOf(values.watched, m_ids);
    ratios = primaryRatiosOf(values.watched, m_ids);
    modules = moduleSlotsOf(values.watched, m_ids);
    remainingSpace = remainingSectors(values.watched, {m_ids.log1Sec, m_ids.log2Sec, m_ids.log3Sec});
}

int VantrelRestrictor::appendDependentWrites(QVector<ModbusValuePair> &writes)
{
    const VantrelRegisterIds &k = m_ids;
    QVector<ModbusValuePair> implied;
    int fired = 0;
    // Only the pairs present on entry are examined: the implied ones fire nothing.
    const int pending = writes.size();
    for (int i = 0; i < pending; ++i) {
        const ModbusValuePair &pair = writes.at(i);
        if (pair.first == k.independentEnable && asInt(pair.second) == 1) {
            implied.append({k.inMode, QVariant(int(1))});
            implied.append({k.energyReading, QVariant(int(0))});
            implied.append({k.realtimeReading, QVariant(int(1))});
            if (mode.wiringIndex == 3)
                implied.append({k.currentWiring, QVariant(int(0))});
            ++fired;
        }
        if (pair.first == k.voltageWiring) {
            // The voltage-to-current assignment registers came with a later
            // firmware; a meter without them must not be sent writes it refuses.
            bool any = false;
            for (int id : {k.vIdIa, k.vIdIb, k.vIdIc, k.vIdIn}) {
                if (!isRegisterKnown(id))
                    continue;
                implied.append({id, QVariant(int(0))});
                any = true;
            }
            if (any)
                ++fired;
        }
    }
    writes += implied;
    return fired;
}
