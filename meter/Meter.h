#pragma once

#include "meter/IniSetting.h"
#include "meter/LogRecord.h"
#include "meter/MeterModel.h"
#include "meter/ModbusConnection.h"
#include "meter/ModbusValuePair.h"
#include "meter/ModelInfo.h"
#include "meter/RegisterDefinition.h"
#include "meter/ReturnMsg.h"
#include "meter/ValueCache.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// The record of one connected device: identity, connection, setting, register map, the
// last values read and the log records of the log read under way.
//
// The running task of the meter writes it; the GUI thread reads it. The value cache, the
// three log buffers and the connection record are guarded by the meter's mutex, since the
// GUI thread may copy them while a task writes (the firmware update's hand-over reads the
// connection of a meter still connecting); every other member is written only by the
// running task and read only after that task has finished.
class Meter : public QObject
{
    Q_OBJECT
public:
    explicit Meter(QObject *parent = nullptr);
    // Leaves the libmodbus context as it is: the owner calls closeConnection() first.
    ~Meter() override;

    QString serialNumber() const;
    void setSerialNumber(const QString &serialNumber);
    MeterModel model() const;
    void setModel(const MeterModel &model);
    QString firmwareVersion() const;
    ModelInfo modelInfo() const;
    ModbusConnection connection() const;
    void setConnection(const ModbusConnection &connection);
    IniSetting setting() const;
    void setSetting(const IniSetting &setting);

    // Value cache (register id to decoded value).
    QMap<int, QVariant> values() const;
    // The cached value of each id in turn (invalid where nothing is held): what a page shows,
    // without copying the whole cache.
    QVector<ModbusValuePair> valuesOf(const QVector<int> &registerIds) const;
    void updateValues(const QVector<ModbusValuePair> &values);
    void setValue(const int &registerId, const QVariant &value);

    // Log buffers: append, clear and copy out, each under the meter's mutex.
    void appendDataLogRecord(const LogRecord &record);
    void appendEventRecord(const LogRecord &record);
    void appendDualRecord(const LogRecord &record);
    void clearDataLogRecords();
    void clearEventRecords();
    void clearDualRecords();
    // The records from index start to the end; empty when start is at or past the end.
    QVector<LogRecord> dataLogRecordsFrom(const int &start) const;
    QVector<LogRecord> eventRecordsFrom(const int &start) const;
    QVector<LogRecord> dualRecordsFrom(const int &start) const;

    // Closes and frees the context once, then leaves it null and not connected. Always 0.
    int closeConnection();

    // Register map.
    RegisterDefinition registerDefinition(const int &registerId) const;
    RegisterDefinition registerDefinitionByName(const QString &keyName);
    void loadBaseRegisterMap();
    void loadRegisterMap();
    // A copy of the meter's register map.
    RegisterMap registerMap() const;

    // Identity checks at connect.
    ReturnMsg checkModelCode(const QString &modelCode);
    ReturnMsg checkFirmwareVersion(const QString &firmwareVersion);

private:
    static QVector<LogRecord> copyFrom(const QVector<LogRecord> &records, int start);

    QString m_serialNumber;
    MeterModel m_model = 3;
    QString m_firmwareVersion;
    ModelInfo m_modelInfo;
    ModbusConnection m_connection;
    IniSetting m_setting;
    ValueCache m_values;
    RegisterMap m_registerMap;
    QVector<LogRecord> m_dataLogRecords;
    QVector<LogRecord> m_eventRecords;
    QVector<LogRecord> m_dualRecords;
    mutable QMutex m_mutex; // guards m_values, the three log buffers and m_connection
};
