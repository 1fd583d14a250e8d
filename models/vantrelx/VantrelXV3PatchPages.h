#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// Pages that firmware versions add to the VantrelX model. The patches place
// them; their records are written here once.

// "6.13": the setting page "Independent Wiring" and its four reading tables
// "Independent Wiring System", "... Real-Time", "... Demand", "... Energy".
QVector<PageRecord> vantrelXIndependentWiringPages(const PageItemFactory &f);
