#pragma once

#include <QString>

// The lowest VantrelX firmware version the program accepts, compared as text.
extern const QString vantrelXV3MinimumVersion;

// Registers the VantrelX (family 0) descriptor: keys, register maps, texts and the
// pages each model lacks. The page model and the edit rules are added by
// registerVantrelXViews().
void registerVantrelXFamily();
