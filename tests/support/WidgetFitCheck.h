#pragma once

#include <QStringList>

class QWidget;

// Whether every text under root is wholly visible, as a user sees the built window or
// page: for each shown label, push button, check box, radio button, combo box, line
// edit and spin box or date-time editor, the advance of its text in its own font
// (fontMetrics().horizontalAdvance) plus the room the style takes for frame, indicator
// and margins fits the widget's contents rectangle, and the text's height fits too.
// A combo box must fit each of its entries, the one it shows among them; a line edit the
// text it displays, input mask included; a word-wrapped label each word and the wrapped
// lines; a table or tree header each section's title within that section. Besides, no shown
// child lies partly outside its parent, which is how a fixed-size frame cuts what its
// layout cannot fit (scrolled contents inside a scroll area's viewport are exempt), and
// no two widgets or sub-layouts of one layout overlap, which is how a layout squeezed
// below its items' least sizes draws one over the other. A
// text whose family has a stand-in in the program's fonts (widgets/ProgramFonts.h) must
// be drawn in it: where frames follow their items, a missing font would otherwise only
// make the page larger.
//
// Returns one readable line per violation, naming the widget by its path of object
// names and classes, its text, the room it needs and the room it has; empty when all
// fits. Lay the widgets out first (show the window, or at least activate its layouts).
QStringList checkWidgetsFit(QWidget *root);

// Lets every pending layout run to its end, as many rounds as nested frames that follow
// their items take (each posts its parent's layout request in turn): a count of rounds,
// not a span of time, so a busy machine lays out as far as an idle one.
void settleLayouts();
