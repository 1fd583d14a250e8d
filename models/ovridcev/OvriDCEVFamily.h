#pragma once

#include <QString>

// The lowest OvriDC EV firmware version the program accepts, compared as text.
extern const QString ovriDCEVMinimumVersion;

// Registers the OvriDC EV (family 2) descriptor: keys, register map and texts. The
// page model and the edit rules are added by registerOvriDCEVViews(). The family has
// no row in the model table: the start window does not offer it and the automatic
// connect does not try it.
void registerOvriDCEVFamily();
