#pragma once

#include <QString>

// One I/O module slot: the type code its model register reads, and whether a
// module is fitted (any code but "N/A").
struct ModuleSlot
{
    QString code;
    bool present = false;
};
