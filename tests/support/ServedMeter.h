#pragma once

#include "meter/RegisterDefinition.h"
#include "support/SimulatedMeter.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <modbus.h>

#include <memory>

// A simulated meter of one family and firmware, read directly over Modbus TCP, with the
// register map the program would load for it and its family's sample Parse JSON: what the
// simulator's table tests compare the served registers with.
struct ServedMeter
{
    std::unique_ptr<SimulatedMeter> sim;
    modbus_t *ctx = nullptr;
    int family = 0;
    QString firmware; // the firmware version the meter reports
    RegisterMap map;
    QJsonObject parse;
    QString error; // empty once open succeeded

    ServedMeter() = default;
    ServedMeter(const ServedMeter &) = delete;
    ServedMeter &operator=(const ServedMeter &) = delete;
    ~ServedMeter();

    // Starts the simulator (firmware empty: the family's sample version; model code empty:
    // the family's first model), connects and loads the map and the Parse JSON; false
    // with error set when any of it fails.
    bool open(int family, const QString &firmware, const QString &modelCode = QString());

    // The key's register in the map; an empty definition for a key the map lacks.
    RegisterDefinition definition(const QString &key) const;
    // count holding registers from address, read over the wire now; empty when the read fails.
    QVector<quint16> words(int address, int count) const;
};
