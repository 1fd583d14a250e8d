#pragma once

#include <QPushButton>

namespace WindowButtons {

// A page's button, where the page has it: pages of one kind differ in the buttons they show.
inline void setEnabledIf(QPushButton *button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

} // namespace WindowButtons
