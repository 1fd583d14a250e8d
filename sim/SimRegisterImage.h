#pragma once

#include <QString>
#include <QVector>

#include "meter/RegisterDefinition.h"
#include "sim/SimDataLogTimeline.h"
#include "sim/SimDeviceClock.h"
#include "sim/SimMeterSetUp.h"
#include "sim/SimOperatingPoint.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QMultiHash>

#include <memory>
#include <modbus.h>

// The register image one simulated meter serves: holding registers, coils and discrete
// inputs over the whole address range, filled from the family's effective register map
// (base map plus the patches of the firmware version), with the identity registers the
// connect reads and the record windows of the meter's logs.
class SimRegisterImage
{
public:
    struct Identity
    {
        int family = 2;
        QString firmware;
        QString serial;
        QString modelCode;
        int logRecords = 100; // records each log holds; later record numbers read as zeros
        // The RS-485 line the meter answers on, which its communication settings hold.
        int slave = 1;
        int baudRate = 9600;
        char parity = 'N';
        int stopBits = 1;
    };

    explicit SimRegisterImage(const Identity &identity);
    ~SimRegisterImage();
    SimRegisterImage(const SimRegisterImage &) = delete;
    SimRegisterImage &operator=(const SimRegisterImage &) = delete;

    modbus_mapping_t *mapping() const { return m_mapping; }
    const Identity &identity() const { return m_identity; }
    int definitionCount() const { return m_definitionCount; }

    void setRegisters(int address, const QVector<quint16> &words);
    void setBits(bool coils, int address, const QVector<bool> &bits);

    // Called after a write of registers [address, address + count): a write that covers
    // a log pointer fills that log's record window with the records it names; a clear
    // command clears what it names (its register reads 0 again); a data log's settings
    // give its record size and maximum records.
    void afterRegisterWrite(int address, int count);

    // Called before each request: brings the energy counters and the run time up to the
    // time the simulator has run, as a meter counts while its load draws power, and the
    // maximum and minimum records to the real-time reading mode.
    void beforeRequest();

    static QString defaultFirmware(int family);
    static QString defaultModelCode(int family);

private:
    enum class LogKind { DataLog, EventLog, DualLog };
    struct LogInterface
    {
        LogKind kind;
        int pointerAddress;
        int windowAddress;
        int windowCount;
        int recordsPerWindow;
    };

    // The definition of the key in the register map at the meter's firmware.
    RegisterDefinition definitionOf(const char *key) const;
    void fillDefaults();
    void writeWiring();
    void writeOperatingModes();
    void writeModuleSignals();
    // The set-up of a meter commissioned on its network (SimMeterSetUp.h): settings,
    // the line it answers on, the network module, the data logs and their status, the
    // alarm and SOE logs.
    void writeSetUp();
    void writeSetting(const char *key, double value);
    void writeLineSettings();
    void writeNetworkAddresses();
    void writeAddresses(const QVector<SimMeterSetUp::Address> &addresses);
    void writeDataLogs();
    void writeAlarmLog();
    void writeSoeLog();
    void runClock();
    // The records the data log that the pointer's first word names holds.
    long long dataLogRecords(int pointerAddress) const;
    // Every reading register whose key names a quantity of the operating point.
    void writeReadings();
    bool writeReading(const RegisterDefinition &definition, double value);
    void countUp();
    bool primaryEnergyReading() const;
    void followReadingMode();
    void writeNumber(const RegisterDefinition &definition, double value);
    void writeIdentity();
    // The identity beside the three registers the connect reads (SimRegisterImageCommissioning.cpp):
    // model name, hardware version, release date, boot version, MAC address, the OvriDC
    // EV types; the fitted I/O modules and their status word; the daylight-saving and TOU
    // calendar, the analog output points and the Custom Read block.
    void writeIdentityDetails();
    void writeVersion(const RegisterDefinition &definition, const QString &version);
    void writeModules();
    void writeModuleState(const QSet<QString> &fittedSlots);
    void writeCalendar();
    void writeCustomRead();
    void followTouDemandTimes();
    // The Custom Read values: the words of the registers its slots name, as they read now.
    void followCustomRead();
    // The clear commands (SimRegisterImageCommands.cpp) and the data-log settings writes.
    void findCommands();
    void runCommand(const QByteArray &key);
    // Counters that count again from 0 from the present run time on.
    void restartCounters(bool (*clears)(const QString &quantity));
    void zeroReadings(bool (*clears)(const QString &quantity));
    void clearDemands();
    // The demands at the simulator's run time, by the demand window and interval the
    // meter is set to; the extremes they go beyond take them.
    void followDemands();
    // The maxima and minima and their times, as the operating point holds them now.
    void writeExtremes();
    void clearExtremes();
    void clearDataLog(int log);
    void clearAlarmLog();
    void resetTouSettings();
    void restoreNetworkModule();
    void recomputeDataLog(int log);
    // The bytes of one record of the log with that many registers chosen: 12 and two a
    // register of each value set (log 4 records three: average, maximum, minimum).
    static int dataLogRecordSize(int log, int usedRegisters);
    // A time in the words of a time-stamp register.
    void writeStamp(const RegisterDefinition &definition, const QDateTime &time);
    QDateTime deviceTime() const;
    // The time of each maximum and minimum (SimRegisterImageCommands.cpp).
    void writeExtremeTimes();
    // A whole-number setting as its register holds it (the low word last).
    long long registerNumber(const char *key) const;
    void findLogInterfaces();
    void fillWindow(const LogInterface &log);
    // The records of the three logs (SimRegisterImageLogs.cpp); a record that does not
    // exist reads as zeros.
    void writeDataLogRecord(const LogInterface &log, long long n, bool exists);
    void writeEventRecord(int address, int words, int n, bool exists);
    void writeDualRecord(int address, int words, int n, bool exists);
    void writeLogCounts();
    // A parameter a data-log slot names: the reading register at that address.
    struct LogParameter
    {
        RegisterDefinition definition;
        QString quantity;
    };
    void indexLogParameters();
    // The parameters of data log 1 to 4 as its slots hold them now, in slot order.
    QVector<LogParameter> logParametersOf(int log) const;
    // The values of the parameters at a moment of the run (SimNetwork::readingsAt), NaN
    // for a parameter the operating point has no value for.
    QVector<double> dataLogValues(const QVector<LogParameter> &parameters, qint64 runMs, const QDateTime &clock) const;
    QVector<quint16> dataLogFields(const QVector<LogParameter> &parameters, const QVector<double> &values, qint64 runMs,
                                   const QDateTime &time) const;
    // The meter's run time at a time of 2023-07-18 or before, as its counters had it.
    double runTimeAt(const QDateTime &time) const;
    void writeText(int address, int count, const QString &text);
    quint16 reg(int address) const;
    // A time in the words of a data-log time register: bytes year (from 2000), month, day,
    // hour, minute, second; and back (invalid for words that name no time).
    static QVector<quint16> byteStamp(const QDateTime &time);
    static QDateTime byteStampTime(const QVector<quint16> &words);
    // Where the device clock starts: 2023-07-18 14:00, the afternoon of the logs' day.
    static QDateTime clockStartTime();
    // The data logs record at their interval up to the device clock
    // (SimRegisterImageSetUp.cpp): the records that have come due are added; a new record
    // layout or interval, or a clear, restarts the log.
    void followDataLogs();
    void restartDataLog(int log);
    QDateTime keyTime(const char *key) const;

    Identity m_identity;
    RegisterMap m_map;
    modbus_mapping_t *m_mapping = nullptr;
    QVector<LogInterface> m_logs;
    int m_definitionCount = 0;
    std::unique_ptr<SimNetwork> m_network;
    QElapsedTimer m_clock;
    struct CounterRegister
    {
        RegisterDefinition definition;
        QString quantity;
    };
    QVector<CounterRegister> m_counters;
    // Every reading register the operating point filled, by its quantity.
    QVector<CounterRegister> m_readingRegisters;
    // Counters cleared, with the run time (hours) they were cleared at.
    QHash<QString, double> m_clearedAtHours;
    // The last demand clear (on m_clock): the demands build up again over the window.
    qint64 m_demandClearedMs;
    QDateTime m_touStampedMinute; // the clock's minute the TOU demand times were worked out for
    SimReadings m_demands;
    struct Command
    {
        int address;
        QByteArray key;
    };
    QVector<Command> m_commands;
    // The maximum and minimum records in single precision, which the firmware reports in
    // primary units in primary real-time reading mode; the pages show them as read.
    struct ModeRecord
    {
        RegisterDefinition definition;
        double secondary;
        double ratio;
    };
    QVector<ModeRecord> m_modeRecords;
    int m_recordMode = -1;
    SimDeviceClock m_deviceClock;
    SimDataLogTimeline m_logTimelines[4]; // data logs 1 to 4
    SimReadings m_instantaneous;
    QMultiHash<int, LogParameter> m_parameterAt; // by register address
};
