#include "meter/Meter.h"

#include "meter/FamilyDescriptor.h"
#include "meter/ModelCatalogue.h"
#include "meter/RegisterKeys.h"
#include "meter/RegisterMapLoader.h"

#include <QMutexLocker>

Meter::Meter(QObject *parent) : QObject(parent) {}

Meter::~Meter() = default;

QString Meter::serialNumber() const { return m_serialNumber; }

void Meter::setSerialNumber(const QString &serialNumber) { m_serialNumber = serialNumber; }

MeterModel Meter::model() const { return m_model; }

void Meter::setModel(const MeterModel &model) { m_model = model; }

QString Meter::firmwareVersion() const { return m_firmwareVersion; }

ModelInfo Meter::modelInfo() const { return m_modelInfo; }

ModbusConnection Meter::connection() const
{
    QMutexLocker lock(&m_mutex);
    return m_connection;
}

void Meter::setConnection(const ModbusConnection &connection)
{
    QMutexLocker lock(&m_mutex);
    m_connection = connection;
}

IniSetting Meter::setting() const { return m_setting; }

void Meter::setSetting(const IniSetting &setting) { m_setting = setting; }

QMap<int, QVariant> Meter::values() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.toMap();
}

QVector<ModbusValuePair> Meter::valuesOf(const QVector<int> &registerIds) const
{
    QVector<ModbusValuePair> values;
    values.reserve(registerIds.size());
    QMutexLocker lock(&m_mutex);
    for (int id : registerIds)
        values.append(ModbusValuePair(id, m_values.value(id)));
    return values;
}

void Meter::updateValues(const QVector<ModbusValuePair> &values)
{
    QMutexLocker lock(&m_mutex);
    for (const ModbusValuePair &pair : values)
        m_values.insert(pair.first, pair.second);
}

void Meter::setValue(const int &registerId, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_values.insert(registerId, value);
}

void Meter::appendDataLogRecord(const LogRecord &record)
{
    QMutexLocker lock(&m_mutex);
    m_dataLogRecords.append(record);
}

void Meter::appendEventRecord(const LogRecord &record)
{
    QMutexLocker lock(&m_mutex);
    m_eventRecords.append(record);
}

void Meter::appendDualRecord(const LogRecord &record)
{
    QMutexLocker lock(&m_mutex);
    m_dualRecords.append(record);
}

void Meter::clearDataLogRecords()
{
    QMutexLocker lock(&m_mutex);
    m_dataLogRecords.clear();
}

void Meter::clearEventRecords()
{
    QMutexLocker lock(&m_mutex);
    m_eventRecords.clear();
}

void Meter::clearDualRecords()
{
    QMutexLocker lock(&m_mutex);
    m_dualRecords.clear();
}

QVector<LogRecord> Meter::copyFrom(const QVector<LogRecord> &records, int start)
{
    // A deep copy, so that later appends and clears never touch what the caller holds.
    QVector<LogRecord> out;
    if (start < 0)
        start = 0;
    if (start >= records.size())
        return out;
    out.reserve(records.size() - start);
    for (int i = start; i < records.size(); ++i)
        out.append(records.at(i));
    return out;
}

QVector<LogRecord> Meter::dataLogRecordsFrom(const int &start) const
{
    QMutexLocker lock(&m_mutex);
    return copyFrom(m_dataLogRecords, start);
}

QVector<LogRecord> Meter::eventRecordsFrom(const int &start) const
{
    QMutexLocker lock(&m_mutex);
    return copyFrom(m_eventRecords, start);
}

QVector<LogRecord> Meter::dualRecordsFrom(const int &start) const
{
    QMutexLocker lock(&m_mutex);
    return copyFrom(m_dualRecords, start);
}

int Meter::closeConnection()
{
    QMutexLocker lock(&m_mutex);
    if (m_connection.context == nullptr)
        return 0;
    modbus_close(m_connection.context);
    modbus_free(m_connection.context);
    m_connection.context = nullptr;
    m_connection.connected = false;
    return 0;
}

RegisterDefinition Meter::registerDefinition(const int &registerId) const { return m_registerMap.value(registerId); }

RegisterDefinition Meter::registerDefinitionByName(const QString &keyName)
{
    if (m_model < 0 || m_model > 2)
        return RegisterDefinition();
    const int id = RegisterKeys::id(m_model, keyName);
    auto it = m_registerMap.find(id);
    if (it == m_registerMap.end())
        it = m_registerMap.insert(id, RegisterDefinition());
    return it.value();
}

void Meter::loadBaseRegisterMap()
{
    if (const RegisterMap *base = RegisterMapLoader::baseMap(m_model))
        RegisterMapLoader::loadBase(*base, m_registerMap);
}

void Meter::loadRegisterMap()
{
    const RegisterMap *base = RegisterMapLoader::baseMap(m_model);
    const RegisterPatchMap *patches = RegisterMapLoader::patchMap(m_model);
    if (!base || !patches)
        return;
    QMutexLocker lock(&m_mutex);
    QMap<int, QVariant> values = m_values.toMap();
    RegisterMapLoader::load(*base, *patches, m_firmwareVersion, m_registerMap, values);
    m_values.assign(values);
}

RegisterMap Meter::registerMap() const { return m_registerMap; }

ReturnMsg Meter::checkModelCode(const QString &modelCode)
{
    const auto it = modelCatalogue.constFind(modelCode);
    if (it == modelCatalogue.constEnd())
        return ReturnMsg::failure(QStringLiteral("Unkown Meter Model ") + modelCode + QStringLiteral("!"));
    if (it.value().family != m_model)
        return ReturnMsg::failure(QStringLiteral("Unmatched With Selected Model!"));
    m_modelInfo = it.value();
    return ReturnMsg::ok();
}

ReturnMsg Meter::checkFirmwareVersion(const QString &firmwareVersion)
{
    const QString head = QStringLiteral("Your system version is ") + firmwareVersion
        + QStringLiteral(", please upgrade to a version above ");
    const FamilyDescriptor *family = FamilyRegistry::find(m_model);
    if (family && firmwareVersion < family->minimumFirmware)
        return ReturnMsg::failure(head + family->minimumFirmware + family->upgradeAdvice);
    m_firmwareVersion = firmwareVersion;
    return ReturnMsg::ok();
}
