#pragma once

#include <QList>

// Value-axis maxima a bar chart steps through with its zoom buttons, ascending.
// Read-only; the meter window and the bar charts share this one list.
inline const QList<int> chartZoomLevels = {10, 15, 20, 30, 40, 50, 100, 150, 200, 250, 300, 350, 400};
