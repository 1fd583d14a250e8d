#pragma once

class QWidget;

// A setting page's items until a read fills them. Built, an editor holds a value of its own
// (a combo box its first choice, a spin box its minimum, a check box "off"), which the page
// would show as the meter's although the meter never sent it: a page whose read failed
// would show "Baud 1200" for a meter set to 9600. Marked, each item editor (named "value")
// below root shows that it holds nothing read: a combo box has no current choice, a line
// edit, a spin box, a date-time editor and a value label show no text, a radio group has no
// button checked, a check box shows the partial mark. On a parameter-selection or data-log
// setting page the sector, interval and time editors show no text, no start mode is
// checked and the parameter lists with their buttons take no choice (disabled). Filling an
// item with a read value (ViewUpdater::updatePage) clears its mark.
namespace NotReadItems {

void mark(QWidget *root);

} // namespace NotReadItems
