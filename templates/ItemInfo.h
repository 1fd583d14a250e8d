#pragma once

#include <QMap>
#include <QVariant>

// One placed register item of a built page: its ItemKind, the value read from
// the meter and the value the user edited (both invalid when the page is
// built; the value presenter fills them).
struct ItemInfo
{
    int kind = 0;
    QVariant readValue;
    QVariant editedValue;
};

// Register id to item, one entry per register placed on the page; an id placed
// twice keeps the later item. Passed by value in direct calls only, never in a
// QVariant (so deliberately not a registered meta type).
using ItemInfoMap = QMap<int, ItemInfo>;
