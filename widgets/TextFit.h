#pragma once

#include <QStringList>

class QWidget;

// Fixed widths drawn as "8 pixels a character" fit the fonts the layouts were drawn for,
// but not every font and every text: a narrow "%" or "kW" unit label, a bold check box
// caption or a password shown as bullets can need a few pixels more. These give the
// width at which a widget of its class (label, check box, radio or push button, combo
// box, line edit, spin box or date-time editor) shows a text whole in its current font
// and style: the text's advance plus what the style takes for frame, indicator, arrows
// and margins.
int widthShowing(const QWidget *widget, const QString &text);

// Fixes the widget's width at the drawn width, or at the least width that shows each of
// the texts when the drawn width would cut one. Set the widget's font or look first.
void fixWidthShowing(QWidget *widget, int drawnWidth, const QStringList &texts);

// A widget widened beyond its drawn width carries the drawn width (int) in this dynamic
// property, so that a test can list the widened widgets; a frame made taller than its
// drawn height (widgets/FrameFit.h) carries the drawn height in the second.
extern const char *const drawnWidthProperty;
extern const char *const drawnHeightProperty;
