#pragma once

#include <QString>

// The lowest VantrelM firmware version the program accepts, compared as text.
extern const QString vantrelMV4MinimumVersion;

// Registers the VantrelM (family 1) descriptor: keys, register maps, texts and the
// pages each model lacks. The edit rules are added by registerVantrelMViews(); the
// family has no built-in page model yet.
void registerVantrelMFamily();
