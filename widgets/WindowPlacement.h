#pragma once

#include <QRect>

class QWidget;

// The program's windows have no parent window, so where one opens is left to the window
// manager, and some put a tall window partly below the bottom of the screen. A window
// placed with this before it is shown opens wholly inside the available area of the
// screen of the window it belongs to (owner; without one, its own screen): centred over
// the owner when it opens for the first time, where it was when it opens again, and
// smaller when it is larger than that area and its layout lets it.
void placeInsideScreen(QWidget *window, const QWidget *owner = nullptr);

// The frame rectangle (title bar and borders included) that keeps as much of wanted as
// fits: no larger than area, and moved the least needed to lie inside it.
QRect frameInside(const QRect &area, const QRect &wanted);
