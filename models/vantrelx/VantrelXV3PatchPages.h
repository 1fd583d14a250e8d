#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// Pages that firmware versions add to the VantrelX model. The patches place
// them; their records are written here once.

// "6.13": the setting page "Independent Wiring" and its four reading tables
// "Independent Wiring System", "... Real-Time", "... Demand", "... Energy".
QVector<PageRecord> vantrelXIndependentWiringPages(const PageItemFactory &f);

// "6.15": the meter keeps its maximum and minimum records from 0x5000 on. The
// "Max/Min" page keeps the built-in table with cells shown as decoded (no
// primary scaling) and reads the new records.
PageRecord vantrelXMaxMin615(const PageRecord &builtInMaxMin);
// "6.15": "Independent Wiring Max/Min", the records of the independent input
// channels beside the family's own.
PageRecord vantrelXIndependentWiringMaxMinPage(const PageItemFactory &f);
