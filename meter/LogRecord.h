#pragma once

#include "meter/ModbusValuePair.h"

#include <QVector>
#include <cstdint>

// One record of a meter log: its number in the meter's log and its decoded fields,
// in the order the read task decoded them.
struct LogRecord
{
    int32_t recordNumber = 0;
    QVector<ModbusValuePair> fieldValues;
};
