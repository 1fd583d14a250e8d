#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// Caption list of one data log: (register id, column caption) per recorded parameter.
using LogParameterList = QVector<QPair<int, QString>>;

// What the meter window feeds the restrictor: the parameter captions of the four
// data logs and the last read value of every watched register. The key set of
// watched is fixed by the restrictor's tables; the window only overwrites values
// of keys already present.
struct RestrictionValues
{
    QVector<LogParameterList> logParameters; // index 0 to 3: data logs 1 to 4
    QMap<int, QVariant> watched;
};
