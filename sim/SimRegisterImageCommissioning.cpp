// What a commissioned meter holds beside its readings and logs: its full identity, the
// I/O modules fitted and reported, its daylight-saving and TOU calendar, its analog
// output points and the readings its Custom Read block serves.
#include "meter/ModelCatalogue.h"
#include "meter/RegisterKeys.h"
#include "pages/DataType.h"
#include "sim/SimMeterSetUp.h"
#include "sim/SimRegisterImage.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

void SimRegisterImage::writeVersion(const RegisterDefinition &d, const QString &version)
{
    if (d.count <= 0 || d.readFunctionCode != 3)
        return;
    if (d.dataType != DataType::WordPointWord) {
        writeText(d.address, d.count, version);
        return;
    }
    const QStringList parts = version.split(QLatin1Char('.'));
    QVector<quint16> w(d.count, 0);
    w[0] = quint16(parts.value(0).toUInt());
    w[d.count - 1] = quint16(parts.value(1).toUInt());
    setRegisters(d.address, w);
}

// The model name is the catalogue's name of the model code the meter reports, the
// release date that of its firmware version. A meter calibrated for independent wiring
// has the boot loader that runs it. An OvriDC EV meter reports one function, one voltage
// input, the current input its model code gives and its power supply, which the model
// code does not name (SimMeterSetUp::powerSupplyType).
void SimRegisterImage::writeIdentityDetails()
{
    const ModelInfo info = modelCatalogue.value(m_identity.modelCode);
    const RegisterDefinition name = definitionOf("MODEL_NAME");
    if (name.count > 0 && !info.displayName.isEmpty())
        writeText(name.address, name.count, info.displayName);
    writeVersion(definitionOf("HARDWARE_VERSION"), SimMeterSetUp::hardwareVersion());
    const RegisterDefinition release = definitionOf("RELEASE_DATE");
    if (release.count > 0)
        writeText(release.address, release.count, SimMeterSetUp::releaseDate(m_identity.family, m_identity.firmware));
    const RegisterDefinition boot = definitionOf("BOOT_VERSION");
    if (boot.count > 0)
        writeText(boot.address, boot.count, SimMeterSetUp::bootVersion(definitionOf("IN_CALIB_FLAG").count > 0));
    for (const char *key : {"MAC_ADDRESS", "MODULE_MAC"}) {
        const RegisterDefinition mac = definitionOf(key);
        if (mac.count > 0 && mac.dataType == DataType::Text)
            writeText(mac.address, mac.count, SimMeterSetUp::macAddress());
    }
    const struct
    {
        const char *key;
        int value;
    } types[] = {{"FUNCTION_TYPE", 1},
                 {"VOLT_IN_TYPE", 1},
                 {"CURRENT_IN_TYPE", info.input},
                 {"POWER_SUPPLY_TYPE", SimMeterSetUp::powerSupplyType()}};
    for (const auto &t : types)
        writeNumber(definitionOf(t.key), t.value);
}

// Each fitted module's model code and its six version characters, which the hardware and
// software keys read in two overlapping halves; its bit in the status word. Then the
// modules' settings and signals as the slots have them (writeModuleState).
void SimRegisterImage::writeModules()
{
    const RegisterDefinition status = definitionOf("IO11_STATUS");
    if (status.count != 1)
        return;
    const QVector<const char *> slots = SimMeterSetUp::moduleSlots();
    quint16 bits = 0;
    QSet<QString> fitted;
    for (const SimMeterSetUp::Module &m : SimMeterSetUp::modules()) {
        const QByteArray slot(m.slot);
        const RegisterDefinition model = definitionOf((slot + "_MODEL").constData());
        const RegisterDefinition hardware = definitionOf((slot + "_HARDWARE").constData());
        if (model.count != 1 || hardware.count != 2)
            continue;
        writeText(model.address, 1, QLatin1String(m.model));
        writeText(hardware.address, 3, QLatin1String(m.versions));
        fitted.insert(QLatin1String(m.slot));
        for (int bit = 0; bit < slots.size(); ++bit) {
            if (slot == slots[bit])
                bits |= quint16(1 << bit);
        }
    }
    setRegisters(status.address, {bits});
    writeModuleState(fitted);
}

namespace {

bool isModuleIdentity(const QString &key)
{
    for (const char *end : {"_MODEL", "_HARDWARE", "_SOFTWARE", "_STATUS", "_SWITCH"}) {
        if (key.endsWith(QLatin1String(end)))
            return true;
    }
    return false;
}

} // namespace

// An empty slot holds nothing: its settings and readings read 0 (its identity "N/A").
// The fitted modules' relays are off, their inputs, every one a status input, count
// nothing, and IO11's inputs stand as the SOE log's last change left them.
void SimRegisterImage::writeModuleState(const QSet<QString> &fitted)
{
    const QVector<const char *> slots = SimMeterSetUp::moduleSlots();
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        const QString key = RegisterKeys::name(m_identity.family, it.key());
        const QString slot = key.left(4);
        const bool moduleKey = std::any_of(slots.cbegin(), slots.cend(),
                                           [&slot](const char *s) { return slot == QLatin1String(s); })
            && key.at(4) == QLatin1Char('_');
        const RegisterDefinition &d = it.value();
        if (!moduleKey || isModuleIdentity(key) || d.count <= 0)
            continue;
        if (d.readFunctionCode == 1 || d.readFunctionCode == 2)
            setBits(d.readFunctionCode == 1, d.address, QVector<bool>(d.count, false));
        else if (d.readFunctionCode == 3 && (!fitted.contains(slot) || key.endsWith(QLatin1String("_COUNT"))))
            setRegisters(d.address, QVector<quint16>(d.count, 0));
    }
    const QVector<SimMeterSetUp::SoeRecord> soe = SimMeterSetUp::soeRecords();
    if (soe.isEmpty() || !fitted.contains(QStringLiteral("IO11")))
        return;
    for (int input = 1; input <= 6; ++input) {
        const RegisterDefinition d = definitionOf(QStringLiteral("IO11_DI%1_STATE").arg(input).toLatin1().constData());
        if (d.readFunctionCode == 2 && d.count == 1)
            setBits(false, d.address, {(soe.last().inputs >> (input - 1) & 1) != 0});
    }
}

void SimRegisterImage::writeCalendar()
{
    for (const SimMeterSetUp::Setting &s : SimMeterSetUp::calendarSettings())
        writeSetting(s.key, s.value);
    for (const SimMeterSetUp::Words &w : SimMeterSetUp::calendarWords()) {
        const RegisterDefinition d = definitionOf(w.key);
        if (d.readFunctionCode == 3 && d.count == w.words.size())
            setRegisters(d.address, w.words);
    }
    for (const char *io : {"IO21"}) {
        for (const char *output : {"_AO1", "_AO2"}) {
            for (const SimMeterSetUp::Setting &p : SimMeterSetUp::analogOutputPoints())
                writeSetting((QByteArray(io) + output + p.key).constData(), p.value);
        }
    }
}

// Each TOU tariff's largest demand of the month with the time it came by the device
// clock; a demand that never rose above 0 (an export) with the month's start. Worked
// out again as the clock moves on or is set, once a minute of the clock.
void SimRegisterImage::followTouDemandTimes()
{
    const QDateTime clock = deviceTime();
    const QDateTime minute = clock.isValid() ? clock.addSecs(-clock.time().second()) : clock;
    if (minute == m_touStampedMinute)
        return;
    m_touStampedMinute = minute;
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        const QString key = RegisterKeys::name(m_identity.family, it.key());
        const RegisterDefinition &d = it.value();
        if (!key.startsWith(QLatin1String("TOU_")) || !key.contains(QLatin1String("_DMD"))
            || d.dataType != DataType::FactorDateTime || d.count != 4 || d.readFunctionCode != 3)
            continue;
        const QString tariff = key.section(QLatin1Char('_'), -3, -3);
        const bool current = key.startsWith(QLatin1String("TOU_C_"));
        const QDateTime time = reg(d.address) == 0 ? SimMeterSetUp::touMonthStart(current, clock)
                                                   : SimMeterSetUp::touDemandTime(current, tariff, clock);
        setRegisters(d.address + 1, time.isValid() ? byteStamp(time) : QVector<quint16>(3, 0));
    }
}

// The slots name the parameters' registers (a two-register one in two slots), the byte
// count is two a slot, the slots after them are empty.
void SimRegisterImage::writeCustomRead()
{
    const RegisterDefinition bytes = definitionOf("CUSTOM_SET_BYTE");
    const RegisterDefinition first = definitionOf("CUSTOM_SET_1");
    if (bytes.count != 1 || first.count != 1)
        return;
    int slotCount = 0;
    while (definitionOf(QStringLiteral("CUSTOM_SET_%1").arg(slotCount + 1).toLatin1().constData()).count == 1)
        ++slotCount;
    QVector<quint16> slotWords;
    for (const char *parameter : SimMeterSetUp::customReadParameters(m_identity.family)) {
        const RegisterDefinition p = definitionOf(parameter);
        for (int k = 0; k < p.count && p.count <= 2; ++k)
            slotWords << quint16(p.address + k);
    }
    slotWords.resize(qMin(slotWords.size(), slotCount));
    setRegisters(bytes.address, {quint16(2 * slotWords.size())});
    setRegisters(first.address, slotWords + QVector<quint16>(slotCount - slotWords.size(), 0));
}

void SimRegisterImage::followCustomRead()
{
    const RegisterDefinition first = definitionOf("CUSTOM_SET_1");
    const RegisterDefinition values = definitionOf("CUSTOM_READ_1");
    if (first.count != 1 || values.count != 1)
        return;
    const int slots = qMin(int(reg(definitionOf("CUSTOM_SET_BYTE").address)) / 2, 40);
    QVector<quint16> w(40, 0);
    for (int k = 0; k < slots; ++k)
        w[k] = reg(reg(first.address + k));
    int readCount = 0;
    while (readCount < 40
           && definitionOf(QStringLiteral("CUSTOM_READ_%1").arg(readCount + 1).toLatin1().constData()).count == 1)
        ++readCount;
    setRegisters(values.address, w.mid(0, readCount));
}
