#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// Pages that firmware "6.15" changes in the VantrelM model. The patch places
// them; each is derived here from the built-in record or from the VantrelX
// "6.15" record it matches.

// The menu with "Independent Wiring Max/Min" as the last page of "Independent
// Wiring Reading".
QVector<NavigationEntry> vantrelMMenu615(const QVector<NavigationEntry> &builtInMenu);
// "Max/Min" reading the records from 0x5000 on, its cells shown as decoded:
// the VantrelX "6.15" page on the same keys.
PageRecord vantrelMMaxMin615(const PageRecord &builtInMaxMin);
// "Independent Wiring Max/Min": the VantrelX page on the same keys with the
// request sequence of the VantrelM firmware.
PageRecord vantrelMIndependentWiringMaxMin615(const PageItemFactory &f);
// "Custom Read" and "Data Log 1" to "Data Log 4" with the "6.15" catalogues
// on the VantrelM register map of that firmware; page info, maxSpace and item
// groups are the built-in ones.
QVector<PageRecord> vantrelMSelectionPages615(const PageItemFactory &f);
