#pragma once

#include <QSize>

#include <functional>

class QWidget;

// The page frames are drawn at fixed sizes (so many pixels a grid column or row) for
// the fonts of the program's home platform. In other fonts, or with a long reading, the
// items laid on a frame can need more room than the drawn size gives, and a fixed-size
// frame would squeeze its layout below the layout's minimum and cut them.
//
// fixFrameSize gives the frame the drawn size as its fixed size, or, where its layout's
// minimum is larger, the least size that holds the layout: the frame follows its
// contents only where the drawn frame is smaller than its items. It keeps following
// them while the page lives: when a value grows (a reading shows a longer text) the
// frame grows with it; it does not shrink again, so a page does not jump as readings
// change. afterResize runs after each later change of size (a TitleFrame lays out its
// box and title again). A frame widened or heightened beyond the drawn size carries the
// drawn width or height in drawnWidthProperty or drawnHeightProperty (widgets/TextFit.h).
void fixFrameSize(QWidget *frame, const QSize &drawn, std::function<void()> afterResize = {});

// The size the frame was drawn at: its size, less any growth fixFrameSize gave it.
QSize drawnSizeOf(const QWidget *frame);

// The least size at or above size that holds the frame's layout (size when it has none).
QSize sizeHoldingLayout(const QWidget *frame, const QSize &size);
