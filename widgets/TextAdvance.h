#pragma once

#include <QString>
#include <QtGlobal>

class QFont;

// The advance of a text in a font, as QFontMetrics and QFontMetricsF give it, measured
// once per font and text. A page measures the same captions, units and range bounds
// each time it is built, and shaping a text costs more than the label that shows it.
// The figures are those of the metrics at the screen's current resolution; a change of
// resolution measures anew.
namespace TextAdvance {
// QFontMetrics(font).horizontalAdvance(text)
int advance(const QFont &font, const QString &text);
// QFontMetricsF(font).horizontalAdvance(text)
qreal advanceF(const QFont &font, const QString &text);
// QFontMetricsF(font).averageCharWidth()
qreal averageCharWidthF(const QFont &font);
} // namespace TextAdvance
