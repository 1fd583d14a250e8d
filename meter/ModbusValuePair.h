#pragma once

#include <QPair>
#include <QVariant>
#include <QVector>

// (register id, value): the unit of read results, writes and log-read control words.
using ModbusValuePair = QPair<int, QVariant>;
