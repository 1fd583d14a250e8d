#pragma once

#include "meter/RegisterDefinition.h"

#include <QString>
#include <QVector>

// How a reading register of the simulated meter carries a quantity of its operating point.
namespace SimReadingRegisters {

// The quantity a reading register's key shows: the key without its update rate ("_1S",
// "_100MS", "_200MS", "_3S"), its integer copy ("_INT"), its family mark ("_MV4") and
// the "_VALUE" of a maximum or minimum; independent-wiring keys ("_IIC") start "IIC_".
// "UA_MV4_INT_1S" shows "UA", "V1_MAX_VALUE" "V1_MAX", "IN_HR_5_IIC_3S" "IIC_IN_HR_5".
QString quantityOf(const QString &key);

// Sets the words of a register so that they decode to value by the register's data
// type; false (words unchanged) for a type that carries no number. Values beyond what
// the type holds are held at its limits.
bool encode(const RegisterDefinition &definition, double value, QVector<quint16> &words);

} // namespace SimReadingRegisters
