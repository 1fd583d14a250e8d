#pragma once

#include "meter/MeterModel.h"

#include <QString>
#include <QVariant>

// Registers whose values never reach the debug output, however they are read, edited or
// written: the meter's password. Their values show as "****".
namespace HiddenRegisters {

QString mask();
bool isHidden(const MeterModel &model, int registerId);
// The value, or the mask for a hidden register.
QVariant shown(const MeterModel &model, int registerId, const QVariant &value);

} // namespace HiddenRegisters
