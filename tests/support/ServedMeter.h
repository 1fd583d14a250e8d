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
    // How long a read waits for its reply: the test's own patience, set before open(),
    // not libmodbus's half second, which a busy machine outlasts.
    int replyTimeoutMs = 10000;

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
    // A failed read leaves a fresh connection behind it, so that a reply that comes late is
    // never taken for a later read's.
    QVector<quint16> words(int address, int count);
    // Holding registers written over the wire now (function 16; writeWord: function 6),
    // with the same recovery after a failure; whether the meter took them.
    bool writeWords(int address, const QVector<quint16> &words);
    bool writeWord(int address, quint16 word);

private:
    bool connectContext();
};
